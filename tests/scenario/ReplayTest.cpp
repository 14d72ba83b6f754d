// Recording a scripted run of Map_0 and playing it back: two nights at a large frame time, each
// ended by the script's kills, with a tap, a touch, a key and a held aiming joystick on the way.

#include "../platform/TestSupport.h"
#include "platform/engine/Engine.h"

#include "bot/GameStateHash.h"
#include "game/GameTypes.h"
#include "platform/console/Console.h"
#include "platform/replay/Replay.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nf::test {
namespace {

constexpr double kFrame = 0.05;

// Two nights, their waves at five zombies a second: the night button, a touch on the ground, the
// aiming joystick held for a while, the wave killed by the script, a walk by key, and the second
// night likewise.
std::vector<std::string> TwoNights() {
  std::vector<std::string> lines = {"set #GameLogic:WaveSpawner.spawnRate 5",
                                    "wait 1.6",
                                    "touch 300 200",
                                    "tap UI/DayPanel/NightButton",
                                    "wait 3.2",
                                    "press UI/NightPanel/RotateJoystick",
                                    "drag UI/NightPanel/RotateJoystick 80 0",
                                    "wait 2",
                                    "release UI/NightPanel/RotateJoystick"};
  auto killTheWave = [&lines](int calls) {
    for (int i = 0; i < calls; ++i) {
      lines.push_back("call #Enemy:EnemyStats.TakeDamage 1000");
      lines.push_back("wait 0.5");
    }
  };
  killTheWave(14);
  for (const char* line :
       {"wait 2", "key w down", "wait 1", "key w up", "tap UI/DayPanel/NightButton", "wait 5.2"})
    lines.push_back(line);
  killTheWave(20);
  lines.push_back("wait 2");
  return lines;
}

// A game made as the program makes one, recorded or replayed.
struct Game {
  explicit Game(const ApplicationConfig& config) : app(config) { RegisterGameTypes(app.types()); }
  Replay& Add(std::unique_ptr<Replay> replay) {
    replay->SetStateHash([this] { return HashGameState(app); });
    return static_cast<Replay&>(app.AddSystem(std::move(replay)));
  }
  Console& MakeConsole() {
    console = std::make_unique<Console>(app, clock);
    for (const auto& s : app.systems())
      s->RegisterCommands(*console);
    return *console;
  }
  Engine app;
  FixedClock clock{kFrame};
  std::unique_ptr<Console> console;
};

ReplayFile Record(uint64_t seed, const std::vector<std::string>& script, int32_t money = 0) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, seed);
  config.initialDeltaTime = static_cast<float>(kFrame);
  Game run(config);
  if (money) run.app.settings().SetInt("Money", money);
  Replay& recording = run.Add(Replay::Recording(run.app, kFrame, "Map_0"));
  EXPECT_TRUE(run.app.LoadSceneNow("Map_0"));
  Console& console = run.MakeConsole();
  recording.Listen(console);
  for (const std::string& line : script)
    console.Execute(line);
  return recording.Finish();
}

ReplayResult PlayBack(const ReplayFile& file) {
  // The set-up the test starts from is not the recording's: the replay takes the recording's.
  Game run(Replay::ReplayConfig(file, World::Config(NIGHTFALL_DEFAULT_ASSETS, 999)));
  Replay& replay = run.Add(Replay::Checking(run.app, file));
  return replay.PlayBack(run.MakeConsole());
}

const ReplayFile& Recorded() {
  static const ReplayFile file = Record(3, TwoNights());
  return file;
}

const ReplayMark& NthMark(const ReplayFile& f, const std::string& label, int n) {
  for (const ReplayMark& m : f.marks)
    if (m.label == label && n-- == 0) return m;
  throw std::runtime_error("no such mark " + label);
}

TEST(Replay, TheSameScriptedRunRecordsTheSameHashesTwice) {
  const ReplayFile& first = Recorded();
  // Two dawns, then the end.
  ASSERT_EQ(first.marks.size(), 3u) << first.Write();
  EXPECT_EQ(first.marks[0].label, "dawn");
  EXPECT_EQ(first.marks[1].label, "dawn");
  EXPECT_EQ(first.marks[2].label, ReplayFile::kEndLabel);
  // The touch and the key came through Input; the taps, the joystick and the kills are the
  // console's actions; the waits are neither.
  int pointer = 0, keys = 0, commands = 0;
  for (const ReplayStep& s : first.steps) {
    if (s.what == ReplayStep::What::Command) {
      ++commands;
      EXPECT_EQ(s.command.find("wait"), std::string::npos) << s.command;
    } else if (s.input.kind == Input::Kind::KeyDown || s.input.kind == Input::Kind::KeyUp) {
      ++keys;
    } else {
      ++pointer;
    }
  }
  EXPECT_EQ(pointer, 2);
  EXPECT_EQ(keys, 2);
  // The wave's pace, taps, the joystick held and let go, the kills.
  EXPECT_EQ(commands, 1 + 2 + 3 + 14 + 20);

  EXPECT_EQ(Record(3, TwoNights()).Write(), first.Write());
  // The hashes see what the seed changes, and the money the run began with.
  EXPECT_NE(Record(4, TwoNights()).marks[0].hash, first.marks[0].hash);
  const ReplayFile richer = Record(3, TwoNights(), 500);
  EXPECT_NE(richer.marks[0].hash, first.marks[0].hash);
  EXPECT_EQ(richer.settings, (std::vector<std::pair<std::string, int32_t>>{{"Money", 500}}));
}

// A recording never holds what it could not read back: its run ends at the frames one holds,
// and a console line too long for its line fails before it runs.
TEST(Replay, ARecordingKeepsWithinWhatItsFileCanHold) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, 3);
  config.initialDeltaTime = static_cast<float>(kFrame);
  Game run(config);
  Replay& recording = run.Add(Replay::Recording(run.app, kFrame, ""));
  recording.SetCeilings(30, ReplayFile::kMaxBytes);
  Console& console = run.MakeConsole();
  recording.Listen(console);
  const Json tooLong =
      *console.Execute("pref set " + std::string(ReplayFile::kMaxCommandBytes, 'k') + " 1");
  EXPECT_EQ(tooLong["ok"], false);
  EXPECT_NE(tooLong.value("error", "").find("a recording keeps console lines of at most"),
            std::string::npos)
      << tooLong.value("error", "").substr(0, 300);
  EXPECT_EQ((*console.Execute("step 100"))["ok"], true);
  EXPECT_TRUE(run.app.quitRequested());
  const ReplayFile& file = recording.Finish();
  EXPECT_EQ(file.frames, 30);
  EXPECT_TRUE(file.steps.empty());
  std::istringstream text(file.Write());
  EXPECT_EQ(ReplayFile::Parse(text, "run.replay").frames, 30);
}

TEST(Replay, AFullRecordingEndsItsRunAndItsFileStaysWithinTheCeiling) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, 3);
  config.initialDeltaTime = static_cast<float>(kFrame);
  Game run(config);
  Replay& recording = run.Add(Replay::Recording(run.app, kFrame, ""));
  constexpr uintmax_t kCeiling = 4000;
  recording.SetCeilings(ReplayFile::kMaxFrames, kCeiling);
  Console& console = run.MakeConsole();
  recording.Listen(console);
  int kept = 0;
  std::string error;
  for (int i = 0; i < 200 && error.empty(); ++i) {
    const Json answer = *console.Execute("pref set Key" + std::to_string(i) + " 1");
    if (answer["ok"] == true)
      ++kept;
    else
      error = answer.value("error", "");
    console.Execute("step 1");
  }
  EXPECT_NE(error.find("the recording is full (4000 bytes)"), std::string::npos) << error;
  EXPECT_TRUE(run.app.quitRequested());
  EXPECT_GT(kept, 50);
  const ReplayFile& file = recording.Finish();
  EXPECT_EQ(file.steps.size(), static_cast<size_t>(kept));
  EXPECT_LE(file.Write().size(), kCeiling);
}

TEST(Replay, AReplayOfARecordedRunMatchesEveryHash) {
  const ReplayResult result = PlayBack(Recorded());
  EXPECT_TRUE(result.matched) << result.message;
  EXPECT_EQ(result.marksMatched, 3u);
  EXPECT_EQ(result.frame, Recorded().frames);
  // Through the text of the file as well.
  std::istringstream text(Recorded().Write());
  EXPECT_TRUE(PlayBack(ReplayFile::Parse(text, "run.replay")).matched);
}

TEST(Replay, AReplayOfADoctoredRecordingTellsTheFirstFrameThatDiffers) {
  const ReplayFile& good = Recorded();
  const int64_t firstDawn = NthMark(good, "dawn", 0).frame;
  const int64_t secondDawn = NthMark(good, "dawn", 1).frame;
  struct Case {
    const char* what;
    void (*doctor)(ReplayFile&);
    int64_t firstDiffering;
    size_t matchedBefore;
  };
  const Case cases[] = {
      {"the first night begun seven frames late",
       [](ReplayFile& f) {
         for (ReplayStep& s : f.steps)
           if (s.what == ReplayStep::What::Command && s.command.rfind("tap", 0) == 0) {
             s.frame += 7;
             break;
           }
       },
       firstDawn, 0},
      {"the walk of the second day a frame longer",
       [](ReplayFile& f) {
         for (ReplayStep& s : f.steps)
           if (s.what == ReplayStep::What::Input && s.input.kind == Input::Kind::KeyUp)
             s.frame += 1;
       },
       secondDawn, 1},
      {"more money to begin with",
       [](ReplayFile& f) {
         f.settings = {{"Money", 40}};
       },
       firstDawn, 0},
      {"the second dawn's hash", [](ReplayFile& f) { f.marks[1].hash ^= 1; }, secondDawn, 1},
      {"the end's hash", [](ReplayFile& f) { f.marks.back().hash ^= 1; }, good.frames, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayFile doctored = good;
    c.doctor(doctored);
    const ReplayResult result = PlayBack(doctored);
    EXPECT_FALSE(result.matched);
    EXPECT_EQ(result.frame, c.firstDiffering) << result.message;
    EXPECT_EQ(result.marksMatched, c.matchedBefore) << result.message;
    EXPECT_EQ(result.message.rfind("frame " + std::to_string(c.firstDiffering) + ": ", 0), 0u)
        << result.message;
  }
}

TEST(Replay, AResizedScreenIsRecordedAtTheFrameThatMetItAndReplayed) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, 5);
  config.initialDeltaTime = static_cast<float>(kFrame);
  Game run(config);
  Replay& recording = run.Add(Replay::Recording(run.app, kFrame, "Map_0"));
  ASSERT_TRUE(run.app.LoadSceneNow("Map_0"));
  Console& console = run.MakeConsole();
  recording.Listen(console);
  console.Execute("wait 0.5");
  // As the window tells it: during the frame's input work.
  run.app.system<Input>()->SetEventSource([&run] { run.app.SetScreenSize(720, 1280); });
  console.Execute("step");
  run.app.system<Input>()->SetEventSource({});
  console.Execute("wait 1.1");
  console.Execute("tap UI/DayPanel/NightButton");
  console.Execute("wait 2");
  const ReplayFile file = recording.Finish();
  std::vector<const ReplayStep*> resizes;
  for (const ReplayStep& s : file.steps)
    if (s.what == ReplayStep::What::Resize) resizes.push_back(&s);
  ASSERT_EQ(resizes.size(), 1u) << file.Write();
  EXPECT_EQ(resizes[0]->frame, 11);
  EXPECT_EQ(resizes[0]->width, 720);
  EXPECT_EQ(resizes[0]->height, 1280);

  Game replay(Replay::ReplayConfig(file, World::Config(NIGHTFALL_DEFAULT_ASSETS, 1)));
  Replay& checking = replay.Add(Replay::Checking(replay.app, file));
  const ReplayResult result = checking.PlayBack(replay.MakeConsole());
  EXPECT_TRUE(result.matched) << result.message;
  EXPECT_EQ(replay.app.screenSize(), Vec2(720, 1280));
  EXPECT_EQ(replay.app.scene().Find("UI/DayPanel/NightButton")->activeInHierarchy(),
            run.app.scene().Find("UI/DayPanel/NightButton")->activeInHierarchy());
}

// The program's output (standard output and error) and exit code.
std::string RunProgram(const std::string& arguments, int* exitCode) {
  return RunCommand(std::string(NIGHTFALL_BINARY) + " --headless " + arguments + " 2>&1", exitCode);
}

TEST(ReplayProgram, RecordsAScriptedRunAndPlaysItBackOrTellsWhereItDiffers) {
  const auto dir = FreshDir("ReplayProgram");
  std::string script;
  for (const std::string& line : TwoNights())
    script += line + "\n";
  WriteFile(dir / "night.txt", script);
  const std::string recording = (dir / "night.replay").string();
  int code = -1;
  const std::string recorded =
      RunProgram("--scene Map_0 --seed 3 --fixed-dt 0.05 --data-dir " + (dir / "data").string() +
                     " --script " + (dir / "night.txt").string() + " --record " + recording,
                 &code);
  ASSERT_EQ(code, 0) << recorded;
  const ReplayFile file = ReplayFile::Load(recording);
  ASSERT_EQ(file.marks.size(), 3u);
  // The program's recording is the one the same run makes in the test.
  EXPECT_EQ(file.Write(), Recorded().Write());

  std::string out = RunProgram("--replay " + recording, &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("all 3 hashes matched"), std::string::npos) << out;

  ReplayFile doctored = file;
  doctored.settings = {{"Money", 40}};
  ASSERT_TRUE(doctored.Save(dir / "doctored.replay", nullptr));
  out = RunProgram("--replay " + (dir / "doctored.replay").string(), &code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("frame " + std::to_string(file.marks[0].frame) + ":"), std::string::npos)
      << out;

  std::string text = file.Write();
  text.replace(text.find("frame-time"), 10, "frame-tim");
  WriteFile(dir / "bad.replay", text);
  out = RunProgram("--replay " + (dir / "bad.replay").string(), &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find((dir / "bad.replay").string() + ":3: unknown line \"frame-tim\""),
            std::string::npos)
      << out;

  out = RunProgram("--scene Map_0 --frames 1 --data-dir " + (dir / "data").string() + " --record " +
                       (dir / "no/such/folder/x.replay").string(),
                   &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("cannot write the recording " + (dir / "no/such/folder/x.replay").string()),
            std::string::npos)
      << out;

  out = RunProgram("--replay " + recording + " --seed 4", &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("--replay takes the seed"), std::string::npos) << out;
}

// Two runs of the same seed differ when the stored settings changed in between (the first
// run's pay is the second's money), and a run without --seed takes its seed from the clock: a
// recording keeps both, and each run replays as it went.
TEST(ReplayProgram, EachRunOfTheSameSeedReplaysWithTheSettingsAndSeedItBeganWith) {
  const auto dir = FreshDir("ReplayProgramRuns");
  std::string script;
  for (const std::string& line : TwoNights())
    script += line + "\n";
  WriteFile(dir / "night.txt", script);
  const std::string common = "--scene Map_0 --fixed-dt 0.05 --data-dir " + (dir / "data").string() +
                             " --script " + (dir / "night.txt").string();
  std::vector<ReplayFile> runs;
  for (const char* seed : {"--seed 3", "--seed 3", ""}) {
    const std::string file = (dir / ("run" + std::to_string(runs.size()) + ".replay")).string();
    int code = -1;
    const std::string out = RunProgram(common + " " + seed + " --record " + file, &code);
    ASSERT_EQ(code, 0) << out;
    runs.push_back(ReplayFile::Load(file));
    const std::string played = RunProgram("--replay " + file, &code);
    EXPECT_EQ(code, 0) << played;
    EXPECT_NE(played.find("replay matched"), std::string::npos) << played;
  }
  EXPECT_TRUE(runs[0].settings.empty());
  int32_t money = 0;
  for (const auto& [key, value] : runs[1].settings)
    if (key == "Money") money = value;
  EXPECT_GT(money, 0) << runs[1].Write();  // what run 0 was paid
  EXPECT_NE(runs[1].marks[0].hash, runs[0].marks[0].hash);
  EXPECT_EQ(runs[0].seed, 3u);
  EXPECT_EQ(runs[1].seed, 3u);
}

}  // namespace
}  // namespace nf::test
