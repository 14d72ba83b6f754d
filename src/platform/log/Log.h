#pragma once
// The log: lines that the game and the engine write, kept for tests and the console, and echoed
// to a stream when one is set.

#include <cstdio>
#include <string>
#include <vector>

namespace nf {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  void Info(std::string text) { Write(Level::Info, std::move(text)); }
  void Warning(std::string text) { Write(Level::Warning, std::move(text)); }
  void Error(std::string text) { Write(Level::Error, std::move(text)); }
  void Write(Level level, std::string text);

  /// Every line so far.
  const std::vector<Line>& lines() const { return lines_; }
  /// The lines written since the previous call, as the console shows them ("warning: ...").
  std::vector<std::string> TakeNew();
  /// Echo every new line to this stream (stderr in play); null for none.
  void SetEcho(std::FILE* stream) { echo_ = stream; }
  void Clear() { lines_.clear(), taken_ = 0; }

  static std::string Format(const Line& line);

 private:
  std::vector<Line> lines_;
  size_t taken_ = 0;
  std::FILE* echo_ = nullptr;
  static constexpr size_t kMaxLines = 10000;
};

}  // namespace nf
