#include "TestSupport.h"

#include "platform/console/Console.h"
#include "platform/render/Render.h"

#include <sys/wait.h>

#include <cstdio>

namespace nf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct RunResult {
  int exitCode = -1;
  std::vector<Json> answers;
  std::string out;
};

// Runs the game program with these arguments; standard output is read as console answers.
RunResult RunProgram(const std::string& args) {
  RunResult r;
  const std::string command = std::string(NIGHTFALL_BINARY) + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p))
    r.out += buf;
  const int status = p ? pclose(p) : -1;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  while (start < r.out.size()) {
    const size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end - start);
    if (line.rfind("{\"ok\":", 0) == 0) r.answers.push_back(Json::parse(line));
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
  RunResult Script(const std::string& text, const std::string& extra = "") {
    WriteFile(root / "script.txt", text);
    return RunProgram("--headless --fixed-dt 0.02 --seed 5 --assets " + (root / "assets").string() +
                      " --data-dir " + (root / "data").string() + " --script " +
                      (root / "script.txt").string() + " " + extra);
  }
  fs::path root;
};

TEST_F(ConsoleRun, AScriptedRunAnswersEveryCommand) {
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
  EXPECT_EQ(a[10]["frames"], 25);
  EXPECT_EQ(a[10]["time"], 0.7);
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
  EXPECT_EQ(r.out.rfind("{\"ok\":true}\n"), r.out.size() - 12) << "quit answers and ends the run";

  // Stored settings outlive the run.
  const RunResult again = Script("pref get Money\n");
  ASSERT_EQ(again.answers.size(), 1u);
  EXPECT_EQ(again.answers[0]["value"], 42);
}

TEST_F(ConsoleRun, TheSameSeedAndFrameTimeGiveTheSameRun) {
  const std::string script =
      "scene Yard\nstep 200\nget Beacon:Transform.rotation\nget Yard:Spawner.spawned\ntime\n";
  const RunResult first = Script(script);
  const RunResult second = Script(script);
  ASSERT_EQ(first.answers.size(), 5u) << first.out;
  EXPECT_EQ(first.out, second.out);
}

TEST_F(ConsoleRun, StrictStopsAtTheFirstFailureWithExitCodeOne) {
  const RunResult r = Script("scene Yard\nget Beacon:Nope.x\nstep 1\n", "--strict");
  EXPECT_EQ(r.exitCode, 1);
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
  const RunResult help = RunProgram("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--scene", "--script", "--seed", "--fixed-dt",
                             "--frames", "--data-dir", "--assets"})
    EXPECT_THAT(help.out, HasSubstr(option));
  // The message names file, object and field.
  const std::string command = std::string(NIGHTFALL_BINARY) + " " + common + " --scene Bad 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string err;
  char buf[1024];
  while (fgets(buf, sizeof buf, p))
    err += buf;
  pclose(p);
  EXPECT_THAT(err, HasSubstr("Bad.json: object \"A\", field \"Spinner.speed\": expected a number"));
}

TEST(ConsoleUnit, TimeScaleZeroMakesWaitAnError) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  w.app.time().SetTimeScale(0);
  const Json answer = *console.Execute("wait 1");
  EXPECT_EQ(answer["ok"], false);
  EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("time scale is 0"));
  EXPECT_FALSE(console.Execute("   # a comment").has_value());
  EXPECT_FALSE(console.Execute("").has_value());
  EXPECT_EQ(Console::FormatAnswer({{"ok", true}, {"b", 1}, {"a", 2}}),
            R"({"ok":true,"a":2,"b":1})");
  EXPECT_EQ(Console::Split(R"(call A:B.C "two words" 3 "say \"hi\"")"),
            (std::vector<std::string>{"call", "A:B.C", "two words", "3", "say \"hi\""}));
}

// Answers where it aims, for calls whose result has parts.
class Aimer : public Behaviour {
 public:
  Vec3 Aim() { return {1, 2, 3}; }
  void Reset() {}
  static void Describe(TypeBuilder<Aimer>& b) {
    b.Method("Aim", &Aimer::Aim);
    b.Method("Reset", &Aimer::Reset);
  }
};

TEST(ConsoleUnit, MemberTargetsResolveOrSayWhatIsWrong) {
  World w;
  FixedClock clock(0.02);
  Console console(w.app, clock);
  w.MakeProbe("P").gameObject().SetTag("Marker");
  w.scene().CreateGameObject("A").AddComponent<Aimer>();
  struct Case {
    const char* line;
    Json value;         // the answer's "value" when it succeeds
    const char* error;  // or a part of its error
  };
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
  };
  for (const Case& c : cases) {
    const Json answer = *console.Execute(c.line);
    if (c.error) {
      EXPECT_EQ(answer["ok"], false) << c.line;
      EXPECT_THAT(answer.value("error", ""), HasSubstr(c.error)) << c.line;
    } else {
      EXPECT_EQ(answer["ok"], true) << c.line << ": " << answer.dump();
      EXPECT_EQ(answer.value("value", Json()), c.value) << c.line;
    }
  }
  const Json all = *console.Execute("get P:Probe");
  EXPECT_EQ(all["value"]["label"], "P");
  EXPECT_EQ(all["value"]["count"], 0);
}

TEST(ConsoleUnit, ARenderersMaterialFloatsReadFromTheMaterialItDrawsWith) {
  const fs::path assets = FreshDir("assets");
  WriteFile(assets / "Resources/Materials/Veil.json",
            R"({ "shader": "Fog", "color": [0, 0, 0.1, 0.9], "floats": { "_FogRadius": 5 } })");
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
  EXPECT_EQ(value("Fog:MeshRenderer.material.path"), nullptr);
  EXPECT_EQ(value("Haze:MeshRenderer.material._FogRadius"), 5.0);
  fog->sharedMaterial()->SetFloat("_FogRadius", 6);
  EXPECT_EQ(value("Haze:MeshRenderer.material._FogRadius"), 6.0);
  EXPECT_EQ(value("Fog:MeshRenderer.material._FogRadius"), 8.0);
  EXPECT_EQ(value("Haze:MeshRenderer")["material"]["_FogRadius"], 6.0);

  const Json part = *console.Execute("set Fog:MeshRenderer.material._FogRadius 3");
  EXPECT_THAT(part.value("error", ""), HasSubstr("only the whole \"material\" can be set"));
  const Json whole = *console.Execute("set Haze:MeshRenderer.material \"Materials/Veil\"");
  EXPECT_EQ(whole["ok"], true) << whole.dump();
  const Json absent = *console.Execute("get Fog:MeshRenderer.material._Glow");
  EXPECT_THAT(absent.value("error", ""), HasSubstr("no \"_Glow\""));
}

}  // namespace
}  // namespace nf::test
