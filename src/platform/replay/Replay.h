#pragma once
// Recording a run and playing it back. While recording, every input event (as it enters Input)
// and every console action that changes the game is kept with the frame that meets it, and at
// each moment the game marks (a dawn, a game over) the hash of the game state. A replay feeds the
// same steps back before the same frames, with the same seed, frame time, screen and stored
// settings, and compares every hash: the first that differs ends it. The service is present only
// in such runs; the game reaches it through Mark and never depends on it.

#include "platform/app/Application.h"
#include "platform/replay/ReplayFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nf {

class Console;

/// FNV-1a, 64 bits, over values fed one at a time; floats are rounded to a grid first, so that
/// the hash tells states apart, not the last bits of their arithmetic.
class StateHasher {
 public:
  /// Floats land on multiples of this before they are hashed.
  static constexpr double kGrid = 1e-3;

  /// Whole numbers and flags, byte by byte.
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i)
      Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Add(int64_t v) { Add(static_cast<uint64_t>(v)); }
  void Add(int32_t v) { Add(static_cast<int64_t>(v)); }
  void Add(bool v) { Byte(v ? 1 : 0); }
  /// NaN and the infinities hash as markers of their own.
  void Add(double v);
  void Add(float v) { Add(static_cast<double>(v)); }
  /// A point, one rounded coordinate after another.
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  /// Text with its length, so that "a" then "b" is not "ab".
  void Add(std::string_view text);
  /// The hash of everything fed so far.
  uint64_t value() const { return hash_; }

 private:
  void Byte(uint8_t b) {
    hash_ ^= b;
    hash_ *= 0x100000001b3ull;
  }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

/// What a replay found.
struct ReplayResult {
  bool matched = false;
  /// The first frame where the replay and the recording differ (when they do).
  int64_t frame = 0;
  /// What matched, or what differed and where.
  std::string message;
  /// Hashes compared and found equal.
  size_t marksMatched = 0;
};

class Replay final : public EngineSystem {
 public:
  /// Starts recording `app` from now on: its seed, screen, platform and stored settings, the
  /// frame time every frame will take and the first scene (to be loaded next).
  static std::unique_ptr<Replay> Recording(Application& app, double frameTime, std::string scene);
  /// A replay of `recording` on `app`, which must have been made with ReplayConfig.
  static std::unique_ptr<Replay> Checking(Application& app, ReplayFile recording);
  /// The set-up a replay of `recording` needs: `base` with the recording's seed, frame time,
  /// screen and platform, and settings in memory (a replay leaves the stored ones alone).
  static ApplicationConfig ReplayConfig(const ReplayFile& recording, ApplicationConfig base);

  /// The most frames and bytes a recording holds (ReplayFile::kMaxFrames and kMaxBytes unless
  /// set lower): once there, it asks the run to end, so that every recording the game makes
  /// reads back.
  void SetCeilings(int64_t frames, uintmax_t bytes);
  /// How the game state is hashed: the game's own function. Without one, marks hash 0.
  void SetStateHash(std::function<uint64_t()> hash) { stateHash_ = std::move(hash); }
  /// Hashes the game state now: the game calls it at the moments that count. A recording keeps
  /// the hash; a replay compares it with the recording's.
  void Mark(std::string_view label);
  /// Keeps the console's actions that change the game (a recording); the commands that only
  /// look, wait or feed Input (which records them itself) are left out. A line longer than
  /// ReplayFile::kMaxCommandBytes fails before it runs: the recording could not hold it.
  void Listen(Console& console);

  /// Ends a recording: what came after the last frame belongs to the end, which is hashed.
  const ReplayFile& Finish();
  /// What has been recorded so far, or the recording being replayed.
  const ReplayFile& recording() const { return file_; }

  /// Plays the recording back to its end, feeding every step before its frame through Input
  /// and `console`, and answers whether every hash matched. Stops at the first difference.
  ReplayResult PlayBack(Console& console);

  /// A recording gives the steps heard since the last frame to this one, and notes a resize.
  void BeginFrame() override;

 private:
  enum class Mode { Record, Check };
  Replay(Application& app, Mode mode, ReplayFile file);
  void Heard(ReplayStep step);
  void FeedBefore(int64_t frame, Console& console);
  void Differ(int64_t frame, std::string message);
  void CheckOverdue();
  uintmax_t LineBytes(const ReplayStep& step);
  uintmax_t ReserveBytes() const;
  void EndAtACeiling(const std::string& why);

  Application& app_;
  Mode mode_;
  ReplayFile file_;
  std::function<uint64_t()> stateHash_;
  // Recording: steps heard since the last frame began; the next frame meets them.
  std::vector<ReplayStep> pending_;
  // The screen size last recorded.
  int screenWidth_, screenHeight_;
  bool finished_ = false;
  int64_t maxFrames_ = ReplayFile::kMaxFrames;
  uintmax_t maxBytes_ = ReplayFile::kMaxBytes;
  // Recording: the bytes of the file so far (a little over, never under), and whether the run
  // has been asked to end at a ceiling.
  uintmax_t bytes_ = 0;
  bool full_ = false;
  std::string line_;
  // Checking: the next step to feed and the next mark to meet.
  size_t nextStep_ = 0, nextMark_ = 0;
  std::optional<ReplayResult> difference_;
};

}  // namespace nf
