// nightfall: the game's program. Reads the command line, sets up the engine, loads the first
// scene and runs the frame loop, or a console script.

#include "bot/Autoplay.h"
#include "bot/GameStateHash.h"
#include "bot/SoakReport.h"
#include "core/GameOptions.h"
#include "core/Vocabulary.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/app/Links.h"
#include "platform/audio/Audio.h"
#include "platform/console/Console.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/Rumble.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/replay/Replay.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"
#include "platform/web/Web.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: nightfall [options]\n"
    "\n"
    "  --scene NAME        the first scene (default: Loading, which hands over to the main\n"
    "                      menu; with --script and no --scene, an empty scene: the script\n"
    "                      loads what it needs)\n"
    "  --headless          run without a window\n"
    "  --script FILE       run console commands from FILE, or from standard input with '-'\n"
    "  --strict            with --script: stop at the first failed command, exit code 1\n"
    "  --seed N            seed of the random generator, a whole number (default: from the\n"
    "                      clock)\n"
    "  --fixed-dt SECONDS  every frame lasts this long (default in headless runs: 1/60)\n"
    "  --frames N          run N frames, then quit\n"
    "  --until-scene NAME  quit once a frame of scene NAME has been drawn, saying how long after\n"
    "                      the program's start (the start-up benchmark)\n"
    "  --data-dir DIR      folder of the stored settings (default: the user's data folder)\n"
    "  --settings-in-use   another copy of the game holds the stored settings: read them and\n"
    "                      write none (a second browser tab)\n"
    "  --assets DIR        the game data folder (default: the source tree's assets)\n"
    "  --window WxH        screen size in pixels, also of the headless virtual screen (1280x720)\n"
    "  --safe-area L,T,R,B pixels of the left, top, right and bottom edges that a notch or the\n"
    "                      system's bars cover, instead of what the display says (testing)\n"
    "  --screenshot FILE   write a PNG of the last frame, after --frames N or at the end of\n"
    "                      --script (needs a window)\n"
    "  --audio-out FILE    write what the mixer plays to FILE, a 48 kHz stereo 16-bit WAV; a\n"
    "                      headless run mixes in step with the frame time, so the same run\n"
    "                      writes the same file\n"
    "  --touch             the mouse plays as a finger: the touch platform\n"
    "  --fps               show frames per second in the title and on standard error\n"
    "  --shadows MODE      the sun's shadows: on, off, or auto (the default: the stored\n"
    "                      setting Option.Shadows, 1 on, 2 off; else on unless drawn in\n"
    "                      software)\n"
    "  --render-scale S    draw the 3D scene at S (0.25 to 1) of the screen's resolution, the\n"
    "                      interface at full; auto (the default) takes the stored setting\n"
    "                      Option.RenderScale (percent), else starts from the screen's pixels\n"
    "                      and the renderer and follows the frame times\n"
    "  --record FILE       record the run into FILE: the seed, the frame time (fixed, as with\n"
    "                      --fixed-dt), the screen, the first scene, the stored settings, every\n"
    "                      input event and every console command that changes the game, and the\n"
    "                      hash of the game state at each dawn, at a game over and at the end\n"
    "  --autoplay          a bot plays the map (Map_0 unless --scene names one) through the\n"
    "                      player's own input, with the plan of assets/Bot/Strategy.json, until\n"
    "                      the survivor dies (or --frames have run), then prints what it came to\n"
    "  --mode MODE         store the mode the map starts in: classic, horde or longnight\n"
    "  --soak MINUTES      with --autoplay: a soak of MINUTES of wall-clock time, reported as\n"
    "                      with --soak-report once a minute, or in 12 reports spread evenly\n"
    "                      over a soak of fewer than 12 minutes, so that any soak has room to\n"
    "                      see a leak\n"
    "  --soak-report SECONDS  with --autoplay: a soak; every SECONDS (a whole number) of\n"
    "                      wall-clock time print the resident memory, the objects alive (all,\n"
    "                      zombies, pickups, bullets) and the frames' mean and worst cost; the\n"
    "                      bot loads the map again when the survivor dies; ends with exit code\n"
    "                      1 when resident memory passes 1.1x its figure at minute 5 (or at the\n"
    "                      middle report of a shorter soak) or the objects alive leak\n"
    "  --soak-reports N    end the soak after N reports (0, the default: never)\n"
    "  --replay FILE       play a recording back (no window input, settings in memory only) and\n"
    "                      check every hash: tells the first frame that differs, or that all\n"
    "                      matched; the run's set-up comes from the file\n"
    "  --help              this text\n"
    "\n"
    "Without a display, run with --headless, or set SDL_VIDEODRIVER=offscreen to draw (and take\n"
    "screenshots) with no X server.\n"
    "\n"
    "Exit codes: 0 done, 1 a command failed under --strict, the screenshot, the recording or the\n"
    "--audio-out file could not be written in full, or a replay differs from its recording; 2 bad "
    "options, no window, a\n"
    "--script that is no regular file (a folder, a device), a first scene that cannot be\n"
    "loaded, a recording that cannot be read, a --record file that cannot be written, or a\n"
    "typeface that cannot be read.\n";

constexpr const char* kDefaultScene = "Loading";

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitSetup = 2;

using Started = std::chrono::steady_clock::time_point;

struct Options {
  std::string scene;
  bool headless = false;
  std::string script;
  bool strict = false;
  std::optional<uint64_t> seed;
  double fixedDt = 0;
  std::optional<int64_t> frames;
  std::string untilScene;
  std::string dataDir;
  bool settingsInUse = false;
  std::string assets;
  int width = 1280, height = 720;
  std::optional<nf::ScreenInsets> safeArea;
  std::string screenshot;
  std::string audioOut;
  bool touch = false;
  bool fps = false;
  int shadows = nf::Renderer::kShadowsAuto;
  float renderScale = 0;  // 0: automatic
  std::string record;
  std::string replay;
  bool autoplay = false;
  std::optional<int> mode;
  double soakMinutes = 0;
  double soakReport = 0;
  int soakReports = 0;
  bool help = false;
  // What the command line set, so that a replay can refuse what its recording decides.
  bool setsRun = false;
};

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "nightfall: %s\n\n%s", message.c_str(), kUsage);
  std::exit(kExitSetup);
}

// `text` as a whole number from `min` to `max`, written in decimal digits alone (no sign, no
// space, no fraction, no exponent); nothing when it is not one.
std::optional<uint64_t> ReadWhole(const std::string& text, uint64_t min, uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (*end || errno == ERANGE || v < min || v > max) return {};
  return v;
}

// Walks the command line one option at a time: "--name value", "--name=value" or "--flag".
class OptionReader {
 public:
  OptionReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves to the next option; false at the end of the command line.
  bool Next() {
    if (++at_ >= argc_) return false;
    name_ = argv_[at_];
    inlineValue_.reset();
    if (const size_t eq = name_.find('='); name_.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue_ = name_.substr(eq + 1);
      name_ = name_.substr(0, eq);
    }
    return true;
  }
  const std::string& name() const { return name_; }

  std::string Value() {
    if (inlineValue_) return *inlineValue_;
    if (at_ + 1 >= argc_) BadOption(name_ + " needs a value");
    return argv_[++at_];
  }
  double Number(double min, double max) {
    const std::string text = Value();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !(v >= min && v <= max))
      BadOption(name_ + " takes a number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not \"" + nf::ShortText(text) + "\"");
    return v;
  }
  // A whole number from `min` to `max`: no sign where none may be, no fraction, no exponent.
  uint64_t Whole(uint64_t min, uint64_t max) {
    const std::string text = Value();
    const std::optional<uint64_t> v = ReadWhole(text, min, max);
    if (!v)
      BadOption(name_ + " takes a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not \"" + nf::ShortText(text) + "\"");
    return *v;
  }
  bool Flag() const {
    if (inlineValue_) BadOption(name_ + " takes no value");
    return true;
  }

 private:
  int argc_;
  char** argv_;
  int at_ = 0;
  std::string name_;
  std::optional<std::string> inlineValue_;
};

int ReadMode(const std::string& text) {
  if (text == "classic") return nf::vocab::kModeClassic;
  if (text == "horde") return nf::vocab::kModeHorde;
  if (text == "longnight") return nf::vocab::kModeLongNight;
  BadOption("--mode takes classic, horde or longnight, not \"" + nf::ShortText(text) + "\"");
}

// --render-scale: "auto" (0) or a share of the screen's resolution from 0.25 to 1.
float ReadRenderScale(const std::string& text) {
  if (text == "auto") return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end ||
      !(v >= nf::RenderScale::kMinForced && v <= nf::RenderScale::kMaxForced))
    BadOption("--render-scale takes auto or a number from 0.25 to 1, not \"" + nf::ShortText(text) +
              "\"");
  return static_cast<float>(v);
}

int ReadShadows(const std::string& text) {
  if (text == "on") return nf::Renderer::kShadowsOn;
  if (text == "off") return nf::Renderer::kShadowsOff;
  if (text == "auto") return nf::Renderer::kShadowsAuto;
  BadOption("--shadows takes on, off or auto, not \"" + nf::ShortText(text) + "\"");
}

void ReadWindowSize(const std::string& text, Options& o) {
  const size_t x = text.find('x');
  const auto w = ReadWhole(text.substr(0, x), 64, 16384);
  const auto h = x == std::string::npos ? std::nullopt : ReadWhole(text.substr(x + 1), 64, 16384);
  if (!w || !h)
    BadOption(
        "--window takes WIDTHxHEIGHT, whole numbers from 64 to 16384, for example "
        "1280x720, not \"" +
        nf::ShortText(text) + "\"");
  o.width = static_cast<int>(*w);
  o.height = static_cast<int>(*h);
}

void ReadSafeArea(const std::string& text, Options& o) {
  float l = 0, t = 0, r = 0, b = 0;
  char extra = 0;
  const auto fits = [](float v) { return v >= 0 && v <= 16384; };
  if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &l, &t, &r, &b, &extra) != 4 || !fits(l) ||
      !fits(t) || !fits(r) || !fits(b))
    BadOption(
        "--safe-area takes four pixel counts from 0 up, LEFT,TOP,RIGHT,BOTTOM, for example "
        "80,0,0,0, not \"" +
        nf::ShortText(text) + "\"");
  o.safeArea = nf::ScreenInsets{l, t, r, b};
}

// The options whose say a replay takes from its recording.
bool SetsRun(const std::string& arg) {
  for (const char* name : {"--scene", "--script", "--seed", "--fixed-dt", "--frames", "--window",
                           "--touch", "--autoplay", "--mode"})
    if (arg == name) return true;
  return false;
}

void ReadOption(OptionReader& r, Options& o) {
  const std::string& arg = r.name();
  if (SetsRun(arg)) o.setsRun = true;
  if (arg == "--scene")
    o.scene = r.Value();
  else if (arg == "--headless")
    o.headless = r.Flag();
  else if (arg == "--script")
    o.script = r.Value();
  else if (arg == "--strict")
    o.strict = r.Flag();
  else if (arg == "--seed")
    o.seed = r.Whole(0, std::numeric_limits<uint64_t>::max());
  else if (arg == "--fixed-dt")
    o.fixedDt = r.Number(1e-4, 1);
  else if (arg == "--frames")
    o.frames = static_cast<int64_t>(r.Whole(0, 1000000000000));
  else if (arg == "--until-scene")
    o.untilScene = r.Value();
  else if (arg == "--data-dir")
    o.dataDir = r.Value();
  else if (arg == "--settings-in-use")
    o.settingsInUse = true;
  else if (arg == "--assets")
    o.assets = r.Value();
  else if (arg == "--window")
    ReadWindowSize(r.Value(), o);
  else if (arg == "--safe-area")
    ReadSafeArea(r.Value(), o);
  else if (arg == "--screenshot")
    o.screenshot = r.Value();
  else if (arg == "--audio-out")
    o.audioOut = r.Value();
  else if (arg == "--touch")
    o.touch = r.Flag();
  else if (arg == "--fps")
    o.fps = r.Flag();
  else if (arg == "--shadows")
    o.shadows = ReadShadows(r.Value());
  else if (arg == "--render-scale")
    o.renderScale = ReadRenderScale(r.Value());
  else if (arg == "--record")
    o.record = r.Value();
  else if (arg == "--replay")
    o.replay = r.Value();
  else if (arg == "--autoplay")
    o.autoplay = r.Flag();
  else if (arg == "--mode")
    o.mode = ReadMode(r.Value());
  else if (arg == "--soak")
    o.soakMinutes = r.Number(0.1, 1e5);
  else if (arg == "--soak-report")
    o.soakReport = static_cast<double>(r.Whole(1, 86400));
  else if (arg == "--soak-reports")
    o.soakReports = static_cast<int>(r.Whole(0, 1000000));
  else if (arg == "--help" || arg == "-h")
    o.help = true;
  else
    BadOption("unknown option \"" + arg + "\"");
}

// Reads the command line; a bad option or combination ends the program with the usage text.
Options ParseOptions(int argc, char** argv) {
  Options o;
  OptionReader reader(argc, argv);
  while (reader.Next())
    ReadOption(reader, o);
  if (o.strict && o.script.empty()) BadOption("--strict goes with --script");
  if (!o.record.empty() && !o.replay.empty()) BadOption("--record and --replay go one at a time");
  if (!o.replay.empty() && o.setsRun)
    BadOption(
        "--replay takes the seed, frame time, screen, platform, first scene and input from "
        "the recording: no --scene, --script, --seed, --fixed-dt, --frames, --window, "
        "--touch, --autoplay or --mode");
  if ((o.soakReport > 0 || o.soakReports > 0) && (!o.autoplay || o.soakReport <= 0))
    BadOption("--soak-report SECONDS goes with --autoplay, and --soak-reports with both");
  if (o.soakMinutes > 0 && (!o.autoplay || o.soakReport > 0))
    BadOption("--soak MINUTES goes with --autoplay, and not with --soak-report");
  if (o.autoplay && !o.script.empty()) BadOption("--autoplay plays by itself: no --script");
  if (!o.screenshot.empty() && o.headless)
    BadOption("--screenshot needs a window (SDL_VIDEODRIVER=offscreen draws without a display)");
  if (!o.screenshot.empty() && !o.frames && o.script.empty())
    BadOption("--screenshot goes with --frames N");
  return o;
}

double FrameTime(const Options& o) {
  return o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0;
}

// The engine's set-up; empty (with a message) when the game data folder is missing.
std::optional<nf::ApplicationConfig> MakeConfig(const Options& o) {
  nf::ApplicationConfig config;
  if (!o.assets.empty()) config.assetsDir = o.assets;
  if (!std::filesystem::is_directory(config.assetsDir)) {
    std::fprintf(stderr, "nightfall: no game data folder at %s (use --assets DIR)\n",
                 config.assetsDir.c_str());
    return std::nullopt;
  }
  config.dataDir = o.dataDir;
  config.settingsInUse = o.settingsInUse;
  config.seed = o.seed ? *o.seed : std::random_device{}();
  config.initialDeltaTime = static_cast<float>(FrameTime(o));
  config.screenWidth = o.width;
  config.screenHeight = o.height;
  config.platform = o.touch ? nf::Platform::Touch : nf::Platform::Desktop;
  if (o.safeArea) config.safeArea = *o.safeArea;
  return config;
}

// Teaches the engine the game's types; false (with a message) when the project data or the
// typeface is broken.
bool PrepareApplication(nf::Application& app, const Options& o) {
  if (!app.projectError().empty()) {
    std::fprintf(stderr, "nightfall: %s\n", app.projectError().c_str());
    return false;
  }
  // The typeface is read before the first frame: a broken one stops the program here, with its
  // name, rather than in the middle of drawing.
  std::string fontError;
  if (auto* ui = app.system<nf::UiSystem>(); ui && !ui->LoadFont(&fontError)) {
    std::fprintf(stderr, "nightfall: %s\n", fontError.c_str());
    return false;
  }
  nf::RegisterGameTypes(app.types());
  // The player's options hold from the very first scene (the loading screen has no settings of
  // its own to apply them).
  nf::GameOptions::Load(app);
  // Console answers own standard output; log lines go to standard error only in plain runs.
  if (o.script.empty() && o.replay.empty()) app.log().SetEcho(stderr);
  return true;
}

// Opens the window and plugs in its back ends: GL drawing, its events as input, and sound.
// Null (with a message) when there is no window or no way to draw in it.
std::unique_ptr<nf::Window> OpenFrontEnds(nf::Application& app, const Options& o) {
  std::string error;
  std::unique_ptr<nf::Window> window =
      nf::Window::Open("Nightfall Outpost", o.width, o.height, &error);
  if (!window) {
    std::fprintf(stderr,
                 "nightfall: cannot open a window (%s).\nWithout a display, run with "
                 "--headless, or set SDL_VIDEODRIVER=offscreen to draw without one.\n",
                 error.c_str());
    return nullptr;
  }
  if (o.safeArea) window->FixSafeArea(*o.safeArea);
  window->ReportSafeArea(app);
  nf::Window* shown = window.get();
  if (!nf::DrawInWindow(*app.system<nf::Renderer>(), *window, &error)) {
    std::fprintf(stderr, "nightfall: cannot draw in the window: %s\n", error.c_str());
    return nullptr;
  }
  app.system<nf::Renderer>()->SetShadows(o.shadows);
  app.system<nf::Renderer>()->SetRenderScale(o.renderScale);
  const std::string driver = window->driver();
  if (driver != "x11" && driver != "wayland" && driver != "emscripten" &&
      !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr,
                 "nightfall: no display found; drawing offscreen (%s), so nothing is shown. "
                 "Run with --headless for no drawing at all.\n",
                 driver.c_str());
  }
  // Links go to a browser only from a window on a real screen that a player (not a script) runs.
  if (window->shown() && o.script.empty())
    app.system<nf::LinkOpener>()->SetBrowser(&nf::Window::OpenUrl);
  nf::Input& input = *app.system<nf::Input>();
  input.SetEventSource([shown, &app, &input] { shown->PumpEvents(app, input); });
  if (auto device = nf::OpenMixerDevice(&error))
    app.system<nf::Audio>()->SetDevice(std::move(device));
  else
    app.log().Warning("no sound: " + error);
  // A phone or pad without rumble plays on; the requests are only kept. A browser shakes through
  // the page, and one without the vibration call has no vibration option at all.
  nf::Rumble& rumble = *app.system<nf::Rumble>();
  if (nf::web::kInBrowser) {
    if (auto vibration = nf::web::PageVibration())
      rumble.SetDevice(std::move(vibration));
    else
      rumble.SetAbsent(true);
  } else if (auto device = nf::OpenSdlRumble(&error)) {
    rumble.SetDevice(std::move(device));
  } else {
    app.log().Info("no rumble: " + error);
  }
  return window;
}

// The scene a run starts on: --scene, else the loading scene; a script without --scene starts on
// an empty scene ("") and loads what it needs.
std::string FirstScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  if (o.autoplay) return nf::vocab::MapName(0);
  return o.script.empty() ? kDefaultScene : "";
}

bool LoadFirstScene(nf::Application& app, const std::string& name) {
  std::string error;
  if (name.empty() || app.LoadSceneNow(name, &error)) return true;
  std::fprintf(stderr, "nightfall: cannot load the first scene \"%s\": %s\n", name.c_str(),
               error.c_str());
  return false;
}

// Runs the console script (a file, or standard input for "-"); its exit code. A recording keeps
// the script's actions.
int RunScript(nf::Application& app, nf::Clock& clock, const Options& o, nf::Replay* recording) {
  nf::Console console(app, clock);
  for (const auto& system : app.systems())
    system->RegisterCommands(console);
  if (recording) recording->Listen(console);
  if (o.script == "-") return console.Run(std::cin, std::cout, o.strict);
  std::ifstream in(o.script);
  if (!in) {
    std::fprintf(stderr, "nightfall: cannot read the script %s\n", o.script.c_str());
    return kExitSetup;
  }
  return console.Run(in, std::cout, o.strict);
}

// Whether the file --script names can be read as a script: a folder or a device runs nothing,
// and is told (before anything starts) rather than taken for an empty script.
bool ScriptCanRun(const Options& o) {
  if (o.script.empty() || o.script == "-") return true;
  const std::string problem = nf::DataFileProblem(o.script);
  if (problem.empty()) return true;
  std::fprintf(stderr, "nightfall: cannot run the script %s\n", problem.c_str());
  return false;
}

// Frames per second and the renderer's load, on standard error and in the title once a second.
class FpsMeter {
 public:
  void Frame(const nf::Renderer& renderer, nf::Window* window) {
    ++frames_;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < 1) return;
    char line[128];
    std::snprintf(line, sizeof line, "%.1f fps, %zu draw calls, %zu instances, scene at %.0f %%",
                  frames_ / elapsed, renderer.drawCalls(), renderer.lastFrame().instanceCount,
                  renderer.renderScale() * 100);
    std::fprintf(stderr, "nightfall: %s\n", line);
    if (window) window->SetTitle(std::string("Nightfall Outpost - ") + line);
    start_ = now;
    frames_ = 0;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int frames_ = 0;
};

// Plays one frame at a time until the game quits, --frames have run or --until-scene has been
// drawn. While the phone (or the browser's tab) has put the game away nothing runs, no sound
// plays and no time passes until it is back. Stored settings that a frame committed are handed
// on to the browser's storage.
class FrameLoop {
 public:
  FrameLoop(nf::Application& app, nf::Window* window, nf::Clock& clock, nf::RealClock& realClock,
            const Options& o, Started started)
      : app_(app),
        window_(window),
        clock_(clock),
        realClock_(realClock),
        o_(o),
        started_(started) {}

  // One step of the loop; false once the run is over.
  bool Step() {
    if (app_.quitRequested() || (o_.frames && frame_ >= *o_.frames)) return false;
    if (window_ && window_->backgrounded()) {
      SitOut();
      return !app_.quitRequested();
    }
    if (away_) ComeBack();
    // A scene loaded during a frame is drawn by the next one.
    const bool drawsUntilScene = !o_.untilScene.empty() && app_.scene().name() == o_.untilScene;
    app_.RunFrame(clock_.NextFrame());
    ++frame_;
    if (o_.fps) fps_.Frame(*app_.system<nf::Renderer>(), window_);
    PersistSettings();
    if (drawsUntilScene) {
      const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started_;
      std::printf("%s first drawn after %.4f s\n", o_.untilScene.c_str(), since.count());
      return false;
    }
    return true;
  }

 private:
  void SitOut() {
    if (!away_) app_.system<nf::Audio>()->Pause(true);
    away_ = true;
    window_->Idle(50);
    window_->PumpEvents(app_, *app_.system<nf::Input>());
  }
  void ComeBack() {
    away_ = false;
    app_.system<nf::Audio>()->Pause(false);
    realClock_.Restart();
  }
  void PersistSettings() {
    const uint64_t commits = app_.settings().commits();
    if (commits == persistedCommits_) return;
    persistedCommits_ = commits;
    nf::web::PersistStorage();
  }

  nf::Application& app_;
  nf::Window* window_;
  nf::Clock& clock_;
  nf::RealClock& realClock_;
  const Options& o_;
  Started started_;
  FpsMeter fps_;
  int64_t frame_ = 0;
  bool away_ = false;
  uint64_t persistedCommits_ = 0;
};

// The page's console (the browser build): commands between frames, on the run's own clock.
void OpenPageConsole(nf::Application& app, nf::Clock& clock) {
  static std::unique_ptr<nf::Console> console;
  console = std::make_unique<nf::Console>(app, clock);
  for (const auto& system : app.systems())
    system->RegisterCommands(*console);
  nf::web::SetConsoleHook([](const std::string& line) {
    const std::optional<nf::Json> answer = console->Execute(line);
    return answer ? nf::Console::FormatAnswer(*answer) : std::string("{}");
  });
}

// Writes --screenshot, if asked for; the exit code of a run that otherwise ended with `code`.
int TakeScreenshot(nf::Application& app, const Options& o, int code) {
  if (o.screenshot.empty()) return code;
  std::string error;
  if (app.system<nf::Renderer>()->Screenshot(o.screenshot, &error)) return code;
  std::fprintf(stderr, "nightfall: %s\n", error.c_str());
  return code == kExitDone ? kExitFailed : code;
}

// Starts writing the mix to --audio-out, if asked for; false (with a message) when the file
// cannot be written.
bool StartAudioOut(nf::Application& app, const Options& o) {
  std::string error;
  if (o.audioOut.empty() || app.system<nf::Audio>()->RecordTo(o.audioOut, &error)) return true;
  std::fprintf(stderr, "nightfall: --audio-out %s\n", error.c_str());
  return false;
}

// Ends --audio-out, writing the file's header; the exit code of a run that otherwise ended with
// `code`.
int EndAudioOut(nf::Application& app, int code) {
  std::string error;
  if (app.system<nf::Audio>()->EndRecording(&error)) return code;
  std::fprintf(stderr, "nightfall: --audio-out %s\n", error.c_str());
  return code == kExitDone ? kExitFailed : code;
}

// Starts the recording --record asks for: from now on, before the first scene loads. Null (with
// a message) when the file cannot be written: better told now than after the run.
nf::Replay* StartRecording(nf::Application& app, const Options& o) {
  if (!std::ofstream(o.record, std::ios::binary | std::ios::trunc)) {
    std::fprintf(stderr, "nightfall: cannot write the recording %s\n", o.record.c_str());
    return nullptr;
  }
  auto recording = nf::Replay::Recording(app, FrameTime(o), FirstScene(o));
  recording->SetStateHash([&app] { return nf::HashGameState(app); });
  return static_cast<nf::Replay*>(&app.AddSystem(std::move(recording)));
}

// Ends the recording, if there is one, and writes it; the exit code of a run that otherwise
// ended with `code`.
int SaveRecording(nf::Replay* recording, const Options& o, int code) {
  if (!recording) return code;
  std::string error;
  const nf::ReplayFile& file = recording->Finish();
  if (file.Save(o.record, &error)) return code;
  std::fprintf(stderr, "nightfall: %s\n", error.c_str());
  return code == kExitDone ? kExitFailed : code;
}

// Adds the bot, after every other service: what it presses in a frame is met by the next, in the
// run as in a recording of it.
nf::Autoplay* StartAutoplay(nf::Application& app, const nf::ApplicationConfig& config) {
  nf::BotStrategy strategy =
      nf::BotStrategy::Load(config.assetsDir / "Bot" / "Strategy.json", app.log());
  return static_cast<nf::Autoplay*>(
      &app.AddSystem(std::make_unique<nf::Autoplay>(app, std::move(strategy))));
}

// Watches the bot's run for a soak, if asked for; the bot then plays on after each death.
nf::SoakMonitor* StartSoak(nf::Application& app, nf::Autoplay* bot, const Options& o) {
  if (!bot || (o.soakReport <= 0 && o.soakMinutes <= 0)) return nullptr;
  const nf::SoakPlan plan =
      o.soakMinutes > 0 ? nf::PlanSoak(o.soakMinutes) : nf::PlanSoak(o.soakReport, o.soakReports);
  std::cout << nf::vocab::kLogSoakPlan << plan.reports << " reports every " << plan.interval << " s"
            << std::endl;
  auto& soak = static_cast<nf::SoakMonitor&>(app.AddSystem(
      std::make_unique<nf::SoakMonitor>(app, plan.interval, plan.reports, plan.rules, std::cout)));
  bot->PlayOn([&soak] { soak.Restarted(); });
  return &soak;
}

// One line of what the bot's run came to, for the balance report.
void PrintAutoplay(nf::Application& app, const nf::Autoplay& bot, const std::string& scene) {
  const nf::Autoplay::Report& r = bot.report();
  std::printf(
      "autoplay: scene %s mode %d control %d seed %llu nights %d kills %d spent %d "
      "placed %d seconds %.0f %s\n",
      scene.c_str(), app.settings().GetInt(nf::vocab::kModType),
      app.settings().GetInt(nf::vocab::kControl),
      static_cast<unsigned long long>(app.config().seed), r.nights, r.kills, r.spent, r.placed,
      r.seconds, r.gameOver ? "dead" : "alive");
}

// Plays the recording --replay names back and tells whether every hash matched; the exit code.
// A window, if any, only shows the replay: its input goes nowhere.
int RunReplay(const Options& options) {
  nf::ReplayFile file;
  try {
    file = nf::ReplayFile::Load(options.replay);
  } catch (const nf::DataError& e) {
    std::fprintf(stderr, "nightfall: %s\n", e.what());
    return kExitSetup;
  }
  Options o = options;
  o.width = file.screenWidth;
  o.height = file.screenHeight;
  const std::optional<nf::ApplicationConfig> config = MakeConfig(o);
  if (!config) return kExitSetup;
  std::unique_ptr<nf::Window> window;
  nf::Engine app(nf::Replay::ReplayConfig(file, *config));
  if (!PrepareApplication(app, o)) return kExitSetup;
  nf::Input ignored(app);
  if (!o.headless) {
    window = OpenFrontEnds(app, o);
    if (!window) return kExitSetup;
    nf::Window* shown = window.get();
    app.system<nf::Input>()->SetEventSource(
        [shown, &app, &ignored] { shown->PumpEvents(app, ignored); });
  }
  nf::FixedClock clock(file.frameTime);
  auto checking = nf::Replay::Checking(app, std::move(file));
  checking->SetStateHash([&app] { return nf::HashGameState(app); });
  auto& replay = static_cast<nf::Replay&>(app.AddSystem(std::move(checking)));
  nf::Console console(app, clock);
  for (const auto& system : app.systems())
    system->RegisterCommands(console);
  const nf::ReplayResult result = replay.PlayBack(console);
  std::printf("replay %s: %s\n", result.matched ? "matched" : "differs", result.message.c_str());
  return result.matched ? kExitDone : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const Started started = std::chrono::steady_clock::now();
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (!options.replay.empty()) return RunReplay(options);
  if (!ScriptCanRun(options)) return kExitSetup;
  const std::optional<nf::ApplicationConfig> config = MakeConfig(options);
  if (!config) return kExitSetup;

  // The window outlives the application, whose renderer holds GL objects of the window's context.
  std::unique_ptr<nf::Window> window;
  nf::Engine app(*config);
  if (!PrepareApplication(app, options)) return kExitSetup;
  if (!options.headless) {
    window = OpenFrontEnds(app, options);
    if (!window) return kExitSetup;
  }

  // Scripts, headless runs, recordings and --fixed-dt step by a fixed frame; a window runs on the
  // real clock.
  nf::FixedClock fixedClock(FrameTime(options));
  nf::RealClock realClock;
  const bool realTime =
      window && options.script.empty() && options.fixedDt <= 0 && options.record.empty();
  nf::Clock& clock = realTime ? static_cast<nf::Clock&>(realClock) : fixedClock;
  // A run on a fixed frame draws the same pictures each time: its scale stays where it starts.
  app.system<nf::Renderer>()->SetRenderScaleAdapts(realTime);

  // The mode is stored before a recording notes the stored settings the run begins with.
  if (options.mode) app.settings().SetInt(nf::vocab::kModType, *options.mode);
  nf::Replay* recording = nullptr;
  if (!options.record.empty() && !(recording = StartRecording(app, options))) return kExitSetup;
  if (!StartAudioOut(app, options)) return kExitSetup;
  if (!LoadFirstScene(app, FirstScene(options))) return kExitSetup;
  if (!options.script.empty()) {
    const int code = RunScript(app, clock, options, recording);
    if (code == kExitSetup) return code;
    return EndAudioOut(app, SaveRecording(recording, options, TakeScreenshot(app, options, code)));
  }
  nf::Autoplay* bot = options.autoplay ? StartAutoplay(app, *config) : nullptr;
  const nf::SoakMonitor* soak = StartSoak(app, bot, options);
  if (nf::web::kInBrowser) OpenPageConsole(app, clock);
  FrameLoop loop(app, window.get(), clock, realClock, options, started);
  // In the browser this never returns: the page's frames run the loop.
  nf::web::RunMainLoop([&loop] { return loop.Step(); });
  if (bot) PrintAutoplay(app, *bot, FirstScene(options));
  const int code = soak && soak->failure() ? kExitFailed : kExitDone;
  return EndAudioOut(app, SaveRecording(recording, options, TakeScreenshot(app, options, code)));
}
