// Recordings played back: the input is read as a recording and, when it reads, played as
// --replay plays one (headless, the settings in memory, the recording's seed, frame time,
// screen, platform, first scene, stored settings, input and console actions), but only for its
// first few frames. A refused recording and a replay that differs are normal outcomes; a crash,
// a sanitizer report, a leak or an exception out of the replay is a finding.

#include "FuzzSupport.h"
#include "platform/engine/Engine.h"

#include "bot/GameStateHash.h"
#include "core/GameOptions.h"
#include "platform/console/Console.h"
#include "platform/replay/Replay.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace nf;

// Frames a replay runs at most: enough for the first scene's start-up, a few inputs and a tap.
constexpr int64_t kFrames = 30;

// The recording cut to its first kFrames frames; what came later is dropped, so the end is
// hashed early and the replay then differs, which is a normal outcome.
void CutShort(ReplayFile& file) {
  if (file.frames <= kFrames) return;
  file.frames = kFrames;
  file.steps.erase(std::find_if(file.steps.begin(), file.steps.end(),
                                [](const ReplayStep& s) { return s.frame > kFrames + 1; }),
                   file.steps.end());
  const ReplayMark end = file.marks.back();
  file.marks.erase(std::find_if(file.marks.begin(), file.marks.end(),
                                [](const ReplayMark& m) { return m.frame > kFrames; }),
                   file.marks.end());
  file.marks.push_back({kFrames, end.hash, end.label});
}

void Play(ReplayFile file, const std::filesystem::path& assets) {
  CutShort(file);
  Engine app(Replay::ReplayConfig(file, fuzz::Game::Config(assets)));
  RegisterGameTypes(app.types());
  GameOptions::Load(app);
  FixedClock clock(file.frameTime);
  auto checking = Replay::Checking(app, std::move(file));
  checking->SetStateHash([&app] { return HashGameState(app); });
  auto& replay = static_cast<Replay&>(app.AddSystem(std::move(checking)));
  Console console(app, clock);
  for (const auto& system : app.systems())
    system->RegisterCommands(console);
  // Screenshots are no command a recording keeps, so nothing is written outside the scratch
  // folder.
  replay.PlayBack(console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto assets = fuzz::ShippedAssetsCopy(fuzz::Sounds::Short);
  ReplayFile file;
  try {
    std::istringstream in{std::string(fuzz::AsText(data, size))};
    file = ReplayFile::Parse(in, "fuzz.replay");
  } catch (const DataError&) {
    return 0;
  }
  Play(std::move(file), assets);
  return 0;
}
