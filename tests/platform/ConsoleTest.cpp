/*
 * Tests the console from outside and from inside. The ConsoleRun and Program tests start the built
 * game as a child process and judge its exit code and what it prints; most ConsoleUnit tests build
 * a Console over a World in this process and hand it lines through Execute or Run. ConsoleRun
 * keeps assets, script and data under one root, so runs within a test share stored settings. A
 * frame time of 0.02 throughout makes frame counts and game times predictable. One last kind of
 * test starts this test program again to compare folders.
 */
#include "TestSupport.h"

#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace nf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The answers are the parsed JSON lines in the order they were printed, while out keeps the whole
// of standard output, for text that is no answer, such as that of --help.
struct RunResult {
  int exitCode = -1;
  std::vector<Json> answers;
  std::string out;
};

// Runs the game program with these arguments; standard output is read as console answers.
RunResult RunProgram(const std::string& args) {
  RunResult r;
  // Standard error is dropped here, so a test that checks an error message calls RunCommand itself
  // with 2>&1.
  r.out = RunCommand(std::string(NIGHTFALL_BINARY) + " " + args + " 2>/dev/null", &r.exitCode);
  size_t start = 0;
  while (start < r.out.size()) {
    const size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end - start);
    // Only lines that open with the "ok" key count as answers; other output is passed over and
    // stays in out. This rests on FormatAnswer putting "ok" first.
    if (line.rfind("{\"ok\":", 0) == 0) r.answers.push_back(Json::parse(line));
    // A last line without a newline has been taken whole by substr. The loop must stop here: npos
    // + 1 wraps to 0 and would start over from the first line.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return r;
}

class ConsoleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root = FreshDir("run");
    WriteFile(root / "assets/scenes/Yard.json", R"({ "objects": [
      { "name": "Beacon", "tag": "Beacon", "transform": { "position": [0, 1.5, 0] },
        "components": [ { "type": "Spinner", "speed": 90 } ],
        "children": [ { "name": "Lamp", "active": false } ] },
      { "name": "Yard", "components": [ { "type": "Spawner", "prefab": "Crate", "interval": 0.25,
        "lifetime": 0.6, "maxAlive": 10 } ] } ] })");
    WriteFile(root / "assets/Resources/Crate.json", R"({ "name": "Crate", "tag": "Crate" })");
  }
  // Overwrites the script but keeps the data folder, so a second call in one test sees the
  // settings the first one stored. Extra options go last on the command line.
  RunResult Script(const std::string& text, const std::string& extra = "") {
    WriteFile(root / "script.txt", text);
    return RunProgram("--headless --fixed-dt 0.02 --seed 5 --assets " + (root / "assets").string() +
                      " --data-dir " + (root / "data").string() + " --script " +
                      (root / "script.txt").string() + " " + extra);
  }
  fs::path root;
};

TEST_F(ConsoleRun, AScriptedRunAnswersEveryCommand) {
  // The comment line and the blank line get no answer, and quit ends the run before the last step,
  // which leaves 23 answers, a[0] to a[22]. Adding or removing a command shifts every index after
  // it.
  const RunResult r = Script(R"(# the yard, driven from a script
scene Yard
time
get Beacon:Spinner.speed
set Beacon:Spinner.speed 120
get Beacon:Spinner.speed
call Beacon:Spinner.SetSpeed 60
get #Beacon:Spinner.speed
get Beacon:Transform.localPosition.y
count Crate
step 10
wait 0.5
count Crate
exists Beacon/Lamp
exists Nobody
pref set Money 42
pref get Money
get Beacon:Spinner.nothing
call Beacon:Spinner.SetSpeed fast
bogus
tap Beacon
log
help

quit
step 5
)");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.answers.size(), 23u) << r.out;
  const auto& a = r.answers;
  EXPECT_EQ(a[0], Json({{"ok", true}, {"scene", "Yard"}}));
  EXPECT_EQ(a[1]["frame"], 0);
  EXPECT_EQ(a[1]["scene"], "Yard");
  EXPECT_EQ(a[1]["timeScale"], 1.0);
  EXPECT_EQ(a[2]["value"], 90.0);
  EXPECT_EQ(a[3], Json({{"ok", true}}));
  EXPECT_EQ(a[4]["value"], 120.0);
  EXPECT_EQ(a[6]["value"], 60.0);
  EXPECT_EQ(a[7]["value"], 1.5);
  EXPECT_EQ(a[8]["value"], 1) << "the spawner's first copy comes at start-up";
  EXPECT_EQ(a[9]["frame"], 10);
  // Waiting 0.5 s at 0.02 s a frame takes 25 frames. With the 10 stepped before, 35 frames have
  // passed, which is 0.7 s.
  EXPECT_EQ(a[10]["frames"], 25);
  EXPECT_EQ(a[10]["time"], 0.7);
  // Copies come at 0, 0.25 and 0.5 s. At 0.7 s the first has outlived its 0.6 s, so two of the
  // three remain.
  EXPECT_EQ(a[11]["value"], 2) << "copies live 0.6 s, one every 0.25 s";
  EXPECT_EQ(a[12], Json({{"ok", true}, {"value", true}, {"active", false}}));
  EXPECT_EQ(a[13]["value"], false);
  EXPECT_EQ(a[15]["value"], 42);
  EXPECT_EQ(a[16]["ok"], false);
  EXPECT_THAT(a[16]["error"].get<std::string>(), HasSubstr("Spinner has no field \"nothing\""));
  EXPECT_THAT(a[17]["error"].get<std::string>(), HasSubstr("expected a number, got \"fast\""));
  EXPECT_THAT(a[18]["error"].get<std::string>(), HasSubstr("unknown command \"bogus\""));
  EXPECT_THAT(a[19]["error"].get<std::string>(), HasSubstr("is not a user-interface element"));
  EXPECT_EQ(a[20]["lines"], Json::array());
  std::vector<std::string> names;
  for (const Json& c : a[21]["commands"])
    names.push_back(c["command"]);
  for (const char* expected : {"scene", "step", "wait", "get", "set", "call", "count", "exists",
                               "pref", "time", "log", "quit", "help"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  // The short answer with its newline is 12 characters long, so finding its last occurrence 12
  // from the end means nothing was printed after it.
  EXPECT_EQ(r.out.rfind("{\"ok\":true}\n"), r.out.size() - 12) << "quit answers and ends the run";

  // Stored settings outlive the run.
  const RunResult again = Script("pref get Money\n");
  ASSERT_EQ(again.answers.size(), 1u);
  EXPECT_EQ(again.answers[0]["value"], 42);
}

TEST_F(ConsoleRun, TheSameSeedAndFrameTimeGiveTheSameRun) {
  // The script has no quit: the run ends with the script's last line. 200 steps are 4 s of game
  // time, long enough for the spawner to make and remove many copies.
  const std::string script =
      "scene Yard\nstep 200\nget Beacon:Transform.rotation\nget Yard:Spawner.spawned\ntime\n";
  const RunResult first = Script(script);
  const RunResult second = Script(script);
  ASSERT_EQ(first.answers.size(), 5u) << first.out;
  // Compares the raw output rather than the parsed answers, so a difference in any printed byte
  // fails the test.
  EXPECT_EQ(first.out, second.out);
}

TEST_F(ConsoleRun, StrictStopsAtTheFirstFailureWithExitCodeOne) {
  const RunResult r = Script("scene Yard\nget Beacon:Nope.x\nstep 1\n", "--strict");
  EXPECT_EQ(r.exitCode, 1);
  // The failed get is still answered, as the second answer, but step is not reached. Without
  // --strict the same script gives three answers and exits with 0.
  ASSERT_EQ(r.answers.size(), 2u);
  EXPECT_EQ(r.answers[1]["ok"], false);
  const RunResult lenient = Script("scene Yard\nget Beacon:Nope.x\nstep 1\n");
  EXPECT_EQ(lenient.exitCode, 0);
  EXPECT_EQ(lenient.answers.size(), 3u);
}

TEST(Program, OptionsAndFirstSceneErrorsExitWithCodeTwo) {
  const fs::path root = FreshDir("program");
  WriteFile(
      root / "assets/scenes/Bad.json",
      R"({ "objects": [ { "name": "A", "components": [ { "type": "Spinner", "speed": "x" } ] } ] })");
  const std::string common = "--headless --data-dir " + (root / "data").string() + " --assets " +
                             (root / "assets").string();
  EXPECT_EQ(RunProgram("--bogus").exitCode, 2);
  EXPECT_EQ(RunProgram("--fixed-dt nope").exitCode, 2);
  EXPECT_EQ(RunProgram(common + " --scene Bad").exitCode, 2);
  EXPECT_EQ(RunProgram(common + " --scene Missing").exitCode, 2);
  // Asking for help is no error: it exits with 0, and its text goes to standard output, the one
  // stream RunProgram keeps.
  const RunResult help = RunProgram("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--scene", "--script", "--seed", "--fixed-dt",
                             "--frames", "--data-dir", "--assets"})
    EXPECT_THAT(help.out, HasSubstr(option));
  // The message names file, object and field.
  const std::string err =
      RunCommand(std::string(NIGHTFALL_BINARY) + " " + common + " --scene Bad 2>&1");
  // The scene is the same Bad one as above, run again with both streams joined so that the message
  // can be read.
  EXPECT_THAT(err, HasSubstr("Bad.json: object \"A\", field \"Spinner.speed\": expected a number"));
}

// A folder or a device given as the script runs nothing: it is told, and no run starts; and a
// whole-number option takes no fraction.
TEST(Program, AScriptThatIsNoFileAndFractionsOfWholeNumbersExitWithCodeTwo) {
  const fs::path root = FreshDir("programScript");
  const fs::path folder = root / "scripts";
  fs::create_directories(folder);
  const std::string common = "--headless --data-dir " + (root / "data").string();
  int code = -1;
  std::string out = RunCommand(
      std::string(NIGHTFALL_BINARY) + " " + common + " --script " + folder.string() + " 2>&1",
      &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_THAT(out, HasSubstr(folder.string() + ": is a folder"));
  out =
      RunCommand(std::string(NIGHTFALL_BINARY) + " " + common + " --script /dev/zero 2>&1", &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_THAT(out, HasSubstr("/dev/zero: is not a regular file"));

  // A script that quits at once: should an option below be accepted after all, the run ends with 0
  // and the check on the code fails, instead of the game running on.
  const std::string script = (root / "quit.txt").string();
  WriteFile(script, "quit\n");
  // Each option stands alone in its run, so the failure is its own. Values such as 2e3 and 3.0 are
  // whole but not written in plain digits, and ' 7' is quoted to carry its space through the
  // shell. 4294968576 is 2^32 + 1280: cut down to 32 bits it would pass for a width of 1280.
  for (const char* option :
       {"--frames 1.5", "--frames 2e3", "--frames -1", "--seed 1.5", "--seed -3", "--seed 0x10",
        "--soak-reports 2.5", "--soak-report 0.5", "--frames=3.0", "--seed ' 7'",
        "--window 1280.5x720", "--window 1280x720.0", "--window +1280x720",
        "--window 4294968576x720", "--window 1280x"}) {
    SCOPED_TRACE(option);
    out = RunCommand(std::string(NIGHTFALL_BINARY) + " " + common + " --script " + script + " " +
                         option + " 2>&1",
                     &code);
    EXPECT_EQ(code, 2) << out;
    EXPECT_THAT(
        out, testing::AnyOf(HasSubstr("takes a whole number"), HasSubstr("whole numbers from 64")))
        << out;
  }
  // The whole of a seed's range is read as it is written.
  out = RunCommand(std::string(NIGHTFALL_BINARY) + " " + common + " --script " + script +
                       " --seed 18446744073709551615 --frames 0 2>&1",
                   &code);
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number. Read as a signed number
  // it would not fit, and read as a double it would be rounded up to 2^64.
  EXPECT_EQ(code, 0) << out;
}

// Whatever a command is given, an error quotes only a short excerpt of it.
TEST(ConsoleUnit, AnErrorOverAHugeNameQuotesAShortExcerpt) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  // Systems add commands of their own to the console. A Console built by hand, as here, has them
  // only after this loop.
  for (const auto& s : w.app.systems())
    s->RegisterCommands(console);
  w.MakeProbe("P");
  // Six letters and then 2^20 times n, a little over a million characters.
  const std::string name = "Nobody" + std::string(size_t{1} << 20, 'n');
  // The long name takes each place in turn: object, component, field, method, argument and the
  // command itself. Two lines also leave something open, a quote and a bracket, so the errors
  // about unfinished input are measured too.
  const std::string lines[] = {
      "get " + name + ":Probe.speed",
      "get P:" + name + ".speed",
      "get P:Probe." + name,
      "get P:Probe.speed." + name,
      "get " + name,
      "set " + name + ":Probe.speed 1",
      "set P:Probe.speed \"" + name,
      "call " + name + ":Probe.Jump",
      "call P:Probe." + name,
      "scene " + name,
      "step " + name,
      "wait " + name,
      "key " + name + " down",
      "tap " + name,
      "press " + name,
      "where " + name,
      "joystick " + name + " 1 0",
      "help " + name,
      name,
      "pref set " + name,
      "get P:Transform.localPosition[" + name,
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    const Json answer = *console.Execute(line);
    ASSERT_EQ(answer["ok"], false);
    const std::string error = answer.value("error", "");
    // Two limits: the whole message stays within 400 bytes, and no stretch of 100 n's from the
    // name turns up in it.
    EXPECT_LE(error.size(), 400u) << error.substr(0, 500);
    EXPECT_EQ(error.find(std::string(100, 'n')), std::string::npos) << error.substr(0, 500);
  }
}

TEST(ConsoleUnit, TimeScaleZeroMakesWaitAnError) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  // A wait counts game time, which stands still at scale 0, so without this error the wait could
  // not reach its second.
  w.app.time().SetTimeScale(0);
  const Json answer = *console.Execute("wait 1");
  EXPECT_EQ(answer["ok"], false);
  EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("time scale is 0"));
  // A comment or an empty line gives no answer at all, neither success nor failure. Callers may
  // dereference the result of Execute only for lines that hold a command.
  EXPECT_FALSE(console.Execute("   # a comment").has_value());
  EXPECT_FALSE(console.Execute("").has_value());
  // The key "ok" comes first and the others follow in alphabetical order, here a before b.
  // RunProgram knows an answer by that beginning.
  EXPECT_EQ(Console::FormatAnswer({{"ok", true}, {"b", 1}, {"a", 2}}),
            R"({"ok":true,"a":2,"b":1})");
  // Quotes group words and are taken off, while an escaped quote stays as a character of its word.
  EXPECT_EQ(Console::Split(R"(call A:B.C "two words" 3 "say \"hi\"")"),
            (std::vector<std::string>{"call", "A:B.C", "two words", "3", "say \"hi\""}));
}

// Answers where it aims, for calls whose result has parts.
class Aimer : public Behaviour {
 public:
  // A vector is answered as the list [1.0, 2.0, 3.0], yet a path may step into it by name: Aim.y
  // gives 2.
  Vec3 Aim() { return {1, 2, 3}; }
  // Returns nothing, so a path that goes on after Reset has no value to step into and is refused.
  void Reset() {}
  float Twice(float v) { return v * 2; }
  static void Describe(TypeBuilder<Aimer>& b) {
    b.Method("Aim", &Aimer::Aim);
    b.Method("Reset", &Aimer::Reset);
    b.Method("Twice", &Aimer::Twice);
  }
};

TEST(ConsoleUnit, MemberTargetsResolveOrSayWhatIsWrong) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  w.MakeProbe("P").gameObject().SetTag("Marker");
  w.scene().CreateGameObject("A").AddComponent<Aimer>();
  w.MakeProbe("Main Camera").gameObject().AddComponent<Aimer>();
  struct Case {
    const char* line;
    // Left null for a command that succeeds without a value, such as set.
    Json value;         // the answer's "value" when it succeeds
    const char* error;  // or a part of its error
  };
  // The rows run in order on one world and build on each other: y reads 2 because the row before
  // set it, and the label with two spaces reads back as it was stored. Keep each set ahead of its
  // reads.
  const Case cases[] = {
      {"get P:Probe.speed", 1.0, nullptr},
      {"get #Marker:Probe.label", "P", nullptr},
      {"set P:Transform.localPosition.y 2", nullptr, nullptr},
      {"get P:Transform.localPosition.y", 2.0, nullptr},
      {"get P:Transform.localPosition[1]", 2.0, nullptr},
      {"get P", nullptr, "expected OBJ:Component.field, got \"P\""},
      {"set P:Probe 3", nullptr, "expected OBJ:Component.field, got \"P:Probe\""},
      {"call P:Probe", nullptr, "expected OBJ:Component.Method, got \"P:Probe\""},
      {"get Nobody:Probe.speed", nullptr, "no object \"Nobody\""},
      {"get P:Spinner.speed", nullptr, "\"P\" has no Spinner"},
      {"get P:Probe.", nullptr, "expected a field name after \"Probe.\""},
      {"get P:Probe.nothing", nullptr, "Probe has no field \"nothing\""},
      {"get P:Probe.speed.x", nullptr, "\"P:Probe.speed.x\": no \"x\" in 1"},
      {"get P:Transform.localPosition[", nullptr, "unclosed '[' in \"localPosition[\""},
      {"call P:Probe.Jump", nullptr, "Probe has no operation \"Jump\""},
      {"call A:Aimer.Aim", Json::array({1.0, 2.0, 3.0}), nullptr},
      {"call A:Aimer.Aim.y", 2.0, nullptr},
      {"call A:Aimer.Aim.w", nullptr, "\"A:Aimer.Aim.w\": no \"w\" in [1.0,2.0,3.0]"},
      {"call A:Aimer.Reset.x", nullptr, "Aimer.Reset answers no value to step into"},
      // Names with spaces are quoted, in the path of every command.
      {R"(set "Main Camera":Probe.speed 30)", nullptr, nullptr},
      {R"(get "Main Camera":Probe.speed)", 30.0, nullptr},
      {R"(set "Main Camera":Probe.label "two  words")", nullptr, nullptr},
      {R"(get "Main Camera":Probe.label)", "two  words", nullptr},
      {R"(set "Main Camera":Transform.localPosition.x 4)", nullptr, nullptr},
      {R"(get "Main Camera":Transform.localPosition.x)", 4.0, nullptr},
      {R"(call "Main Camera":Aimer.Twice 2)", 4.0, nullptr},
      {R"(exists "Main Camera")", true, nullptr},
      {R"(set "Main Camera":Probe.speed)", nullptr, "usage: set OBJ:Component.field JSON"},
      // Numbers given to operations are finite and fit a float.
      {"call A:Aimer.Twice 1.5", 3.0, nullptr},
      {"call A:Aimer.Twice -1e30", -2e30, nullptr},
      {"call A:Aimer.Twice nan", nullptr,
       "expected a finite number that fits a float, got \"nan\""},
      {"call A:Aimer.Twice -inf", nullptr, "expected a finite number that fits a float"},
      {"call A:Aimer.Twice 1e309", nullptr, "expected a finite number that fits a float"},
      {"call A:Aimer.Twice 1e39", nullptr, "expected a finite number that fits a float"},
  };
  for (const Case& c : cases) {
    const Json answer = *console.Execute(c.line);
    // A row with an error text expects failure; a null one expects success and compares the value.
    if (c.error) {
      EXPECT_EQ(answer["ok"], false) << c.line;
      EXPECT_THAT(answer.value("error", ""), HasSubstr(c.error)) << c.line;
    } else {
      EXPECT_EQ(answer["ok"], true) << c.line << ": " << answer.dump();
      // An answer without "value" falls back to a null Json, which equals the null of rows such as
      // the sets.
      EXPECT_EQ(answer.value("value", Json()), c.value) << c.line;
    }
  }
  // Without a field the whole component is answered, as an object keyed by field name.
  const Json all = *console.Execute("get P:Probe");
  EXPECT_EQ(all["value"]["label"], "P");
  EXPECT_EQ(all["value"]["count"], 0);
}

TEST(ConsoleUnit, ArgumentsOutsideTheirTypesRangeAreRefused) {
  // Values inside the range pass: 3.0e38 is below the largest float, about 3.4e38, and -5.0 is a
  // double but a whole number, so it may become an int.
  EXPECT_EQ(ArgFromJson<float>(Json(3.0e38)), 3.0e38f);
  EXPECT_EQ(ArgFromJson<int>(Json(-5.0)), -5);
  EXPECT_EQ(ArgFromJson<int>(Json(int64_t{-2147483648})), std::numeric_limits<int>::min());
  // Pairs of a value and the type it is refused for. 1e39 is beyond a float, 2.5 is no whole
  // number, and -2147483649 is one below the smallest int. 2^63 is unsigned and does not even fit
  // a signed 64-bit number.
  const Json refused[][2] = {
      {Json(1e39), Json("float")},
      {Json(-1e39), Json("float")},
      {Json(1e20), Json("int")},
      {Json(2.5), Json("int")},
      {Json(int64_t{1} << 40), Json("int")},
      {Json(uint64_t{1} << 63), Json("int")},
      {Json(int64_t{-2147483649}), Json("int")},
  };
  for (const auto& [value, type] : refused) {
    SCOPED_TRACE(value.dump() + " as " + type.get<std::string>());
    // The template argument has to be known at compile time, so the type's name picks between two
    // calls.
    if (type == "float")
      EXPECT_THROW(ArgFromJson<float>(value), DataError);
    else
      EXPECT_THROW(ArgFromJson<int>(value), DataError);
  }
}

TEST(ConsoleUnit, AValueNestedTooDeepIsRefusedBeforeItIsRead) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  w.MakeProbe("P");
  // The brackets balance, so this is well-formed JSON 100000 levels deep and the error has to be
  // about depth, not syntax.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Json answer = *console.Execute("set P:Probe.label " + deep);
  EXPECT_EQ(answer["ok"], false);
  EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("levels deep"));
  EXPECT_EQ((*console.Execute("set P:Probe.label [[\"fine\"]]"))["ok"],
            false);  // a list is no text
  EXPECT_EQ((*console.Execute("set P:Probe.label \"fine\""))["ok"], true);
}

TEST(ConsoleUnit, LinesThatAreNotTextAnswerAnErrorAndTheRunGoesOn) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  w.MakeProbe("P").label = "caf\xc3";  // cut short
  w.app.log().Info("a log line \xff");
  // Each entry breaks the rules for text in its own way. The last is a single zero byte, built by
  // count because a literal would end at that byte and give an empty string.
  const std::string notText[] = {"\xff",
                                 "\xc3",
                                 "\xc0\xaf",
                                 "\xe0\x80\xaf",
                                 "\xed\xa0\x80",
                                 "\xf4\x90\x80\x80",
                                 "\xf8\x88\x80\x80\x80",
                                 std::string(1, '\0')};
  // Both of these lines are valid text: the bad byte of the first is in the stored label, not in
  // the command, and the second names an object outside ASCII that does not exist.
  std::string script = "get P:Probe.label\nexists \"Caf\xc3\xa9 \xf0\x9f\x8c\x99\"\n";
  for (const std::string& bytes : notText)
    script += "exists Ab" + bytes + "c\n";
  script += "log\ntime\n";
  std::istringstream in(script);
  std::ostringstream out;
  // Returns 0 although the eight bad lines fail: each gets an error answer and the reading goes
  // on.
  EXPECT_EQ(console.Run(in, out, false), 0);

  std::vector<Json> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // With exceptions turned off, a line that is not JSON comes back as a discarded value, so the
    // check below can show the line instead of the test ending in a throw.
    answers.push_back(Json::parse(line, nullptr, false));
    EXPECT_FALSE(answers.back().is_discarded()) << line;
  }
  // Eight bad lines and four good ones make 12 answers: get and exists first, then the bad lines
  // from index 2 to 9, log at 10 and time at 11.
  ASSERT_EQ(answers.size(), std::size(notText) + 4) << out.str();
  EXPECT_EQ(answers[0]["value"], "caf\xef\xbf\xbd") << "a bad byte reads as U+FFFD";
  EXPECT_EQ(answers[1], Json({{"ok", true}, {"value", false}, {"active", false}}));
  for (size_t i = 0; i < std::size(notText); ++i) {
    const Json& a = answers[2 + i];
    EXPECT_EQ(a["ok"], false) << i;
    // "exists Ab" is nine bytes long, so the first bad byte is the tenth, counted from 1.
    EXPECT_THAT(a.value("error", ""), HasSubstr("the line is not text: byte 10 is")) << i;
  }
  // The log line was written with a bad byte too. It is replaced on the way out, so the answer
  // remains valid JSON.
  EXPECT_EQ(answers[2 + std::size(notText)]["lines"][0], "a log line \xef\xbf\xbd");
  EXPECT_EQ(answers.back()["ok"], true);
}

TEST(ConsoleUnit, UnknownKeyNamesAreRefusedAndHelpListsTheNames) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  // The key command and its help are there only once the systems have registered theirs.
  for (const auto& s : w.app.systems())
    s->RegisterCommands(console);
  const Json help = *console.Execute("help key");
  ASSERT_EQ(help.value("commands", Json::array()).size(), 1u) << help.dump();
  const std::string names = help["commands"][0]["help"];
  for (const char* name : {"a to z", "0 to 9", "f1 to f12", "keypad 0 to keypad 9", "left shift",
                           "space", "escape", "ac back"})
    EXPECT_THAT(names, HasSubstr(name));

  // The names are quoted in the command because some hold spaces; the list takes both ends of the
  // f1 to f12 range.
  const char* known[] = {"w",    "z",      "0",          "f1",      "f12",          "keypad 7",
                         "left", "return", "left shift", "ac back", "keypad enter", "/"};
  for (const char* name : known)
    EXPECT_EQ((*console.Execute("key \"" + std::string(name) + "\" down"))["ok"], true) << name;
  // Near misses: a capital letter, numbers just outside their ranges, a missing space and the
  // empty name.
  const char* unknown[] = {"foo", "W", "f13", "f0", "keypad 10", "leftshift", ""};
  for (const char* name : unknown) {
    const Json answer = *console.Execute("key \"" + std::string(name) + "\" down");
    EXPECT_EQ(answer.value("error", ""),
              "unknown key \"" + std::string(name) + "\": the names are listed by help key")
        << name;
  }
  // The keys put down above show in GetKey after a frame has run. A refused name leaves no key
  // held.
  w.Frames(1);
  EXPECT_TRUE(w.app.system<Input>()->GetKey("left shift"));
  EXPECT_FALSE(w.app.system<Input>()->GetKey("foo"));
  EXPECT_EQ((*console.Execute("help nothing"))["ok"], false);
}

TEST(ConsoleUnit, StepAndWaitRefuseRunsBeyondTheirCaps) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  // Gives an empty text for a command that succeeds, so a check for part of a message fails on it.
  auto error = [&](const std::string& line) { return console.Execute(line)->value("error", ""); };
  const std::string frames = std::to_string(Console::kMaxFrames);
  EXPECT_THAT(error("step " + std::to_string(Console::kMaxFrames + 1)),
              HasSubstr("at most " + frames + " frames a command"));
  // This number is beyond 64 bits, yet it is told the cap like any other number that is too large,
  // and not taken for a wrong argument.
  EXPECT_THAT(error("step 99999999999999999999"), HasSubstr("at most " + frames + " frames"));
  EXPECT_THAT(error("step -1"), HasSubstr("usage: step [N]"));
  EXPECT_THAT(error("wait 1000.5"), HasSubstr("at most 1000 seconds a command"));
  EXPECT_THAT(error("wait inf"), HasSubstr("at most 1000 seconds a command"));
  // An infinite wait is over the cap, but nan is neither above nor below it, since every ordering
  // comparison with nan is false. It is answered as wrong usage.
  EXPECT_THAT(error("wait nan"), HasSubstr("usage: wait SECONDS"));
  EXPECT_EQ(w.app.time().frameCount(), 0) << "a refused command runs no frame";
  auto help = [&](const std::string& command) {
    return console.Execute("help " + command)->value("commands", Json::array()).dump();
  };
  EXPECT_THAT(help("step"), HasSubstr("at most " + frames + " frames"));
  EXPECT_THAT(help("wait"), HasSubstr("at most 1000 seconds and " + frames + " frames"));

  // Game time that crawls stops a wait at the frame cap.
  w.app.time().SetTimeScale(0.001f);
  // Each frame now adds 0.02 * 0.001 = 0.00002 s of game time, so 10 s would take 500000 frames.
  // The cap ends the wait after 2 s, and the answer is an error that says how far it got.
  EXPECT_THAT(
      error("wait 10"),
      HasSubstr("game time passes too slowly: 2 of 10 seconds passed in " + frames + " frames"));
  // The refused commands ran no frame, so this count belongs to the one wait alone.
  EXPECT_EQ(w.app.time().frameCount(), Console::kMaxFrames);
}

// A test run's folders are its own: a second run of this test in another process gets other
// folders, and they are gone when it ends.
TEST(TestFolders, EachTestProcessHasItsOwn) {
  const fs::path mine = FreshDir("probe");
  // The part the child process plays: it prints its folder and returns. Without this return each
  // child would start two more, without end.
  if (std::getenv("NIGHTFALL_SHOW_TEST_FOLDER")) {
    std::printf("folder=%s\n", mine.c_str());
    return;
  }
  auto other = [] {
    // On Linux /proc/PID/exe leads to the program that process runs. The number is filled in here
    // because the command goes through a shell, and the filter keeps the child to this one test.
    const std::string command =
        "NIGHTFALL_SHOW_TEST_FOLDER=1 /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=TestFolders.EachTestProcessHasItsOwn 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    std::string folder;
    char buf[4096];
    // The prefix "folder=" is 7 characters and fgets keeps the newline, so the path is 8 shorter
    // than the line: 14 characters of "folder=/tmp/a" with its newline leave the 6 of "/tmp/a".
    // When popen fails the folder stays empty, which the test asserts against.
    while (p && fgets(buf, sizeof buf, p))
      if (std::string line = buf; line.rfind("folder=", 0) == 0)
        folder = line.substr(7, line.size() - 8);
    // Waits for the child to end, so whatever it removes on its way out is gone before the checks
    // on its folder.
    if (p) pclose(p);
    return fs::path(folder);
  };
  // The two children run one after the other, while this process still holds its own folder.
  const fs::path first = other(), second = other();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, mine);
  EXPECT_NE(first, second);
  EXPECT_FALSE(fs::exists(first)) << "removed when its run ended";
  EXPECT_FALSE(fs::exists(first.parent_path()));
  EXPECT_TRUE(fs::exists(mine));
}

TEST(ConsoleUnit, ARenderersMaterialFloatsReadFromTheMaterialItDrawsWith) {
  const fs::path assets = FreshDir("assets");
  WriteFile(assets / "Resources/Materials/Veil.json",
            R"({ "shader": "Fog", "color": [0, 0, 0.1, 0.9], "floats": { "_FogRadius": 5 } })");
  // Both objects name the same material, so they start out sharing one; the checks below depend on
  // that.
  WriteFile(assets / "scenes/Night.json", R"({ "objects": [
    { "name": "Fog", "components": [ { "type": "MeshRenderer", "material": "Materials/Veil" } ] },
    { "name": "Haze", "components": [ { "type": "MeshRenderer", "material": "Materials/Veil" } ] }
  ] })");
  World w(assets);
  FixedClock clock(0.02);
  Console console(w.app, clock);
  ASSERT_EQ((*console.Execute("scene Night"))["ok"], true);
  auto value = [&](const std::string& target) {
    return (*console.Execute("get " + target))["value"];
  };
  EXPECT_EQ(value("Fog:MeshRenderer.material._FogRadius"), 5.0);
  EXPECT_EQ(value("Fog:MeshRenderer.material.path"), "Materials/Veil");
  EXPECT_EQ(value("Fog:MeshRenderer.material.color.a"), 0.9);

  // The fog widens in code on its own copy of the material; the haze keeps the shared one.
  auto* fog = w.scene().Find("Fog")->GetComponent<MeshRenderer>();
  fog->material().SetFloat("_FogRadius", 8);
  EXPECT_EQ(value("Fog:MeshRenderer.material._FogRadius"), 8.0);
  // The copy is no longer the material that was loaded, so it answers null for its path.
  EXPECT_EQ(value("Fog:MeshRenderer.material.path"), nullptr);
  EXPECT_EQ(value("Haze:MeshRenderer.material._FogRadius"), 5.0);
  // The shared material can still be reached from the fog, though it draws with its copy: the 6
  // shows on the haze, and the fog keeps its 8.
  fog->sharedMaterial()->SetFloat("_FogRadius", 6);
  EXPECT_EQ(value("Haze:MeshRenderer.material._FogRadius"), 6.0);
  EXPECT_EQ(value("Fog:MeshRenderer.material._FogRadius"), 8.0);
  // Reading the whole component gives the same current value as stepping to the float by path.
  EXPECT_EQ(value("Haze:MeshRenderer")["material"]["_FogRadius"], 6.0);

  // Steps into a material are for reading. Setting takes the whole field, given as the material's
  // path, as the next command does.
  const Json part = *console.Execute("set Fog:MeshRenderer.material._FogRadius 3");
  EXPECT_THAT(part.value("error", ""), HasSubstr("only the whole \"material\" can be set"));
  const Json whole = *console.Execute("set Haze:MeshRenderer.material \"Materials/Veil\"");
  EXPECT_EQ(whole["ok"], true) << whole.dump();
  const Json absent = *console.Execute("get Fog:MeshRenderer.material._Glow");
  EXPECT_THAT(absent.value("error", ""), HasSubstr("no \"_Glow\""));
}

}  // namespace
}  // namespace nf::test
