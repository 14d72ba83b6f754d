/*
 * A bounded list of lines with a reading position, taken_: Write appends and echoes, and TakeNew
 * hands out what lies past that position.
 */
#include "platform/log/Log.h"

namespace nf {

std::string Log::Format(const Line& line) {
  switch (line.level) {
    case Level::Warning:
      return "warning: " + line.text;
    case Level::Error:
      return "error: " + line.text;
    case Level::Info:
      break;
  }
  return line.text;
}

void Log::Write(Level level, std::string text) {
  if (lines_.size() == kMaxLines) {
    // Keep memory bounded in long runs: drop the oldest half.
    const size_t drop = kMaxLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + drop);
    // The position moves down with the lines: with 5000 dropped, 7000 becomes 2000, and 3000
    // becomes 0, the start of what is left.
    taken_ = taken_ > drop ? taken_ - drop : 0;
  }
  lines_.push_back({level, std::move(text)});
  if (echo_) {
    std::fprintf(echo_, "%s\n", Format(lines_.back()).c_str());
    std::fflush(echo_);
  }
}

std::vector<std::string> Log::TakeNew() {
  std::vector<std::string> out;
  for (size_t i = taken_; i < lines_.size(); ++i)
    out.push_back(Format(lines_[i]));
  taken_ = lines_.size();
  return out;
}

}  // namespace nf
