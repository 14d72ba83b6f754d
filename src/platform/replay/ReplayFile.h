#pragma once
// A recorded run as a small text file, one item a line: what a replay needs to play the run
// again (the seed, the frame time, the screen, the first scene, the stored settings it began
// with, every input event and console action with the frame that met it) and what it should
// find (the hash of the game state at every mark: each dawn, a game over, the end).
//
//   nightfall-replay 1
//   seed 12345
//   frame-time 0.02
//   screen 1280 720
//   platform touch
//   scene Map_0
//   setting 150 Money
//   input 12 pointer-down 0 640 360
//   input 14 key-down ac back
//   command 20 tap UI/DayPanel/NightButton
//   resize 31 720 1280
//   mark 900 3f2a9c0d11e4b7a5 dawn
//   end 1500 0b7e55aa90c1d2f3

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/scene/DataFile.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nf {

/// One thing that reached the game before a frame: an input event, a console action, or a new
/// screen size (the window was resized, the phone turned).
struct ReplayStep {
  enum class What { Input, Command, Resize };
  /// The frame that met it: it is fed back just before that frame runs.
  int64_t frame = 0;
  What what = What::Input;
  Input::Event input{Input::Kind::PointerDown, 0, {0, 0}, {}};
  std::string command;
  int width = 0, height = 0;
};

/// The hash of the game state at a moment of the run.
struct ReplayMark {
  /// The frame count when the mark was taken.
  int64_t frame = 0;
  uint64_t hash = 0;
  /// What the moment was: "dawn", "game over", "end".
  std::string label;
};

struct ReplayFile {
  /// The format's version, on the first line after kMagic.
  static constexpr int kVersion = 1;
  static constexpr const char* kMagic = "nightfall-replay";
  /// The label of the last mark, taken when the run ended.
  static constexpr const char* kEndLabel = "end";
  /// The most frames a recording holds: a day of play at 60 frames a second. A recording run
  /// ends there, and a file whose frames go further is refused, so a replay always ends.
  static constexpr int64_t kMaxFrames = int64_t{24} * 60 * 60 * 60;
  /// The most bytes a recording's file holds, as for any data file.
  static constexpr uintmax_t kMaxBytes = kMaxDataFileBytes;
  /// The longest line a recording holds: a console command is the longest there is.
  static constexpr size_t kMaxLineBytes = size_t{64} << 10;
  /// The longest console line a recording keeps, so that its line stays within kMaxLineBytes.
  static constexpr size_t kMaxCommandBytes = kMaxLineBytes - 64;

  /// The random generator's seed.
  uint64_t seed = 1;
  /// Seconds every frame took.
  double frameTime = 1.0 / 60.0;
  /// The screen in pixels when the run began.
  int screenWidth = 1280;
  int screenHeight = 720;
  /// Which input path the game took.
  Platform platform = Platform::Desktop;
  /// The scene loaded before the first frame; empty for none (a script that loads its own).
  std::string scene;
  /// The stored settings when the run began, by key.
  std::vector<std::pair<std::string, int32_t>> settings;
  /// In the order they came.
  std::vector<ReplayStep> steps;
  /// In the order they were taken; the last is the end's.
  std::vector<ReplayMark> marks;
  /// Frames the run played.
  int64_t frames = 0;

  /// The file's text.
  std::string Write() const;
  /// Appends the line that keeps `step` in the file, '\n' included.
  static void AppendLine(std::string& out, const ReplayStep& step);
  /// The bytes of the line that keeps `mark` in the file.
  static size_t MarkBytes(const ReplayMark& mark);
  /// Writes the file; false, with the reason in `error`, when it cannot be written.
  bool Save(const std::filesystem::path& file, std::string* error) const;
  /// Reads a recording; a line that is not understood, longer than kMaxLineBytes, or past
  /// kMaxBytes of input throws DataError naming `name` and the line ("run.replay:7: ..."),
  /// quoting at most a short excerpt of what it found.
  static ReplayFile Parse(std::istream& in, const std::string& name);
  /// Reads the file; throws DataError naming the file (and the line) when it cannot: it must be
  /// a regular file of at most kMaxBytes, as data files are.
  static ReplayFile Load(const std::filesystem::path& file);
};

/// The name an input event kind has in the file ("pointer-down", "key-up", "background").
const char* InputKindName(Input::Kind kind);
/// Whether a recording keeps the console command of that name: those that change the game do;
/// those that only look, run frames, end the run, or feed Input (which is recorded itself) do
/// not, and a file that has one is refused.
bool IsRecordedCommand(std::string_view name);

}  // namespace nf
