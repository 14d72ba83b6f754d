// The frame cost of the first map at night against the number of zombies walking on it
// (headless: the null renderer still collects every batch), so later work on the zombies can be
// weighed. Each figure is this thread's processor time; the zombies are counted after the run,
// so a crowd that is not there cannot pass for a cheap one.

#include "MapNight.h"

#include "core/Vocabulary.h"
#include "platform/scene/Scene.h"
#include "platform/time/CpuClock.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace nf {
namespace {

void BM_MapFrameWithZombies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::MapNight night;
  if (night.failure.empty()) night.SpawnZombies(count);
  if (!night.failure.empty()) {
    state.SkipWithError(night.failure.c_str());
    return;
  }
  bench::Frames(night.app, 10);
  double wall = 0;
  for (auto _ : state) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    night.app.RunFrame(bench::kFrame);
    state.SetIterationTime(ThreadCpuSeconds() - c0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  const size_t walking = night.app.scene().FindGameObjectsWithTag(vocab::kTagEnemy).size();
  if (walking != static_cast<size_t>(count)) {
    state.SkipWithError(
        ("the map holds " + std::to_string(walking) + " zombies, not " + std::to_string(count))
            .c_str());
    return;
  }
  state.counters["wall_us"] = wall / static_cast<double>(state.iterations()) * 1e6;
  state.counters["zombies"] = static_cast<double>(walking);
  state.counters["objects"] = static_cast<double>(night.app.scene().objectCount());
}

BENCHMARK(BM_MapFrameWithZombies)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nf
