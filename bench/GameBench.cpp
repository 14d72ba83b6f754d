// The frame cost of the first map against the number of zombies on it (headless: the null
// renderer still collects every batch), so later work on the zombies can be weighed.

#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/engine/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

namespace nf {
namespace {

void BM_MapFrameWithZombies(benchmark::State& state) {
  ApplicationConfig config;
  config.memorySettings = true;
  Engine app(config);
  RegisterGameTypes(app.types());
  std::string error;
  if (!app.LoadSceneNow("Map_0", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Past the first day's transition, whose clearing would take the zombies away.
  for (int i = 0; i < 100; ++i)
    app.RunFrame(1.0 / 60);
  GameObject* human = app.resources().LoadTemplate("Prefabs/Enemies/Human");
  GameObject* dog = app.resources().LoadTemplate("Prefabs/Enemies/Dog");
  Random random;
  for (int i = 0; i < state.range(0); ++i) {
    const Vec3 at(random.Range(-25.0f, 25.0f), 0, random.Range(-25.0f, 25.0f));
    app.scene().Instantiate(i % 3 ? *human : *dog, at, IdentityQuat());
  }
  app.RunFrame(1.0 / 60);
  for (auto _ : state)
    app.RunFrame(1.0 / 60);
  state.counters["objects"] = static_cast<double>(app.scene().objectCount());
}

BENCHMARK(BM_MapFrameWithZombies)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nf
