// Zombies walking: each an instance of Zombie.glb whose ModelRenderer has built its bones, posed
// by an Animator on the same object playing the model's Walk. One animation step of all of them,
// apart from the rest of the frame (drawing, physics), which other benchmarks measure.

#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/model/Model.h"
#include "platform/model/ModelRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace nf {
namespace {

constexpr double kFrame = 0.02;

struct Walkers {
  explicit Walkers(int count) : app(Config()) {
    RegisterGameTypes(app.types());
    std::string error;
    const std::shared_ptr<const Model> model = app.resources().LoadModel("Models/Zombie", &error);
    if (!model) {
      failure = error;
      return;
    }
    AnimatorController::State walk;
    walk.name = "Walk";
    walk.clip = model->FindAnimation("Walk");
    walk.loop = true;
    if (!walk.clip) {
      failure = "Zombie.glb has no Walk";
      return;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->states.push_back(std::move(walk));
    // Set up switched off, so that the parts are built once the model is known.
    GameObject& zombie = app.scene().CreateGameObject("Zombie");
    zombie.SetActive(false);
    zombie.AddComponent<ModelRenderer>().model = model;
    zombie.AddComponent<Animator>().controller = controller;
    for (int i = 0; i < count; ++i) {
      const Vec3 at(static_cast<float>(i % 40) * 2, 0, static_cast<float>(i / 40) * 2);
      GameObject& z = app.scene().Instantiate(zombie, at, IdentityQuat());
      z.SetActive(true);
      animators.push_back(z.GetComponent<Animator>());
      // Groups of them a little further into their walk than the group before.
      if (i % 50 == 49) app.RunFrame(kFrame);
    }
    app.RunFrame(kFrame);
    for (Animator* a : animators)
      if (a->currentState() != "Walk") failure = "a zombie is not walking";
  }
  static ApplicationConfig Config() {
    ApplicationConfig c;
    c.memorySettings = true;
    c.initialDeltaTime = kFrame;
    return c;
  }

  Engine app;
  std::string failure;
  std::vector<Animator*> animators;
};

void BM_ZombiesWalking(benchmark::State& state) {
  Walkers walkers(static_cast<int>(state.range(0)));
  if (!walkers.failure.empty()) {
    state.SkipWithError(walkers.failure.c_str());
    return;
  }
  for (auto _ : state)
    for (Animator* a : walkers.animators)
      a->Update();
  state.counters["tracks"] = static_cast<double>(
      walkers.app.resources().LoadModel("Models/Zombie")->FindAnimation("Walk")->tracks.size());
}

BENCHMARK(BM_ZombiesWalking)
    ->Arg(1000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nf
