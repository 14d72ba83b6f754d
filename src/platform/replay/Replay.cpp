/*
 * Records a run as steps and state hashes, or plays such a recording back and compares the hashes.
 * While recording, Heard collects steps in pending_, BeginFrame stamps them with the running frame
 * and moves them to file_, Mark appends hashes, and Finish adds the end mark. In a check, PlayBack
 * feeds the steps due before each frame and runs it, while the Mark calls made meanwhile walk
 * through file_.marks. mode_ decides which half acts, and the first difference, kept in
 * difference_, ends the loop.
 */
#include "platform/replay/Replay.h"

#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/settings/Settings.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace nf {

namespace {

std::string HashText(uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

std::string MarkText(const ReplayMark& m) {
  return "the " + m.label + " of frame " + std::to_string(m.frame) + " (hash " + HashText(m.hash) +
         ")";
}

}  // namespace

// NaN and the infinities go first because casting them to an integer is undefined. 1.2344 and
// 1.2341 both become 1234 steps and hash alike, 1.2346 becomes 1235. The markers are wrapped in
// string_view because a bare char pointer would pick Add(bool).
void StateHasher::Add(double v) {
  if (std::isnan(v)) return Add(std::string_view("nan"));
  if (std::isinf(v)) return Add(std::string_view(v > 0 ? "+inf" : "-inf"));
  // Beyond 2^62 grid steps a value is a marker of its own too; no state of the game goes there.
  const double steps = std::round(v / kGrid);
  if (std::fabs(steps) > 4.6e18) return Add(std::string_view(v > 0 ? "+huge" : "-huge"));
  Add(static_cast<int64_t>(steps));
}

void StateHasher::Add(std::string_view text) {
  Add(static_cast<uint64_t>(text.size()));
  for (char c : text)
    Byte(static_cast<uint8_t>(c));
}

// The screen size is read from file_, not from the moved-from parameter; this relies on file_
// being declared before screenWidth_.
Replay::Replay(Application& app, Mode mode, ReplayFile file)
    : app_(app),
      mode_(mode),
      file_(std::move(file)),
      screenWidth_(file_.screenWidth),
      screenHeight_(file_.screenHeight) {}

std::unique_ptr<Replay> Replay::Recording(Application& app, double frameTime, std::string scene) {
  ReplayFile f;
  f.seed = app.random().seed();
  f.frameTime = frameTime;
  f.screenWidth = app.config().screenWidth;
  f.screenHeight = app.config().screenHeight;
  f.platform = app.platform();
  f.scene = std::move(scene);
  f.settings.assign(app.settings().values().begin(), app.settings().values().end());
  // Sorted by key, so that the order in which the store lists its values does not show in the
  // file.
  std::sort(f.settings.begin(), f.settings.end());
  std::unique_ptr<Replay> r(new Replay(app, Mode::Record, std::move(f)));
  // The end line's frame has more digits by then.
  r->bytes_ = r->file_.Write().size() + 20;
  // The recorder keeps a bare pointer to the heap object, which stays valid when the unique_ptr
  // moves. Finish takes the recorder off; the Replay must live until then.
  Replay* self = r.get();
  if (Input* input = app.system<Input>())
    input->SetRecorder([self](const Input::Event& e) {
      ReplayStep step;
      step.input = e;
      self->Heard(std::move(step));
    });
  return r;
}

std::unique_ptr<Replay> Replay::Checking(Application& app, ReplayFile recording) {
  return std::unique_ptr<Replay>(new Replay(app, Mode::Check, std::move(recording)));
}

ApplicationConfig Replay::ReplayConfig(const ReplayFile& recording, ApplicationConfig base) {
  base.seed = recording.seed;
  base.initialDeltaTime = static_cast<float>(recording.frameTime);
  base.screenWidth = recording.screenWidth;
  base.screenHeight = recording.screenHeight;
  base.platform = recording.platform;
  base.memorySettings = true;
  return base;
}

void Replay::SetCeilings(int64_t frames, uintmax_t bytes) {
  // Ceilings can only be lowered: a recording beyond the ReplayFile limits would be refused by
  // Parse.
  maxFrames_ = std::min(frames, ReplayFile::kMaxFrames);
  maxBytes_ = std::min(bytes, ReplayFile::kMaxBytes);
}

void Replay::Listen(Console& console) {
  console.SetListener([this](const std::string& name, const std::string& line) {
    if (!IsRecordedCommand(name) || mode_ != Mode::Record || finished_) return;
    if (line.size() > ReplayFile::kMaxCommandBytes)
      throw DataError("a recording keeps console lines of at most " +
                      std::to_string(ReplayFile::kMaxCommandBytes) + " bytes, not " +
                      std::to_string(line.size()));
    ReplayStep step;
    step.what = ReplayStep::What::Command;
    step.command = line;
    // The command is refused before it runs, so that the run goes on as its recording says.
    if (full_ || bytes_ + LineBytes(step) + ReserveBytes() > maxBytes_) {
      // Quit only asks the run to end; the exception is what keeps this command from running
      // unrecorded.
      EndAtACeiling("the recording is full (" + std::to_string(maxBytes_) + " bytes)");
      throw DataError("the recording is full (" + std::to_string(maxBytes_) +
                      " bytes): the run ends");
    }
    Heard(std::move(step));
  });
}

uintmax_t Replay::LineBytes(const ReplayStep& step) {
  line_.clear();
  ReplayFile::AppendLine(line_, step);
  // The frame is set when the next frame begins: room for its digits.
  return line_.size() + 8;
}

// From 8 MiB upwards the reserve is a full 1 MiB; a ceiling of 800000 bytes keeps 100000.
uintmax_t Replay::ReserveBytes() const {
  // What one more frame's input may add once the run has been asked to end.
  return std::min<uintmax_t>(uintmax_t{1} << 20, maxBytes_ / 8);
}

void Replay::EndAtACeiling(const std::string& why) {
  // BeginFrame may meet the ceiling again before the run ends; the warning and the quit happen
  // once.
  if (full_) return;
  full_ = true;
  app_.log().Warning(why + ": the run ends with this frame");
  app_.Quit();
}

void Replay::Heard(ReplayStep step) {
  if (mode_ != Mode::Record || finished_) return;
  // Counted on hearing, not on stamping, so that Listen's check includes the steps still pending.
  bytes_ += LineBytes(step);
  pending_.push_back(std::move(step));
}

void Replay::BeginFrame() {
  // Input has taken this frame's events by now: what came since the last frame meets this one.
  if (mode_ != Mode::Record || finished_) return;
  // A key heard between frames 41 and 42 is stamped 42; PlayBack feeds it while the count is still
  // 41, just before running frame 42.
  const int64_t frame = app_.time().frameCount();
  for (ReplayStep& s : pending_) {
    s.frame = frame;
    file_.steps.push_back(std::move(s));
  }
  pending_.clear();
  if (frame >= maxFrames_)
    EndAtACeiling("the recording holds " + std::to_string(maxFrames_) + " frames");
  else if (bytes_ + ReserveBytes() >= maxBytes_)
    EndAtACeiling("the recording is full (" + std::to_string(maxBytes_) + " bytes)");
  // The window tells a new size while Input gathers its events, before anything else of the
  // frame looks at the screen.
  const ApplicationConfig& now = app_.config();
  if (now.screenWidth != screenWidth_ || now.screenHeight != screenHeight_) {
    screenWidth_ = now.screenWidth;
    screenHeight_ = now.screenHeight;
    ReplayStep resize;
    resize.frame = frame;
    resize.what = ReplayStep::What::Resize;
    resize.width = screenWidth_;
    resize.height = screenHeight_;
    file_.steps.push_back(std::move(resize));
  }
}

void Replay::Mark(std::string_view label) {
  const ReplayMark now{app_.time().frameCount(), stateHash_ ? stateHash_() : 0, std::string(label)};
  if (mode_ == Mode::Record) {
    if (finished_) return;
    bytes_ += ReplayFile::MarkBytes(now);
    file_.marks.push_back(now);
    return;
  }
  if (difference_) return;
  if (nextMark_ >= file_.marks.size())
    return Differ(now.frame, "the replay came to " + MarkText(now) + ", past the recording's end");
  const ReplayMark& want = file_.marks[nextMark_];
  // Place and label are compared before the hash, since hashes of different moments say nothing.
  // The earlier frame is reported: 40 when the recording has 50 and the replay 40.
  if (want.frame != now.frame || want.label != now.label)
    return Differ(std::min(want.frame, now.frame),
                  "the recording has " + MarkText(want) + ", the replay " + MarkText(now));
  if (want.hash != now.hash)
    return Differ(now.frame, "the state at the " + now.label + " differs: hash " +
                                 HashText(now.hash) + ", the recording has " + HashText(want.hash));
  // Moves on only after a match, so it is also the number of hashes matched.
  ++nextMark_;
}

void Replay::Differ(int64_t frame, std::string message) {
  if (difference_) return;
  difference_ =
      ReplayResult{false, frame, "frame " + std::to_string(frame) + ": " + message, nextMark_};
}

void Replay::CheckOverdue() {
  if (difference_ || nextMark_ >= file_.marks.size()) return;
  const ReplayMark& want = file_.marks[nextMark_];
  // A mark of the current frame is not overdue yet: a command fed before the next frame can still
  // make it under the same count. The end mark is left to PlayBack, which makes it after its loop.
  if (want.frame < app_.time().frameCount() && want.label != ReplayFile::kEndLabel)
    Differ(want.frame, "the recording has " + MarkText(want) + "; the replay came to none");
}

const ReplayFile& Replay::Finish() {
  if (mode_ != Mode::Record || finished_) return file_;
  const int64_t frames = app_.time().frameCount();
  for (ReplayStep& s : pending_) {
    // These steps have no frame to meet; PlayBack feeds them after its last frame, before the end
    // mark.
    s.frame = frames + 1;
    file_.steps.push_back(std::move(s));
  }
  pending_.clear();
  // Must come before finished_ is set, because Mark ignores calls on a finished recording.
  Mark(ReplayFile::kEndLabel);
  file_.frames = frames;
  finished_ = true;
  if (Input* input = app_.system<Input>()) input->SetRecorder(nullptr);
  return file_;
}

void Replay::FeedBefore(int64_t frame, Console& console) {
  Input* input = app_.system<Input>();
  // Relies on steps being in frame order; nextStep_ keeps its place between calls, so a step is
  // fed once.
  for (; nextStep_ < file_.steps.size() && file_.steps[nextStep_].frame <= frame; ++nextStep_) {
    const ReplayStep& s = file_.steps[nextStep_];
    if (s.what == ReplayStep::What::Command)
      console.Execute(s.command);
    else if (s.what == ReplayStep::What::Resize)
      app_.SetScreenSize(s.width, s.height);
    else if (input)
      input->Feed(s.input);
  }
}

ReplayResult Replay::PlayBack(Console& console) {
  for (const auto& [key, value] : file_.settings)
    app_.settings().SetInt(key, value);
  std::string error;
  if (!file_.scene.empty() && !app_.LoadSceneNow(file_.scene, &error))
    return {false, 0, "cannot load the first scene \"" + file_.scene + "\": " + error, 0};
  Time& time = app_.time();
  // If the replay quits at frame 320 of 500, the loop ends without a difference, but the end mark
  // made below carries frame 320 and fails against the recorded mark.
  while (!difference_ && time.frameCount() < file_.frames && !app_.quitRequested()) {
    FeedBefore(time.frameCount() + 1, console);
    // A command just fed may itself have led to a mark that differs, so the frame is not run.
    if (difference_) break;
    app_.RunFrame(file_.frameTime);
    CheckOverdue();
  }
  if (!difference_) {
    FeedBefore(file_.frames + 1, console);
    Mark(ReplayFile::kEndLabel);
  }
  if (difference_) return *difference_;
  return {true, file_.frames,
          "all " + std::to_string(nextMark_) + " hashes matched (" + std::to_string(file_.frames) +
              " frames)",
          nextMark_};
}

}  // namespace nf
