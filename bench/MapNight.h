#pragma once
// The first map headless at the start of its first night, its own wave left out and the
// survivor unable to die, ready for a benchmark to add zombies or pickups around the survivor.
// One fixed frame time throughout, so every run takes the same steps.

#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "enemies/WaveSpawner.h"
#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/engine/Engine.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nf::bench {

inline constexpr double kFrame = 0.02;

inline void Frames(Application& app, int n) {
  for (int i = 0; i < n; ++i)
    app.RunFrame(kFrame);
}

struct MapNight {
  /// Settings in memory when `dataDir` is empty, else stored in that folder; the game's screen
  /// is `config`'s (a window's size for a drawing benchmark).
  explicit MapNight(const std::filesystem::path& dataDir = {}, ApplicationConfig config = {})
      : app(Config(dataDir, std::move(config))) {
    RegisterGameTypes(app.types());
    std::string error;
    if (!app.LoadSceneNow("Map_0", &error)) {
      failure = error;
      return;
    }
    Frames(app, 80);  // the first day has begun
    GameObject* core = app.scene().FindWithTag("GameLogic");
    GameObject* survivor = app.scene().FindWithTag("Character");
    if (!core || !survivor) {
      failure = "Map_0 has no GameLogic or no Character";
      return;
    }
    logic = core->GetComponent<GameLogic>();
    core->GetComponent<WaveSpawner>()->startSpawnSize = 0;
    core->GetComponent<WaveSpawner>()->multiplierSPawnSize = 0;
    survivor->GetComponent<CharacterStats>()->startingHealth = 1e30f;
    logic->StartNight();
    Frames(app, 160);  // past the countdown
    target = survivor->transform().position();
  }
  static ApplicationConfig Config(const std::filesystem::path& dataDir, ApplicationConfig c) {
    c.memorySettings = dataDir.empty();
    c.dataDir = dataDir;
    c.initialDeltaTime = static_cast<float>(kFrame);
    return c;
  }

  /// `count` copies of the template at `path` on a ring from `nearest` to `farthest` metres
  /// around the survivor, on the ground, in an order fixed by `seed`.
  std::vector<GameObject*> Scatter(const std::string& path, int count, float nearest,
                                   float farthest, uint64_t seed) {
    std::vector<GameObject*> made;
    const GameObject* prototype = app.resources().LoadTemplate(path);
    if (!prototype) {
      failure = "the template " + path + " does not load";
      return made;
    }
    Random random;
    random.SetSeed(seed);
    for (int i = 0; i < count; ++i) {
      const float angle = random.Range(0.0f, 6.2831853f);
      const float distance = random.Range(nearest, farthest);
      const Vec3 at = target + Vec3(std::cos(angle) * distance, 0, std::sin(angle) * distance);
      made.push_back(&app.scene().Instantiate(*prototype, {at.x, 0, at.z}, IdentityQuat()));
    }
    return made;
  }

  /// `count` zombies from the map's templates (two humans to a dog) 12 to 26 metres out.
  void SpawnZombies(int count) {
    const GameObject* human = app.resources().LoadTemplate("Prefabs/Enemies/Human");
    const GameObject* dog = app.resources().LoadTemplate("Prefabs/Enemies/Dog");
    if (!human || !dog) {
      failure = "the zombie templates do not load";
      return;
    }
    Random random;
    random.SetSeed(3);
    for (int i = 0; i < count; ++i) {
      const float angle = random.Range(0.0f, 6.2831853f);
      const float distance = random.Range(12.0f, 26.0f);
      const Vec3 at = target + Vec3(std::cos(angle) * distance, 0, std::sin(angle) * distance);
      GameObject& z = app.scene().Instantiate(i % 3 == 2 ? *dog : *human, at, IdentityQuat());
      zombies.push_back(&z);
    }
  }

  Engine app;
  std::string failure;
  Ref<GameLogic> logic;
  Vec3 target{0, 0, 0};
  std::vector<GameObject*> zombies;
};

}  // namespace nf::bench
