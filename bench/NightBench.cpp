// A night of the first map with hundreds of zombies walking at the survivor, headless, one frame
// (one fixed step) at a time, beside a bare Bullet step of the same capsules from the same
// places in the same run: the ratio says what the game's own work costs on top of the physics.

#include "BareNight.h"
#include "GlWindow.h"
#include "MapNight.h"

#include "enemies/EnemyMovement.h"
#include "enemies/EnemyStats.h"
#include "platform/app/Application.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nf {
namespace {

using bench::Frames;
using bench::kFrame;
constexpr int kWarmFrames = 50;

// The first map's night with `count` zombies from the map's templates on a ring around the
// survivor, who does not die.
struct Night : bench::MapNight {
  explicit Night(int count, ApplicationConfig config = {}) : MapNight({}, std::move(config)) {
    if (!failure.empty()) return;
    SpawnZombies(count);
    Frames(app, kWarmFrames);
  }
  bench::BareCapsules::Setup Bare() { return bench::BareOf(*this); }
};

void BM_NightWithZombies(benchmark::State& state) {
  Night night(static_cast<int>(state.range(0)));
  if (!night.failure.empty()) {
    state.SkipWithError(night.failure.c_str());
    return;
  }
  bench::BareCapsules bare(night.Bare());
  const bench::FrameAndBare cost = bench::TimeAgainstBare(state, night.app, bare, [] {});
  // The game's own work per zombie: the frame beyond the bare step of the same bodies, so that
  // neither the physics nor the rest of the map counts in it.
  state.counters["game_us_per_zombie"] = cost.GameUsPer(night.zombies.size());
  state.counters["frame_ms"] = cost.FrameMs();
  state.counters["zombies"] =
      static_cast<double>(night.app.scene().FindGameObjectsWithTag("Enemy").size());
}

// The night of 300 zombies, each of them hurt (its health bar shown and turned to the camera
// each frame) or all of them whole (no bars): the difference is what the bars cost a frame.
void BM_NightWithHealthBars(benchmark::State& state) {
  const bool hurt = state.range(0) != 0;
  Night night(300);
  if (!night.failure.empty()) {
    state.SkipWithError(night.failure.c_str());
    return;
  }
  for (GameObject* z : night.zombies) {
    auto* stats = z->GetComponent<EnemyStats>();
    stats->health = stats->currentHealth = 100;
    if (hurt) stats->TakeDamage(30);
  }
  Frames(night.app, 10);  // past the hit flashes
  bench::BareCapsules bare(night.Bare());
  const bench::FrameAndBare cost = bench::TimeAgainstBare(state, night.app, bare, [] {});
  state.counters["frame_ms"] = cost.FrameMs();
  state.counters["instances"] =
      static_cast<double>(night.app.system<Renderer>()->lastFrame().instanceCount);
}

BENCHMARK(BM_NightWithHealthBars)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"bars"})
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same night drawn at 1280 x 720 through OpenGL ES with the game's models, shadows on or
// off: in a window under Xvfb when DISPLAY is set (xvfb-run -s "-screen 0 1280x720x24"
// scripts/bench --benchmark_filter=Window), else offscreen. Each iteration is a whole frame,
// the wait for the rasteriser included.
void BM_NightInWindow(benchmark::State& state) {
  auto window = bench::OpenWindow(state);
  if (!window) return;
  {
    Night night(static_cast<int>(state.range(0)), bench::ScreenSized({}));
    if (!night.failure.empty()) {
      state.SkipWithError(night.failure.c_str());
      return;
    }
    Renderer& renderer = *night.app.system<Renderer>();
    if (!bench::DrawIn(*window, renderer, state)) return;
    renderer.SetShadows(state.range(1) ? Renderer::kShadowsOn : Renderer::kShadowsOff);
    for (int i = 0; i < 10; ++i)
      night.app.RunFrame(kFrame);
    for (auto _ : state) {
      night.app.RunFrame(kFrame);
      renderer.backend().Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = static_cast<double>(renderer.drawCalls());
    const DrawList& f = renderer.lastFrame();
    state.counters["instances"] = static_cast<double>(f.instanceCount);
    auto triangles = [](const std::vector<DrawBatch>& batches) {
      double n = 0;
      for (const DrawBatch& b : batches)
        n += static_cast<double>(b.instances.size() * b.mesh->triangles.size() / 3);
      return n;
    };
    state.counters["triangles"] = triangles(f.batches);
    state.counters["shadowTriangles"] = triangles(f.shadowBatches);
    state.SetLabel(window->driver());
    renderer.SetBackend(nullptr);  // its GL objects go before the window's context
  }
}

BENCHMARK(BM_NightInWindow)
    ->ArgsProduct({{300, 1000}, {1, 0}})
    ->ArgNames({"zombies", "shadows"})
    ->Iterations(150)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_NightWithZombies)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf
