#include "../core/GameFixture.h"
#include "../platform/CountingAudio.h"
#include "../platform/TestSupport.h"

#include "buildings/Turret.h"
#include "buildings/TurretBulletStats.h"
#include "core/GameLogic.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nf::test {

// One frame of the fixture's world, in seconds of game time.
constexpr float kDt = static_cast<float>(World::kFrame);

namespace {

// The game state, and templates: a turret of range 5 with its shot's sound, whose head stands a
// unit above its base with the muzzle in front of it, its homing bullet (a small trigger on a body
// that code moves, tagged "Bullet"), the spark the bullet leaves on a hit (tagged so it can be
// counted), a zombie on a body that code moves and a crate that bullets pass through.
const std::string kScene = std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic + R"( ] },
)" + kBareGameStateObjects +
                           R"(,
  { "name": "Templates", "active": false, "children": [
      { "name": "Turret", "tag": "Building", "components": [
          { "type": "Turret", "damage": 10, "fireRate": 0.05, "magazineSize": 3,
            "reloadTime": 0.09, "bulletSpeed": 0, "range": 5, "rotateSpeed": 25,
            "color": [1, 0.5, 0, 1], "bulletTemplate": "@Templates/TurretBullet",
            "shotPos": "@Templates/Turret/Head/Muzzle", "partToRotate": "@Templates/Turret/Head",
            "shootingSound": "@Templates/Turret:AudioSource", "muzzleFlash": "@Templates/Flash" },
          { "type": "AudioSource", "clip": "Sounds/Shot" } ],
        "children": [
          { "name": "Head", "transform": { "position": [0, 1, 0] }, "children": [
              { "name": "Muzzle", "transform": { "position": [0, 0, 0.5] } } ] } ] },
      { "name": "TurretBullet", "tag": "Bullet", "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.1 },
          { "type": "MeshRenderer", "mesh": "Sphere" },
          { "type": "TurretBulletStats", "hitEffect": "@Templates/Spark" } ] },
      { "name": "Spark", "tag": "Spark" },
      { "name": "Flash", "tag": "Flash" },
      { "name": "Zombie", "tag": "Enemy", "layer": 8, "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.3 },
          { "type": "EnemyStats", "health": 100 } ] },
      { "name": "Crate", "tag": "Building", "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "BoxCollider", "size": [2, 2, 0.5] } ] } ] } ] })";

class TurretTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameLogic* logic = nullptr;
  CountingDevice* sounds = nullptr;

  void SetUp() override {
    WriteBareGameStateAssets(assets);
    WriteFile(
        assets / "Resources/Sounds/Shot.json",
        R"({ "length": 0.1, "peak": 0.5, "layers": [ { "wave": "noise", "decay": 0.05, "gain": 1 } ] })");
    WriteFile(assets / "scenes/Yard.json", kScene);
    world = GameWorld(assets);
    auto device = std::make_unique<CountingDevice>();
    sounds = device.get();
    world->app.system<Audio>()->SetDevice(std::move(device));
    ASSERT_TRUE(LoadScene(*world, "Yard"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    world->Seconds(1.6);  // past the first day's coming
    logic->statusMode = StatusMode::Play;
  }
  GameObject& Make(const std::string& what, const Vec3& at) {
    return world->scene().Instantiate(*world->scene().Find("Templates/" + what), at,
                                      IdentityQuat());
  }
  // A zombie that has had its first frame, so its health is counted from `health`.
  EnemyStats& Zombie(const Vec3& at, float health = 1000) {
    EnemyStats& z = *Make("Zombie", at).GetComponent<EnemyStats>();
    z.health = health;
    world->Frames(1);
    return z;
  }
  // A turret at the origin, not yet through its first frame.
  Turret& PlaceTurret() { return *Make("Turret", {0, 0, 0}).GetComponent<Turret>(); }
  TurretBulletStats& Bullet(const Vec3& at, Transform& target, float speed, float damage) {
    TurretBulletStats& b = *Make("TurretBullet", at).GetComponent<TurretBulletStats>();
    b.SetParameters(damage, speed, &target);
    return b;
  }
  size_t Tagged(const char* tag) { return world->scene().FindGameObjectsWithTag(tag).size(); }
  static float Heading(const Transform& t) { return t.eulerAngles().y; }
};

TEST_F(TurretTest, TheNearestZombieWithinRangeIsTakenAndOfEquallyNearOnesTheFirstFound) {
  constexpr int kNone = -1, kFirstFound = -2;
  struct Case {
    const char* what;
    std::vector<Vec3> zombies;  // made in this order
    int taken;                  // index of the target after the search
  } cases[] = {
      {"exactly at the range", {{5, 0, 0}}, 0},
      {"just beyond the range", {{0, 0, 5.01f}}, kNone},
      {"the nearer of two", {{0, 0, 4}, {-3, 0, 0}}, 1},
      {"the nearer of two, made the other way round", {{-3, 0, 0}, {0, 0, 4}}, 0},
      {"a tie", {{-3, 0, 0}, {0, 0, 3}}, kFirstFound},
      {"the same tie made the other way round", {{0, 0, 3}, {-3, 0, 0}}, kFirstFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<EnemyStats*> zombies;
    for (const Vec3& at : c.zombies)
      zombies.push_back(&Zombie(at));
    Turret& turret = PlaceTurret();
    world->Frames(1);
    if (c.taken == kNone) {
      EXPECT_FALSE(turret.target);
      continue;
    }
    const Transform* expected = &zombies[std::max(c.taken, 0)]->transform();
    if (c.taken == kFirstFound)
      expected = &world->scene().FindGameObjectsWithTag("Enemy").front()->transform();
    EXPECT_EQ(turret.target.get(), expected);
  }
}

TEST_F(TurretTest, AZombieOutOfRangeIsSoughtEveryFrameAndATargetIsKeptWhereverItWalks) {
  EnemyStats& walker = Zombie({0, 0, 8});
  Turret& turret = PlaceTurret();
  world->Frames(3);
  EXPECT_FALSE(turret.target);
  EXPECT_EQ(Tagged("Bullet"), 0u);
  walker.transform().SetPosition({0, 0, 4.5f});
  world->Frames(1);
  ASSERT_EQ(turret.target.get(), &walker.transform());

  // Neither a nearer zombie nor the walk out of range changes the target.
  Zombie({1, 0, 0});
  walker.transform().SetPosition({0, 0, 40});
  const size_t before = Tagged("Bullet");
  world->Frames(20);
  EXPECT_EQ(turret.target.get(), &walker.transform());
  EXPECT_GT(Tagged("Bullet"), before);
  for (GameObject* bullet : world->scene().FindGameObjectsWithTag("Bullet"))
    EXPECT_EQ(bullet->GetComponent<TurretBulletStats>()->target.get(), &walker.transform());
}

TEST_F(TurretTest, AKilledTargetsBodyIsLetGoOfAndTheNextZombieTakenAtOnce) {
  EnemyStats& near = Zombie({0, 0, 2}, 10);
  EnemyStats& far = Zombie({0, 0, 4});
  Turret& turret = PlaceTurret();
  world->Frames(1);
  ASSERT_EQ(turret.target.get(), &near.transform());
  near.TakeDamage(1000);
  const Ref<GameObject> body = &near.gameObject();
  world->Frames(1);
  EXPECT_TRUE(body);  // still lying there
  EXPECT_EQ(turret.target.get(), &far.transform());
}

TEST_F(TurretTest, ThreeShotsAFireCountdownApartThenAReloadThenAFullMagazine) {
  // Frame time 0.02: a countdown from 0.05 takes 4 frames to reach 0 or less, and the shot
  // comes on the frame after, so shots are 4 frames apart. The reload from 0.09 takes 5 frames
  // and refills on the 6th; the next shot then waits out the 0.05 left from the last one.
  Zombie({0, 0, 4});
  Turret& turret = PlaceTurret();
  world->Frames(1);  // the search
  ASSERT_TRUE(turret.target);
  std::vector<int> shots;
  int refilledAt = -1;
  size_t made = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    const int before = turret.magazineCurrentSize;
    world->Frames(1);
    if (Tagged("Bullet") > made) shots.push_back(frame);
    made = Tagged("Bullet");
    if (before == 0 && turret.magazineCurrentSize == 3) {
      refilledAt = frame;
      EXPECT_FLOAT_EQ(turret.reloadCountDown, 0.09f);  // set back for the next reload
    }
  }
  EXPECT_EQ(shots, (std::vector<int>{1, 5, 9, 19, 23, 27}));
  EXPECT_EQ(refilledAt, 15);
  EXPECT_EQ(turret.magazineCurrentSize, 0);
  EXPECT_EQ(sounds->plays, 6);  // one sound a shot
}

TEST_F(TurretTest, EachShotIsABulletAtTheMuzzleUnturnedCarryingTheTurretsValuesAndColour) {
  EnemyStats& zombie = Zombie({3, 0, 3});
  Turret& turret = PlaceTurret();
  turret.damage = 7;
  turret.bulletSpeed = 0.5f;
  world->Frames(2);
  const auto bullets = world->scene().FindGameObjectsWithTag("Bullet");
  ASSERT_EQ(bullets.size(), 1u);
  const TurretBulletStats& stats = *bullets[0]->GetComponent<TurretBulletStats>();
  EXPECT_FLOAT_EQ(stats.damage, 7);
  EXPECT_FLOAT_EQ(stats.speed, 0.5f);
  EXPECT_EQ(stats.target.get(), &zombie.transform());
  const MeshRenderer& look = *bullets[0]->GetComponent<MeshRenderer>();
  EXPECT_EQ(look.color, Color::White());  // the renderer's own tint is left alone
  EXPECT_EQ(const_cast<MeshRenderer&>(look).material().color, (Color{1, 0.5f, 0, 1}));
  const Quat none = bullets[0]->transform().rotation();
  EXPECT_NEAR(std::abs(none.w), 1, 1e-6f);
  // Made at the muzzle while the head had not turned yet, then one frame of flight.
  const Vec3 muzzle{0, 1, 0.5f};
  const Vec3 flown = bullets[0]->transform().position() - muzzle;
  EXPECT_LE(glm::length(flown), 0.5f * kDt + 1e-5f);
  // The shot flashes at the muzzle, and the flash turns with the head that carries it.
  const auto flashes = world->scene().FindGameObjectsWithTag("Flash");
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->transform().parent(), turret.shotPos.get());
  const Vec3 now = turret.shotPos->position();
  EXPECT_GT(glm::distance(now, muzzle), 0.1f);
  EXPECT_NEAR(glm::distance(flashes[0]->transform().position(), now), 0, 1e-5f);
}

TEST_F(TurretTest, TheHeadTurnsAboutTheVerticalOnlyTowardTheTargetSeenFromTheTurretsBase) {
  constexpr float kUnchecked = -1;
  struct Case {
    const char* what;
    Vec3 head;           // where the head stands on the turret
    Vec3 zombie;         // with the turret's base at the origin
    float firstHeading;  // after the first turning frame: a factor of 0.02 x 25 = 0.5
  } cases[] = {
      // Halfway from straight ahead to 45 degrees.
      {"level with the base", {0, 1, 0}, {3, 0, 3}, 22.5f},
      // Seen from the head the zombie would lie at 72 degrees: the base's view counts.
      {"a head off to the side", {0, 1, 2}, {3, 0, 3}, 22.5f},
      // A tilted look loses some heading in the blend, but the head never tilts.
      {"above the base", {0, 1, 0}, {2, 3, 2}, kUnchecked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Zombie(c.zombie);
    Turret& turret = PlaceTurret();
    Transform& head = *turret.partToRotate;
    ASSERT_EQ(head.parent(), &turret.transform());
    head.SetLocalPosition(c.head);
    world->Frames(1);  // the search: no turn yet
    EXPECT_NEAR(Heading(head), 0, 1e-4f);
    world->Frames(1);
    if (c.firstHeading != kUnchecked) {
      EXPECT_NEAR(Heading(head), c.firstHeading, 1e-3f);
    }
    EXPECT_GT(Heading(head), 0);
    EXPECT_LT(Heading(head), 45);
    for (int i = 0; i < 40; ++i) {
      world->Frames(1);
      ASSERT_NEAR(head.up().y, 1, 1e-5f);
    }
    EXPECT_NEAR(Heading(head), 45, 1e-2f);
  }
}

TEST_F(TurretTest, AHomingBulletFollowsItsZombieAndIsRemovedWithoutEffectOnceItIsKilled) {
  EnemyStats& zombie = Zombie({0, 0, 5}, 10);
  TurretBulletStats& killer = Bullet({0, 0, 4.2f}, zombie.transform(), 5, 20);
  TurretBulletStats& late = Bullet({6, 0, -6}, zombie.transform(), 1, 20);
  const Ref<GameObject> first = &killer.gameObject();
  const Ref<GameObject> second = &late.gameObject();
  const Ref<GameObject> victim = &zombie.gameObject();
  world->Frames(1);
  // One frame of flight straight at the zombie.
  const Vec3 step = late.transform().position() - Vec3(6, 0, -6);
  EXPECT_NEAR(glm::length(step), 1 * kDt, 1e-5f);
  EXPECT_NEAR(glm::dot(glm::normalize(step), glm::normalize(Vec3(-6, 0, 11))), 1, 1e-5f);
  int frames = 1;
  while (!zombie.isDead && frames < 30) {
    world->Frames(1);
    ++frames;
  }
  ASSERT_TRUE(zombie.isDead);
  EXPECT_FALSE(first);
  // Its zombie's body lies there a moment, but is no zombie: the other bullet goes by the
  // next frame.
  EXPECT_TRUE(victim);
  world->Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(Tagged("Spark"), 1u);  // the killer's only
  world->Seconds(1);
  EXPECT_EQ(Tagged("Spark"), 0u);  // a hit effect goes a second after the hit
}

TEST_F(TurretTest, ABulletHurtsTheFirstZombieItMeetsAndPassesThroughAnythingElse) {
  EnemyStats& target = Zombie({0, 0, 10}, 100);
  EnemyStats& inTheWay = Zombie({0, 0, 5}, 100);
  Make("Crate", {0, 0, 2.5f});
  TurretBulletStats& bullet = Bullet({0, 0, 0}, target.transform(), 10, 30);
  const Ref<GameObject> flying = &bullet.gameObject();
  world->Frames(1);
  world->Seconds(0.36);  // through the crate, short of the zombie in the way
  ASSERT_TRUE(flying);
  EXPECT_GT(flying->transform().position().z, 3);
  world->Seconds(0.3);
  EXPECT_FALSE(flying);
  EXPECT_FLOAT_EQ(inTheWay.currentHealth, 70);
  EXPECT_FLOAT_EQ(target.currentHealth, 100);
  const auto sparks = world->scene().FindGameObjectsWithTag("Spark");
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0]->transform().position(), inTheWay.transform().position());
}

TEST_F(TurretTest, OutsidePlayNothingTurnsOrCountsDownAndNoShotIsFiredButBulletsFlyOn) {
  EnemyStats& zombie = Zombie({3, 0, 3});
  Turret& turret = PlaceTurret();
  world->Frames(3);  // the search, the first shot and one frame of countdown
  ASSERT_TRUE(turret.target);
  TurretBulletStats& inFlight = Bullet({0, 0, -20}, zombie.transform(), 2, 1);
  const Transform& head = *turret.partToRotate;
  for (StatusMode mode : {StatusMode::Build, StatusMode::Waiting}) {
    SCOPED_TRACE(static_cast<int>(mode));
    logic->statusMode = mode;
    const float fire = turret.fireCountDown, reload = turret.reloadCountDown;
    const int magazine = turret.magazineCurrentSize;
    const float heading = Heading(head);
    const size_t bullets = Tagged("Bullet");
    const Vec3 was = inFlight.transform().position();
    world->Frames(20);
    EXPECT_EQ(turret.fireCountDown, fire);
    EXPECT_EQ(turret.reloadCountDown, reload);
    EXPECT_EQ(turret.magazineCurrentSize, magazine);
    EXPECT_EQ(Heading(head), heading);
    EXPECT_EQ(Tagged("Bullet"), bullets);
    EXPECT_NEAR(glm::distance(inFlight.transform().position(), was), 20 * 2 * kDt, 1e-3f);
  }

  // Nor does a turret without a target look for one; back in play it finds one at once.
  Turret& idle = *Make("Turret", {30, 0, 30}).GetComponent<Turret>();
  world->Frames(1);
  EnemyStats& near = Zombie({31, 0, 31});
  world->Frames(5);
  EXPECT_FALSE(idle.target);
  logic->statusMode = StatusMode::Play;
  world->Frames(1);
  EXPECT_EQ(idle.target.get(), &near.transform());
  EXPECT_GT(turret.fireCountDown, 0);
  EXPECT_LT(turret.fireCountDown, 0.05f);
}

TEST_F(TurretTest, BadDataIsReportedOnceNamingTheTurretAndTheTurretStillRuns) {
  Turret& turret = PlaceTurret();
  turret.bulletTemplate = world->scene().Find("Templates/Spark");
  turret.rotateSpeed = std::nanf("");
  world->Frames(1);
  Zombie({2, 0, 0});
  world->Frames(12);
  std::vector<std::string> errors;
  for (const Log::Line& line : world->app.log().lines())
    if (line.level == Log::Level::Error) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors)
    EXPECT_THAT(error, testing::HasSubstr("Turret on \"Turret\""));
  EXPECT_THAT(errors[0], testing::HasSubstr("\"Spark\" has no TurretBulletStats"));
  EXPECT_THAT(errors[1], testing::HasSubstr("rotateSpeed"));
  EXPECT_EQ(turret.magazineCurrentSize, 0);  // three shots fired, of plain sparks
  EXPECT_EQ(Tagged("Spark"), 3u);
  const Quat head = turret.partToRotate->rotation();  // a head that keeps still, not one lost
  EXPECT_TRUE(std::isfinite(head.w) && std::isfinite(head.y));
  EXPECT_NEAR(Heading(*turret.partToRotate), 0, 1e-4f);
}

}  // namespace
}  // namespace nf::test
