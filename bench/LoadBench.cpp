// How long the player waits: from starting the program to the main menu's first frame, and for
// each map from asking for its scene to its first frame on the screen, both drawn at 1280 x 720
// through OpenGL ES (in the X server of DISPLAY when there is one, else offscreen).

#include "GlWindow.h"

#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/render/Render.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace nf {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration starts the game afresh, as a player does: the program itself, on a new settings
// folder, until the menu's first frame. The program reports the time from its own start to that
// frame; `wall` is the whole run as seen from outside, the process's start and end included.
void BM_StartToMenu(benchmark::State& state) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "nightfall-bench-start";
  const std::string display = std::getenv("DISPLAY") ? "" : "SDL_VIDEODRIVER=offscreen ";
  const std::string command = display + NIGHTFALL_BINARY + std::string(" --until-scene MainMenu") +
                              " --data-dir '" + data.string() + "' 2>&1";
  double wall = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    const Clock::time_point start = Clock::now();
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
      state.SkipWithError("the program does not start");
      return;
    }
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out))
      text += buffer;
    const int status = pclose(out);
    wall += SecondsSince(start);
    double seconds = 0;
    const size_t at = text.find("first drawn after ");
    if (status != 0 || at == std::string::npos ||
        std::sscanf(text.c_str() + at, "first drawn after %lf", &seconds) != 1) {
      state.SkipWithError(("the menu was not reached: " + text).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(data);
  state.counters["wall_ms"] = wall * 1000 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StartToMenu)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A map's scene from the request to its first frame drawn and finished, in a program whose
// stores hold nothing of it yet (each iteration a new application; the files are in the
// system's cache after the first).
void BM_MapLoadInWindow(benchmark::State& state) {
  auto window = bench::OpenWindow(state);
  if (!window) return;
  const std::string scene = "Map_" + std::to_string(state.range(0));
  double loading = 0;  // of which the scene's load, before its first frame
  for (auto _ : state) {
    ApplicationConfig config = bench::ScreenSized({});
    config.memorySettings = true;
    Engine app(config);
    RegisterGameTypes(app.types());
    Renderer& renderer = *app.system<Renderer>();
    if (!bench::DrawIn(*window, renderer, state)) return;
    const Clock::time_point start = Clock::now();
    std::string error;
    if (!app.LoadSceneNow(scene, &error)) {
      state.SkipWithError(error.c_str());
      renderer.SetBackend(nullptr);
      return;
    }
    const double loaded = SecondsSince(start);
    app.RunFrame(1.0 / 60);
    renderer.backend().Finish();
    state.SetIterationTime(SecondsSince(start));
    loading += loaded;
    state.counters["objects"] = static_cast<double>(app.scene().objectCount());
    renderer.SetBackend(nullptr);  // its GL objects go before the window's context
  }
  state.counters["load_ms"] = loading * 1000 / static_cast<double>(state.iterations());
  state.SetLabel(window->driver());
}

BENCHMARK(BM_MapLoadInWindow)
    ->Apply([](benchmark::internal::Benchmark* b) {
      // Every map scene of the assets, by its number.
      const auto maps =
          NumberedSceneNames(std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "scenes", "Map_");
      for (const std::string& map : maps)
        b->Arg(std::stoi(map.substr(4)));
    })
    ->ArgName("map")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same request as the player makes it: the program has opened on the loading scene, which
// read the menu and the first map ahead while its title and fade showed, and the menu has
// shown for half a second; then the map's scene from the request to its first frame drawn and
// finished. Each iteration a new application (the loading scene's reading ahead included).
void BM_MapLoadAfterStart(benchmark::State& state) {
  auto window = bench::OpenWindow(state);
  if (!window) return;
  const std::string scene = "Map_" + std::to_string(state.range(0));
  for (auto _ : state) {
    ApplicationConfig config;
    config.memorySettings = true;
    Engine app(config);
    RegisterGameTypes(app.types());
    Renderer& renderer = *app.system<Renderer>();
    if (!bench::DrawIn(*window, renderer, state)) return;
    std::string error;
    if (!app.LoadSceneNow("Loading", &error)) {
      state.SkipWithError(error.c_str());
      renderer.SetBackend(nullptr);
      return;
    }
    for (int frame = 0; frame < 600 && app.scene().name() != "MainMenu"; ++frame)
      app.RunFrame(1.0 / 60);
    app.RunFrame(1.0 / 60);
    renderer.backend().Finish();
    const Clock::time_point start = Clock::now();
    if (!app.LoadSceneNow(scene, &error)) {
      state.SkipWithError(error.c_str());
      renderer.SetBackend(nullptr);
      return;
    }
    app.RunFrame(1.0 / 60);
    renderer.backend().Finish();
    state.SetIterationTime(SecondsSince(start));
    renderer.SetBackend(nullptr);  // its GL objects go before the window's context
  }
  state.SetLabel(window->driver());
}

BENCHMARK(BM_MapLoadAfterStart)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("map")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf
