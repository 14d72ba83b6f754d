// What the zombies' bodies could cost in Bullet: the bodies of a night of the first map with
// 1,000 zombies, stepped in bare Bullet as they are (upright and lying capsules, 10 solver
// passes, never asleep) and, in the same iteration, with one thing changed: a sphere or a
// cylinder for each capsule, fewer solver passes, or sleep allowed. The ratio says what the
// change would save on the physics alone; whether it plays the same is for the game to show.

#include "BareBullet.h"
#include "BareNight.h"
#include "MapNight.h"

#include "platform/time/CpuClock.h"

#include <benchmark/benchmark.h>

#include <string>

namespace nf {
namespace {

using Setup = bench::BareCapsules::Setup;

struct Variant {
  const char* name;
  Setup::Walker walker;
  int solverIterations;
  bool sleep;
};

constexpr Variant kVariants[] = {
    {"capsule", Setup::Walker::Capsule, 10, false},  // the bodies as they are, against themselves
    {"sphere", Setup::Walker::Sphere, 10, false},
    {"cylinder", Setup::Walker::Cylinder, 10, false},
    {"solver4", Setup::Walker::Capsule, 4, false},
    {"solver1", Setup::Walker::Capsule, 1, false},
    {"sleep", Setup::Walker::Capsule, 10, true},
};

void BM_BodyShapes(benchmark::State& state) {
  const Variant& v = kVariants[state.range(1)];
  bench::MapNight night;
  if (night.failure.empty()) night.SpawnZombies(static_cast<int>(state.range(0)));
  if (!night.failure.empty()) {
    state.SkipWithError(night.failure.c_str());
    return;
  }
  bench::Frames(night.app, 50);
  Setup as = bench::BareOf(night);
  Setup changed = as;
  changed.walker = v.walker;
  changed.solverIterations = v.solverIterations;
  changed.sleep = v.sleep;
  bench::BareCapsules baseline(as), variant(changed);
  double baseSeconds = 0, variantSeconds = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds();
    baseline.Step();
    const double c1 = ThreadCpuSeconds();
    variant.Step();
    const double c2 = ThreadCpuSeconds();
    state.SetIterationTime(c2 - c1);
    baseSeconds += c1 - c0;
    variantSeconds += c2 - c1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["capsule_ms"] = baseSeconds / n * 1e3;
  state.counters["ratio_to_capsule"] = baseSeconds > 0 ? variantSeconds / baseSeconds : 0;
  state.SetLabel(v.name);
}

BENCHMARK(BM_BodyShapes)
    ->ArgsProduct({{1000}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"zombies", "variant"})
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf
