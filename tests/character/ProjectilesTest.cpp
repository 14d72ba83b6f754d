#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "character/BulletStats.h"
#include "character/GrenadeStats.h"
#include "core/Damage.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace nf::test {
namespace {

// Zombies on layer 8 with a trigger sphere, a bullet and a grenade that fly without gravity,
// the effects they leave (plain objects, each tagged with its own name so it can be counted)
// and a building volume for bullets to pass through.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Templates", "active": false, "children": [
      { "name": "Zombie", "tag": "Enemy", "layer": 8, "components": [
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
          { "type": "EnemyStats", "health": 100 } ] },
      { "name": "Bullet", "tag": "Bullet", "components": [
          { "type": "Rigidbody", "useGravity": false },
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.1 },
          { "type": "BulletStats", "lifeTime": 5, "hitEffect": "@Templates/Spark",
            "enemyLayerMask": [8], "explosionEffect": "@Templates/Blast" } ] },
      { "name": "Grenade", "components": [
          { "type": "Rigidbody", "useGravity": false },
          { "type": "SphereCollider", "radius": 0.1 },
          { "type": "GrenadeStats", "lifeTime": 0.05, "damage": 10, "enemyLayerMask": [8],
            "explosionEffect": "@Templates/Blast", "incendiaryEffect": "@Templates/Flames" } ] },
      { "name": "Spark", "tag": "Spark" },
      { "name": "Blast", "tag": "Blast" },
      { "name": "Flames", "tag": "Flames" },
      { "name": "Crate", "tag": "Building", "components": [
          { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 0.5] } ] } ] } ] })";

class ProjectilesTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;

  void SetUp() override {
    WriteFile(assets / "scenes/Range.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Range"));
  }
  GameObject& Make(const std::string& what, const Vec3& at) {
    return world->scene().Instantiate(*world->scene().Find("Templates/" + what), at,
                                      IdentityQuat());
  }
  // A zombie past its start-up, so its health is counted from `health`.
  EnemyStats& Zombie(const Vec3& at, float health = 100) {
    EnemyStats& z = *Make("Zombie", at).GetComponent<EnemyStats>();
    z.health = health;
    world->Frames(1);
    return z;
  }
  std::vector<GameObject*> Tagged(const char* tag) {
    return world->scene().FindGameObjectsWithTag(tag);
  }
  Physics& physics() { return *world->app.system<Physics>(); }
};

TEST_F(ProjectilesTest, AnExplosionTakesFourAPointOfDistanceFromItsCentreUnclamped) {
  const Vec3 centre{0, 0, 0};
  struct Case {
    const char* what;
    Vec3 at;
    float health;  // after an explosion of 10 within 3
  } cases[] = {
      {"at the centre", {0, 0, 0}, 90},
      {"2.9 away: the negative hit heals 1.6", {2.9f, 0, 0}, 101.6f},
      {"3.4 away, its sphere reaching in: measured from its position", {0, 0, 3.4f}, 103.6f},
      {"3.6 away, its sphere outside", {-3.6f, 0, 0}, 100},
  };
  std::vector<EnemyStats*> zombies;
  for (const Case& c : cases)
    zombies.push_back(&Zombie(c.at));
  EnemyStats& dead = Zombie({1, 0, 0});
  dead.isDead = true;
  EnemyStats& elsewhere = Zombie({0, 0, -1});
  elsewhere.gameObject().SetLayer(9);
  // Two volumes on the zombie's own object hit twice; one on a child, whose object has no
  // EnemyStats, adds nothing (and neither does a bare volume on the layer).
  EnemyStats& twoVolumes = Zombie({0, 2, 0});
  twoVolumes.gameObject().AddComponent<SphereCollider>().isTrigger = true;
  GameObject& limb = world->scene().CreateGameObject("Limb", &twoVolumes.transform());
  limb.SetLayer(8);
  limb.AddComponent<SphereCollider>();
  GameObject& post = world->scene().CreateGameObject("Post");
  post.SetLayer(8);
  post.AddComponent<BoxCollider>();
  world->Frames(1);

  ExplosionDamage(physics(), centre, 10, 3, LayerMask::Of(8));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(zombies[i]->currentHealth, cases[i].health, 1e-4f);
  }
  EXPECT_FLOAT_EQ(dead.currentHealth, 100);
  EXPECT_FLOAT_EQ(elsewhere.currentHealth, 100);
  EXPECT_FLOAT_EQ(twoVolumes.currentHealth, 100 - 2 * (10 - 4 * 2));
}

TEST_F(ProjectilesTest, AHitGoesToTheZombiesOwnHealthAndPassesOverOtherObjects) {
  EnemyStats& z = Zombie({0, 0, 0});
  HitDamage(z.gameObject(), 30);
  EXPECT_FLOAT_EQ(z.currentHealth, 70);
  HitDamage(z.gameObject(), 70);
  EXPECT_TRUE(z.isDead);
  GameObject& wall = world->scene().CreateGameObject("Wall");
  HitDamage(wall, 10);  // nothing to hurt, and no crash
  world->Frames(1);
  EXPECT_TRUE(Tagged("Enemy").empty());
}

TEST_F(ProjectilesTest, ABulletPushedAtAZombieFliesThroughABuildingAndHitsThenExplodes) {
  struct Case {
    const char* what;
    float health, explosionDamage;
    bool killed;
  } cases[] = {{"hit, then the blast for the distance", 100, 20, false},
               // A blast of 0 heals; had it come first, the hit of 5 would not kill.
               {"a killing hit: the dead take no blast", 5, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EnemyStats& zombie = Zombie({0, 1, 0}, c.health);
    Make("Crate", {0, 1, -3});
    GameObject& bullet = Make("Bullet", {0, 1, -6.1f});
    BulletStats& stats = *bullet.GetComponent<BulletStats>();
    stats.hitDamage = 5;
    stats.ammoType = AmmoTypes::Explosion;
    stats.explosionDamage = c.explosionDamage;
    Rigidbody& body = *bullet.GetComponent<Rigidbody>();
    body.AddForce({0, 0, 500});  // one step of 500 on a mass of 1: 10 a second
    const Ref<GameObject> flying = &bullet;
    int frames = 0;
    for (; flying && frames < 100; ++frames) {
      world->Frames(1);
      if (flying && flying->transform().position().z > -2) {
        EXPECT_NEAR(body.velocity().z, 10, 1e-3f);  // the building did not stop it
      }
    }
    ASSERT_FALSE(flying) << "the bullet never hit";
    EXPECT_LT(frames, 40);
    const auto sparks = Tagged("Spark");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->transform().position(), Vec3(0, 1, 0));  // where the zombie stands
    const auto blasts = Tagged("Blast");
    ASSERT_EQ(blasts.size(), 1u);  // where the bullet was
    const Vec3 burst = blasts[0]->transform().position();
    // The spheres touch within 0.6 of the zombie's centre; the step that tells of it may carry
    // the bullet one step (0.2) on.
    EXPECT_GT(burst.z, -0.65f);
    EXPECT_LT(burst.z, -0.15f);
    if (c.killed) {
      EXPECT_TRUE(Tagged("Enemy").empty());
    } else {
      const float distance = glm::distance(burst, Vec3(0, 1, 0));
      EXPECT_NEAR(zombie.currentHealth, 100 - 5 - (20 - 4 * distance), 1e-4f);
    }
    world->Seconds(0.96);
    EXPECT_EQ(Tagged("Spark").size(), 1u);
    world->Seconds(0.06);
    EXPECT_TRUE(Tagged("Spark").empty());   // the hit effect lasts a second
    EXPECT_EQ(Tagged("Blast").size(), 1u);  // the blast is left to its template
  }
}

TEST_F(ProjectilesTest, ANormalBulletHurtsOnlyTheZombieItEnters) {
  EnemyStats& hit = Zombie({0, 0, 0});
  EnemyStats& near = Zombie({1.2f, 0, 0});
  GameObject& bullet = Make("Bullet", {0, 0, -3});
  bullet.GetComponent<BulletStats>()->hitDamage = 12;
  bullet.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
  const Ref<GameObject> flying = &bullet;
  world->Seconds(1);
  EXPECT_FALSE(flying);
  EXPECT_FLOAT_EQ(hit.currentHealth, 88);
  EXPECT_FLOAT_EQ(near.currentHealth, 100);
  EXPECT_TRUE(Tagged("Blast").empty());
  EXPECT_EQ(Tagged("Spark").size(), 1u);
}

TEST_F(ProjectilesTest, ABulletThatHitsNothingGoesLifeTimeAfterItsFirstFrame) {
  GameObject& bullet = Make("Bullet", {0, 0, 0});
  bullet.GetComponent<BulletStats>()->lifeTime = 0.5f;
  const Ref<GameObject> flying = &bullet;
  // The request is made again every frame; only the first one's time counts.
  world->Frames(25);
  EXPECT_TRUE(flying);
  world->Frames(1);
  EXPECT_FALSE(flying);
}

TEST_F(ProjectilesTest, TheFuseBurnsInScaledTimeAndTheGrenadeGoesOffAFrameAfterItIsSpent) {
  EnemyStats& close = Zombie({1, 0, 0});
  EnemyStats& far = Zombie({6, 0, 0});
  GameObject& grenade = Make("Grenade", {0, 0, 0});
  GrenadeStats& stats = *grenade.GetComponent<GrenadeStats>();
  const Ref<GameObject> live = &grenade;
  world->app.time().SetTimeScale(0);
  world->Frames(20);
  EXPECT_FLOAT_EQ(stats.lifeTime, 0.05f);  // paused: the fuse holds
  world->app.time().SetTimeScale(1);
  world->Frames(3);  // 0.05, 0.03, 0.01, then below zero
  ASSERT_TRUE(live);
  EXPECT_LT(stats.lifeTime, 0);
  EXPECT_TRUE(Tagged("Blast").empty());
  world->Frames(1);
  EXPECT_FALSE(live);
  const auto blasts = Tagged("Blast");
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->transform().position(), Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(close.currentHealth, 100 - (10 - 4));
  EXPECT_FLOAT_EQ(far.currentHealth, 100);
}

TEST_F(ProjectilesTest, AFuseOfZeroOrLessGoesOffOnTheFirstFrameAndAnEmptyBlastHarmsNobody) {
  for (float fuse : {0.0f, -1.0f}) {
    SCOPED_TRACE(fuse);
    SetUp();
    EnemyStats& far = Zombie({0, 0, 8});
    GameObject& grenade = Make("Grenade", {0, 0, 0});
    grenade.GetComponent<GrenadeStats>()->lifeTime = fuse;
    const Ref<GameObject> live = &grenade;
    world->Frames(1);
    EXPECT_FALSE(live);
    EXPECT_EQ(Tagged("Blast").size(), 1u);
    EXPECT_FLOAT_EQ(far.currentHealth, 100);
  }
}

TEST_F(ProjectilesTest, AnIncendiaryGrenadeLeavesItsFireLaidDownAndHurtsNobodyItself) {
  EnemyStats& under = Zombie({0, 0, 0});
  GrenadeStats& stats = *Make("Grenade", {0, 0, 0}).GetComponent<GrenadeStats>();
  stats.grenadeType = GrenadeTypes::Incendiary;
  stats.lifeTime = 0;
  world->Frames(1);
  EXPECT_TRUE(Tagged("Blast").empty());
  const auto fires = Tagged("Flames");
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0]->transform().position(), Vec3(0, 0, 0));
  const Quat laid = QuatFromEuler({-90, 0, 0});
  EXPECT_NEAR(std::abs(glm::dot(fires[0]->transform().rotation(), laid)), 1, 1e-6f);
  EXPECT_NEAR(glm::dot(fires[0]->transform().forward(), Vec3(0, 1, 0)), 1, 1e-5f);
  EXPECT_FLOAT_EQ(under.currentHealth, 100);
  EXPECT_EQ(Tagged("Enemy").size(), 1u);
}

}  // namespace
}  // namespace nf::test
