/*
 * Builds a small world for enemy tests out of files the fixture writes itself. SetUp fills a fresh
 * folder with sounds, clips, a controller and prefabs, opens a world on it, loads the scene and
 * keeps the survivor's stats. Tests then place zombies and walls with helpers that share one step:
 * load a template by path and instantiate it. Files name each other by resource path and objects
 * by name, so a renamed file or object must be renamed wherever it is mentioned.
 */
#pragma once
// A night without the game state: the survivor, zombie templates of both kinds (a dog's animation
// controller on a child, a human's on its own object, and one zombie without a body) and a wall
// template on the buildings' layer, all in the test's own asset folder.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/BuildingStats.h"
#include "character/CharacterStats.h"
#include "enemies/EnemyAttack.h"
#include "enemies/EnemyMovement.h"
#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace nf::test {

// SetUp finds this object by its name and uses its CharacterStats without a null check, so both
// must stay. At Zombie's default damage of 5, the health equals two hundred hits.
constexpr const char* kNightScene = R"({ "objects": [
  { "name": "Survivor", "tag": "Character", "components": [
      { "type": "CharacterStats", "startingHealth": 1000 } ] } ] })";

/// A point or direction within `tolerance` of the expected one.
MATCHER_P2(NearVec, expected, tolerance, "") {
  // The bound is inclusive, and a NaN in either vector fails the match because the comparison is
  // then false.
  return glm::distance(arg, expected) <= tolerance;
}

// Zombies walk on layer 8; buildings stand on layer 9.
inline std::string ZombieTemplate(const char* name, const char* kind, bool animatorOnChild) {
  // This text goes into exactly one of two places below. On the root it brings its own leading
  // comma; on the child it stands alone in the list, so the JSON stays valid either way.
  const std::string animator = R"({ "type": "Animator", "controller": "Animations/Zombie" })";
  return std::string(R"({ "name": ")") + name + R"(", "tag": "Enemy", "layer": 8,
    "components": [
      { "type": "Rigidbody", "useGravity": false, "constraints": "FreezeRotation" },
      { "type": "CapsuleCollider", "radius": 0.3, "height": 1.2 },
      { "type": "EnemyMovement", "movementSpeed": 0 },
      { "type": "EnemyAttack", "attackDistance": 1, "buildingLayerMask": [9],
        "attackSound": "@:AudioSource", "enemyType": ")" +
         kind + R"(" },
      { "type": "AudioSource", "clip": "Sounds/Thud" })" +
         (animatorOnChild ? "" : ",\n      " + animator) + R"( ],
    "children": [ { "name": "Model", "components": [ )" +
         (animatorOnChild ? animator : "") + R"( ] } ] })";
}

class ZombieFixture : public ::testing::Test {
 protected:
  // Declared before the world, so the folder exists first and the world is destroyed before this
  // path.
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // Owned by the scene inside `world`; null until SetUp has loaded that scene.
  CharacterStats* survivor = nullptr;

  void SetUp() override {
    WriteFile(assets / "Resources/Sounds/Thud.json", R"({ "length": 0.1, "peak": 0.5, "layers": [
                { "wave": "sine", "frequency": 180, "decay": 0.05, "gain": 1 } ] })");
    WriteFile(assets / "Resources/Sounds/Crash.json", R"({ "length": 0.2, "peak": 0.5, "layers": [
                { "wave": "noise", "decay": 0.1, "gain": 1 } ] })");
    WriteFile(assets / "Resources/Animations/Shamble.json",
              R"({ "length": 1, "loop": true, "tracks": [] })");
    // Thirty seconds without a loop, and the controller has no way out of Attack, so a zombie that
    // has begun its swipe is still in that state when a short test looks.
    WriteFile(assets / "Resources/Animations/Swipe.json",
              R"({ "length": 30, "loop": false, "tracks": [] })");
    WriteFile(assets / "Resources/Animations/Zombie.controller.json",
              R"({ "parameters": { "Attack": "trigger" }, "entry": "Shamble",
                  "states": [ { "name": "Shamble", "clip": "Animations/Shamble" },
                              { "name": "Attack", "clip": "Animations/Swipe" } ],
                  "transitions": [ { "from": "Shamble", "to": "Attack", "trigger": "Attack" } ] })");
    WriteFile(assets / "Resources/Prefabs/Enemies/Human.json",
              ZombieTemplate("Human", "Human", false));
    WriteFile(assets / "Resources/Prefabs/Enemies/Dog.json", ZombieTemplate("Dog", "Dog", true));
    // Its own speed of 2 is added to what Zombie passes: a speed of 1 gives 3.
    WriteFile(assets / "Resources/Prefabs/Enemies/Bodiless.json",
              R"({ "name": "Bodiless", "tag": "Enemy", "components": [
                   { "type": "EnemyMovement", "movementSpeed": 2 },
                   { "type": "EnemyAttack", "attackDistance": 1, "buildingLayerMask": [9] } ] })");
    // Layer 9 is the one the zombies' buildingLayerMask lists; on another layer the mask would not
    // include the wall.
    WriteFile(assets / "Resources/Prefabs/Buildings/Wall.json",
              R"({ "name": "Wall", "tag": "Building", "layer": 9, "components": [
                   { "type": "BoxCollider", "size": [1, 1, 1] },
                   { "type": "BuildingStats", "health": 100, "model": "@Model",
                     "destroyBuildingSound": "@:AudioSource" },
                   { "type": "AudioSource", "clip": "Sounds/Crash" } ],
                 "children": [ { "name": "Model" } ] })");
    WriteFile(assets / "scenes/Night.json", kNightScene);
    world = GameWorld(assets);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
    // survivor.
    ASSERT_TRUE(LoadScene(*world, "Night"));
    survivor = world->scene().Find("Survivor")->GetComponent<CharacterStats>();
  }

  GameObject& Copy(const std::string& path, const Vec3& at, const Quat& rotation) {
    std::string error;
    GameObject* original = world->app.resources().LoadTemplate(path, &error);
    // Throws because ASSERT macros cannot be used in a function that returns a value; GoogleTest
    // reports the exception as a failure with this text.
    if (!original) throw std::runtime_error(path + ": " + error);
    return world->scene().Instantiate(*original, at, rotation);
  }
  // A zombie with the values the wave spawner would give it, before its first frame.
  GameObject& Zombie(const char* kind, const Vec3& at, float speed, float damage = 5,
                     float attackSpeed = 100, const Quat& rotation = IdentityQuat()) {
    GameObject& z = Copy(std::string("Prefabs/Enemies/") + kind, at, rotation);
    // Added, not assigned, so the template's own speed counts: 0 for Human and Dog.
    z.GetComponent<EnemyMovement>()->movementSpeed += speed;
    if (auto* attack = z.GetComponent<EnemyAttack>()) {
      attack->damage = damage;
      attack->attackSpeed = attackSpeed;
    }
    return z;
  }
  BuildingStats& Wall(const Vec3& at) {
    return *Copy("Prefabs/Buildings/Wall", at, IdentityQuat()).GetComponent<BuildingStats>();
  }
  void PlaceSurvivor(const Vec3& at) { survivor->transform().SetPosition(at); }
  float Health() const { return survivor->currentHealth; }
  // The dog's animator sits on its Model child and the human's on the root, so the search must
  // cover both.
  static Animator* AnimOf(GameObject& zombie) { return zombie.GetComponentInChildren<Animator>(); }
  // Needs an AudioSource on the object itself, which Bodiless lacks.
  static bool SoundPlays(GameObject& object) {
    return object.GetComponent<AudioSource>()->isPlaying();
  }
};

}  // namespace nf::test
