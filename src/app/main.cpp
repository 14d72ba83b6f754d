// nightfall: the game's program. Reads the command line, sets up the engine, loads the first
// scene and runs the frame loop, or a console script.

#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Render.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/window/Window.h"

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: nightfall [options]\n"
    "\n"
    "  --scene NAME        the first scene (default: Map_0, the first map)\n"
    "  --headless          run without a window\n"
    "  --script FILE       run console commands from FILE, or from standard input with '-'\n"
    "  --strict            with --script: stop at the first failed command, exit code 1\n"
    "  --seed N            seed of the random generator (default: from the clock)\n"
    "  --fixed-dt SECONDS  every frame lasts this long (default in headless runs: 1/60)\n"
    "  --frames N          run N frames, then quit\n"
    "  --data-dir DIR      folder of the stored settings (default: the user's data folder)\n"
    "  --assets DIR        the game data folder (default: the source tree's assets)\n"
    "  --window WxH        screen size in pixels, also of the headless virtual screen (1280x720)\n"
    "  --screenshot FILE   with --frames N: write a PNG of the last frame (needs a window)\n"
    "  --touch             the mouse plays as a finger: the touch platform\n"
    "  --fps               show frames per second in the title and on standard error\n"
    "  --help              this text\n"
    "\n"
    "Without a display, run with --headless, or set SDL_VIDEODRIVER=offscreen to draw (and take\n"
    "screenshots) with no X server.\n"
    "\n"
    "Exit codes: 0 done, 1 a command failed under --strict or the screenshot could not be "
    "written,\n"
    "2 bad options, no window, or a first scene that cannot be loaded.\n";

constexpr const char* kDefaultScene = "Map_0";

struct Options {
  std::string scene;
  bool headless = false;
  std::string script;
  bool strict = false;
  std::optional<uint64_t> seed;
  double fixedDt = 0;
  std::optional<int64_t> frames;
  std::string dataDir;
  std::string assets;
  int width = 1280, height = 720;
  std::string screenshot;
  bool touch = false;
  bool fps = false;
  bool help = false;
};

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "nightfall: %s\n\n%s", message.c_str(), kUsage);
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) BadOption(arg + " needs a value");
      return argv[++i];
    };
    auto number = [&](const std::string& text, double min, double max) {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || !(v >= min && v <= max))
        BadOption(arg + " takes a number from " + std::to_string(min) + " to " +
                  std::to_string(max) + ", not \"" + text + "\"");
      return v;
    };
    auto flag = [&] {
      if (inlineValue) BadOption(arg + " takes no value");
    };
    if (arg == "--scene")
      o.scene = value();
    else if (arg == "--headless")
      flag(), o.headless = true;
    else if (arg == "--script")
      o.script = value();
    else if (arg == "--strict")
      flag(), o.strict = true;
    else if (arg == "--seed")
      o.seed = static_cast<uint64_t>(number(value(), 0, 1e18));
    else if (arg == "--fixed-dt")
      o.fixedDt = number(value(), 1e-4, 1);
    else if (arg == "--frames")
      o.frames = static_cast<int64_t>(number(value(), 0, 1e12));
    else if (arg == "--data-dir")
      o.dataDir = value();
    else if (arg == "--assets")
      o.assets = value();
    else if (arg == "--window") {
      const std::string v = value();
      int w = 0, h = 0;
      char extra = 0;
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 16384 ||
          h > 16384)
        BadOption("--window takes WIDTHxHEIGHT, for example 1280x720, not \"" + v + "\"");
      o.width = w;
      o.height = h;
    } else if (arg == "--screenshot")
      o.screenshot = value();
    else if (arg == "--touch")
      flag(), o.touch = true;
    else if (arg == "--fps")
      flag(), o.fps = true;
    else if (arg == "--help" || arg == "-h")
      o.help = true;
    else
      BadOption("unknown option \"" + arg + "\"");
  }
  if (o.strict && o.script.empty()) BadOption("--strict goes with --script");
  if (!o.screenshot.empty() && o.headless)
    BadOption("--screenshot needs a window (SDL_VIDEODRIVER=offscreen draws without a display)");
  if (!o.screenshot.empty() && !o.frames && o.script.empty())
    BadOption("--screenshot goes with --frames N");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  nf::ApplicationConfig config;
  if (!options.assets.empty()) config.assetsDir = options.assets;
  if (!std::filesystem::is_directory(config.assetsDir)) {
    std::fprintf(stderr, "nightfall: no game data folder at %s (use --assets DIR)\n",
                 config.assetsDir.c_str());
    return 2;
  }
  config.dataDir = options.dataDir;
  config.seed = options.seed ? *options.seed : std::random_device{}();
  const double frameTime = options.fixedDt > 0 ? options.fixedDt : 1.0 / 60.0;
  config.initialDeltaTime = static_cast<float>(frameTime);
  config.screenWidth = options.width;
  config.screenHeight = options.height;
  config.platform = options.touch ? nf::Platform::Touch : nf::Platform::Desktop;

  // The window outlives the application, whose renderer holds GL objects of the window's context.
  std::unique_ptr<nf::Window> window;
  nf::Application app(config);
  if (!app.projectError().empty()) {
    std::fprintf(stderr, "nightfall: %s\n", app.projectError().c_str());
    return 2;
  }
  nf::RegisterGameTypes(app.types());
  // Console answers own standard output; log lines go to standard error only in plain runs.
  if (options.script.empty()) app.log().SetEcho(stderr);

  nf::Input& input = *app.system<nf::Input>();
  nf::Renderer& renderer = *app.system<nf::Renderer>();
  if (!options.headless) {
    std::string error;
    window = nf::Window::Open("Nightfall Outpost", options.width, options.height, &error);
    if (!window) {
      std::fprintf(stderr,
                   "nightfall: cannot open a window (%s).\nWithout a display, run with "
                   "--headless, or set SDL_VIDEODRIVER=offscreen to draw without one.\n",
                   error.c_str());
      return 2;
    }
    auto backend = nf::GlBackend::Create([&window] { window->Present(); }, &error);
    if (!backend) {
      std::fprintf(stderr, "nightfall: cannot draw in the window: %s\n", error.c_str());
      return 2;
    }
    renderer.SetBackend(std::move(backend));
    const std::string driver = window->driver();
    if (driver != "x11" && driver != "wayland" && !std::getenv("SDL_VIDEODRIVER")) {
      std::fprintf(stderr,
                   "nightfall: no display found; drawing offscreen (%s), so nothing is shown. "
                   "Run with --headless for no drawing at all.\n",
                   driver.c_str());
    }
    input.SetEventSource([&] { window->PumpEvents(app, input); });
    if (auto device = nf::OpenMixerDevice(&error))
      app.system<nf::Audio>()->SetDevice(std::move(device));
    else
      app.log().Warning("no sound: " + error);
  }
  // Scripts, headless runs and --fixed-dt step by a fixed frame; a window runs on the real clock.
  const bool realTime = window && options.script.empty() && options.fixedDt <= 0;
  nf::FixedClock fixedClock(frameTime);
  nf::RealClock realClock;
  nf::Clock& clock = realTime ? static_cast<nf::Clock&>(realClock) : fixedClock;

  const std::string first =
      !options.scene.empty() ? options.scene : (options.script.empty() ? kDefaultScene : "");
  if (!first.empty()) {
    std::string error;
    if (!app.LoadSceneNow(first, &error)) {
      std::fprintf(stderr, "nightfall: cannot load the first scene \"%s\": %s\n", first.c_str(),
                   error.c_str());
      return 2;
    }
  }

  if (!options.script.empty()) {
    nf::Console console(app, clock);
    for (const auto& system : app.systems())
      system->RegisterCommands(console);
    if (options.script == "-") return console.Run(std::cin, std::cout, options.strict);
    std::ifstream in(options.script);
    if (!in) {
      std::fprintf(stderr, "nightfall: cannot read the script %s\n", options.script.c_str());
      return 2;
    }
    return console.Run(in, std::cout, options.strict);
  }

  using Seconds = std::chrono::duration<double>;
  auto fpsStart = std::chrono::steady_clock::now();
  int fpsFrames = 0;
  for (int64_t frame = 0; !app.quitRequested() && (!options.frames || frame < *options.frames);) {
    if (window && window->backgrounded()) {
      // The phone put the game away: nothing runs, no sound plays and no time passes until
      // it is back.
      app.system<nf::Audio>()->Pause(true);
      while (window->backgrounded() && !app.quitRequested()) {
        window->Idle(50);
        window->PumpEvents(app, input);
      }
      app.system<nf::Audio>()->Pause(false);
      realClock.Restart();
      continue;
    }
    app.RunFrame(clock.NextFrame());
    ++frame;
    if (options.fps) {
      ++fpsFrames;
      const auto now = std::chrono::steady_clock::now();
      const double elapsed = Seconds(now - fpsStart).count();
      if (elapsed >= 1) {
        char line[128];
        std::snprintf(line, sizeof line, "%.1f fps, %zu draw calls, %zu instances",
                      fpsFrames / elapsed, renderer.drawCalls(),
                      renderer.lastFrame().instanceCount);
        std::fprintf(stderr, "nightfall: %s\n", line);
        if (window) window->SetTitle(std::string("Nightfall Outpost - ") + line);
        fpsStart = now;
        fpsFrames = 0;
      }
    }
  }
  if (!options.screenshot.empty()) {
    std::string error;
    if (!renderer.Screenshot(options.screenshot, &error)) {
      std::fprintf(stderr, "nightfall: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
