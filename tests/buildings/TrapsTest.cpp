#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/Baricade.h"
#include "buildings/BearTrap.h"
#include "buildings/Blade.h"
#include "buildings/Mine.h"
#include "core/GameLogic.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Physics.h"

namespace nf::test {
namespace {

// The game state (its dawn clears spent mine buildings and zombies), and templates: a building of
// one mine and one of two mines, a bear-trap building whose trap sits off its centre, a blade, a
// barricade, a blast effect, and zombies with one and with two volumes that code moves about.
const std::string kScene = std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic + R"( ] },
)" + kBareGameStateObjects + R"(,
  { "name": "Templates", "active": false, "children": [
      { "name": "MineBuilding", "tag": "Building/Mine", "children": [
          { "name": "Mine", "components": [
              { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
              { "type": "Mine", "enemyLayerMask": [8], "explosionEffect": "@Templates/Blast" } ] } ] },
      { "name": "MinesBuilding", "tag": "Building/Mines", "children": [
          { "name": "West", "transform": { "position": [-1, 0, 0] }, "components": [
              { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
              { "type": "Mine", "enemyLayerMask": [8], "explosionEffect": "@Templates/Blast" } ] },
          { "name": "East", "transform": { "position": [1, 0, 0] }, "components": [
              { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
              { "type": "Mine", "enemyLayerMask": [8], "explosionEffect": "@Templates/Blast" } ] } ] },
      { "name": "BearTrapBuilding", "tag": "Building", "children": [
          { "name": "Trap", "transform": { "position": [0.5, 0, 0] }, "components": [
              { "type": "SphereCollider", "isTrigger": true, "radius": 0.4 },
              { "type": "Animator", "controller": "Animations/Trap" },
              { "type": "BearTrap", "anim": "@Templates/BearTrapBuilding/Trap:Animator" } ] } ] },
      { "name": "Blade", "tag": "Building", "components": [
          { "type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1] }, { "type": "Blade" } ] },
      { "name": "Baricade", "tag": "Building", "components": [
          { "type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1] }, { "type": "Baricade" } ] },
      { "name": "Blast", "tag": "Blast" },
      { "name": "Zombie", "tag": "Enemy", "layer": 8, "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.3 },
          { "type": "EnemyMovement", "movementSpeed": 3 },
          { "type": "EnemyStats", "health": 100 } ] },
      { "name": "TwoVolumes", "tag": "Enemy", "layer": 8, "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.3 },
          { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
          { "type": "EnemyMovement", "movementSpeed": 3 },
          { "type": "EnemyStats", "health": 100 } ] } ] } ] })";

// What a zombie looked like as it was removed: its speed, and what it carried.
struct LastLook {
  float speed = -1;
  std::vector<std::string> carried;
};
LastLook& Seen() {
  static LastLook seen;
  return seen;
}

// Put on a zombie, notes its last look as it is removed.
class Witness : public Behaviour {
 public:
  void OnDestroy() override {
    Seen().speed = GetComponent<EnemyMovement>()->movementSpeed;
    Seen().carried.clear();
    for (const Transform* child : transform().children())
      Seen().carried.push_back(child->gameObject().name());
  }
  static void Describe(TypeBuilder<Witness>&) {}
};

class TrapsTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameLogic* logic = nullptr;

  void SetUp() override {
    WriteBareGameStateAssets(assets);
    WriteFile(assets / "Resources/Animations/Still.json",
              R"({ "length": 1, "loop": true, "tracks": [] })");
    WriteFile(assets / "Resources/Animations/Trap.controller.json",
              R"({ "parameters": { "TriggerTrap": "trigger" }, "entry": "Open",
                  "states": [ { "name": "Open", "clip": "Animations/Still" },
                              { "name": "Shut", "clip": "Animations/Still" } ],
                  "transitions": [ { "from": "Open", "to": "Shut", "trigger": "TriggerTrap" } ] })");
    WriteFile(assets / "scenes/Yard.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Yard"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    Run(1.6);  // past the first day's coming
    logic->statusMode = StatusMode::Play;
  }
  void Run(double seconds) { world->Seconds(seconds); }
  GameObject& Make(const std::string& what, const Vec3& at) {
    GameObject& o = world->scene().Instantiate(*world->scene().Find("Templates/" + what), at,
                                               IdentityQuat());
    world->Frames(1);
    return o;
  }
  EnemyStats& Zombie(const Vec3& at, const std::string& kind = "Zombie") {
    return *Make(kind, at).GetComponent<EnemyStats>();
  }
  // Moves a zombie by code and lets a frame tell the volumes of it.
  void Walk(EnemyStats& zombie, const Vec3& to) {
    zombie.transform().SetPosition(to);
    world->Frames(1);
  }
  // Brings the day on and runs to its first frame, when the map has been cleared.
  void Dawn() {
    logic->StartDay();
    while (logic->statusMode != StatusMode::Build)
      world->Frames(1);
    world->Frames(1);
  }
};

TEST_F(TrapsTest, AMineHurtsEveryZombieInItsRadiusByDistanceAndOnlyTheOneMineGoes) {
  GameObject& building = Make("MinesBuilding", {0, 0, 0});
  const Ref<GameObject> west = &building.transform().GetChild(0)->gameObject();
  const Ref<GameObject> east = &building.transform().GetChild(1)->gameObject();
  EnemyStats& walker = Zombie({-1, 0, -6});
  EnemyStats& near = Zombie({-1, 0, 2});
  EnemyStats& edge = Zombie({-3.9f, 0, 0});  // its volume reaches into the radius of 3
  EnemyStats& far = Zombie({-1, 0, 5});
  EnemyStats& dead = Zombie({0, 0, -2});
  dead.isDead = true;
  dead.currentHealth = 30;

  GameObject& post = world->scene().CreateGameObject("Post");
  post.AddComponent<Rigidbody>().isKinematic = true;
  post.AddComponent<SphereCollider>().radius = 0.3f;
  post.transform().SetPosition({-1, 0, 0});
  world->Frames(1);
  EXPECT_TRUE(west);  // a volume that is no zombie sets nothing off
  post.transform().SetPosition({0, 0, 10});

  Walk(walker, {-1.5f, 0, -0.6f});
  const Vec3 mine(-1, 0, 0);
  struct Expect {
    EnemyStats* zombie;
    float health;
  } expected[] = {
      {&walker, 100 - (20 - 4 * glm::distance(Vec3(-1.5f, 0, -0.6f), mine))},
      {&near, 100 - (20 - 4 * 2.0f)},
      {&edge, 100 - (20 - 4 * 2.9f)},
      {&far, 100},
      {&dead, 30},
  };
  for (const Expect& e : expected)
    EXPECT_NEAR(e.zombie->currentHealth, e.health, 1e-4f) << e.zombie->gameObject().name();
  EXPECT_FALSE(west);
  ASSERT_TRUE(east);  // the other mine is still armed, and the building holds it
  EXPECT_EQ(building.transform().childCount(), 1);
  const auto blasts = world->scene().FindGameObjectsWithTag("Blast");
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->transform().position(), mine);

  Walk(walker, {-1, 0, -6});  // a spent mine sets nothing off again
  Walk(walker, {-1.5f, 0, -0.6f});
  EXPECT_EQ(world->scene().FindGameObjectsWithTag("Blast").size(), 1u);
}

TEST_F(TrapsTest, ZombiesReachingAMineTogetherSetItOffOnce) {
  Make("MineBuilding", {0, 0, 0});
  EnemyStats& a = Zombie({0, 0, 6});
  EnemyStats& b = Zombie({0, 0, -6});
  a.transform().SetPosition({0, 0, 0.6f});
  b.transform().SetPosition({0, 0, -0.6f});
  world->Frames(1);
  EXPECT_EQ(world->scene().FindGameObjectsWithTag("Blast").size(), 1u);
  EXPECT_NEAR(a.currentHealth, 100 - (20 - 4 * 0.6f), 1e-4f);
  EXPECT_NEAR(b.currentHealth, 100 - (20 - 4 * 0.6f), 1e-4f);
}

TEST_F(TrapsTest, TheDawnRemovesMineBuildingsOnceTheirMinesHaveAllGone) {
  GameObject& single = Make("MineBuilding", {0, 0, 0});
  GameObject& pair = Make("MinesBuilding", {20, 0, 0});
  const Ref<GameObject> one = &single;
  const Ref<GameObject> two = &pair;
  EnemyStats& a = Zombie({0, 0, 6});
  EnemyStats& b = Zombie({19, 0, 6});
  Walk(a, {0, 0, 0.5f});
  Walk(b, {19, 0, 0.5f});
  EXPECT_TRUE(one);  // emptied, but still there until the day
  EXPECT_EQ(single.transform().childCount(), 0);
  Dawn();
  EXPECT_FALSE(one);
  ASSERT_TRUE(two);  // one mine left in it
  EXPECT_EQ(pair.transform().childCount(), 1);

  logic->statusMode = StatusMode::Play;
  EnemyStats& c = Zombie({21, 0, 6});
  Walk(c, {21, 0, 0.5f});
  EXPECT_EQ(pair.transform().childCount(), 0);
  Dawn();
  EXPECT_FALSE(two);
}

TEST_F(TrapsTest, ABearTrapCatchesOneZombieAndGoesWithItHoweverItEnds) {
  enum class End { Shot, Bite, Dawn };
  for (End end : {End::Shot, End::Bite, End::Dawn}) {
    SCOPED_TRACE(static_cast<int>(end));
    SetUp();
    Seen() = {};
    GameObject& building = Make("BearTrapBuilding", {2, 0, 1});
    BearTrap& trap = *building.transform().GetChild(0)->gameObject().GetComponent<BearTrap>();
    const Ref<GameObject> gone = &building;
    EnemyStats& zombie = Zombie({2.5f, 0, 6});
    zombie.gameObject().AddComponent<Witness>();
    if (end == End::Bite) zombie.currentHealth = 10;
    const Ref<GameObject> caught = &zombie.gameObject();
    Walk(zombie, {2.5f, 0, 1.3f});
    if (end == End::Bite) {
      // Killed by the bite: the trap goes at once, as the zombie does; its body lies a moment,
      // still stopped, with nothing but the health bar the bite's wound gave it.
      EXPECT_TRUE(zombie.isDead);
      EXPECT_FALSE(gone);
      Run(1.8);
      EXPECT_FALSE(caught);
      EXPECT_EQ(Seen().speed, 0);
      EXPECT_THAT(Seen().carried, testing::ElementsAre("HealthBar"));
      continue;
    }
    EXPECT_FLOAT_EQ(zombie.currentHealth, 85);
    EXPECT_EQ(zombie.GetComponent<EnemyMovement>()->movementSpeed, 0);
    EXPECT_FALSE(trap.GetComponent<Collider>()->enabled());
    EXPECT_EQ(building.transform().parent(), &zombie.transform());
    EXPECT_EQ(building.transform().position(), Vec3(2, 0, 1));
    world->Frames(1);
    EXPECT_EQ(trap.anim->currentState(), "Shut");

    // Shut, it catches nobody else, even where it now lies.
    EnemyStats& other = Zombie({2.5f, 0, 6});
    Walk(other, {2.5f, 0, 1.3f});
    EXPECT_FLOAT_EQ(other.currentHealth, 100);
    EXPECT_EQ(other.GetComponent<EnemyMovement>()->movementSpeed, 3);
    Walk(other, {2.5f, 0, 6});

    if (end == End::Shot)
      zombie.TakeDamage(1000);
    else
      Dawn();
    world->Frames(1);
    EXPECT_FALSE(gone);
    // A shot zombie's body lies a moment before it goes; the dawn sweeps a living one at once.
    if (end == End::Shot) Run(1.8);
    EXPECT_FALSE(caught);
  }
}

TEST_F(TrapsTest, ABladeCutsEachVolumeOnEveryEntryAndSlowsOnlyAStunnedZombie) {
  struct Case {
    bool stunned;
    float slowSpeed;
    const char* kind;
    float health;  // after two crossings
    float speed;   // from 3, never below a third of it
  } cases[] = {
      {false, 1, "Zombie", 80, 3},
      {true, 0.5f, "Zombie", 80, 2},
      {true, 1, "TwoVolumes", 60, 1},
      {true, 5, "Zombie", 80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.stunned ? " stunned " : " ") +
                 std::to_string(c.slowSpeed));
    SetUp();
    Make("Blade", {0, 0, 0}).GetComponent<Blade>()->slowSpeed = c.slowSpeed;
    EnemyStats& zombie = Zombie({0, 0, 6}, c.kind);
    EnemyMovement& walk = *zombie.GetComponent<EnemyMovement>();
    if (c.stunned) walk.Stun();
    Walk(zombie, {0, 0, 0});
    world->Frames(10);  // standing inside is one cut only
    Walk(zombie, {0, 0, 6});
    Walk(zombie, {0, 0, 0.2f});
    EXPECT_FLOAT_EQ(zombie.currentHealth, c.health);
    EXPECT_FLOAT_EQ(walk.movementSpeed, c.speed);
  }
}

TEST_F(TrapsTest, ABaricadeHurtsEachVolumeOnEveryEntryAndNothingElse) {
  Make("Baricade", {0, 0, 0});
  GameObject& post = world->scene().CreateGameObject("Post");
  post.AddComponent<Rigidbody>().isKinematic = true;
  post.AddComponent<SphereCollider>().radius = 0.3f;
  world->Frames(1);  // a volume that is no zombie is passed over
  EnemyStats& one = Zombie({-4, 0, 6});
  EnemyStats& two = Zombie({4, 0, 6}, "TwoVolumes");
  Walk(one, {0, 0, 0.4f});
  Walk(two, {0, 0, -0.4f});
  world->Frames(10);
  EXPECT_FLOAT_EQ(one.currentHealth, 90);
  EXPECT_FLOAT_EQ(two.currentHealth, 80);
  Walk(two, {4, 0, 6});
  Walk(two, {0, 0, -0.4f});
  EXPECT_FLOAT_EQ(two.currentHealth, 60);
  EXPECT_FLOAT_EQ(one.currentHealth, 90);
}

}  // namespace
}  // namespace nf::test
