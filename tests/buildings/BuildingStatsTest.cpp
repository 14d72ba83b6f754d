#include "../enemies/ZombieFixture.h"

#include <limits>

namespace nf::test {
namespace {

class BuildingStatsTest : public ZombieFixture {
 protected:
  // Whether a zombie's ray would find the wall standing at `at`.
  bool Struck(const Vec3& at) {
    Physics* physics = world->app.system<Physics>();
    return physics->Raycast(at - Vec3(0, 0, 2), Vec3(0, 0, 1), 3, LayerMask::Of(9)).has_value();
  }
};

TEST_F(BuildingStatsTest, DamageLowersTheHealthAndZeroOrLessDestroys) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float damage, health;
    bool destroyed;
  } cases[] = {{30, 70, false},    {100, 0, true},     {130, -30, true},   {-25, 125, false},
               {kNaN, 100, false}, {kInf, 100, false}, {-kInf, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const Vec3 at(0, 0, 0);
    BuildingStats& wall = Wall(at);
    Ref<GameObject> object = &wall.gameObject();
    world->Frames(1);
    wall.TakeDamage(c.damage);
    EXPECT_FLOAT_EQ(wall.health, c.health);
    // The ruin vanishes at once and no ray finds it, but its object stays for 2 seconds.
    EXPECT_EQ(wall.model->activeSelf(), !c.destroyed);
    EXPECT_EQ(SoundPlays(*object), c.destroyed);
    EXPECT_EQ(Struck(at), !c.destroyed);
    world->Seconds(1.98);
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->isRemoved());
    world->Frames(1);
    EXPECT_EQ(!object, c.destroyed);
    if (object) world->scene().Destroy(*object);
    world->Frames(1);
  }
}

TEST_F(BuildingStatsTest, ASecondFatalHitPlaysTheSoundAgainAndTheRemovalKeepsToTheFirst) {
  BuildingStats& wall = Wall({0, 0, 0});
  Ref<GameObject> object = &wall.gameObject();
  world->Frames(1);
  wall.TakeDamage(100);
  world->Seconds(1);
  EXPECT_FALSE(SoundPlays(*object));  // the crash is over
  wall.TakeDamage(5);
  EXPECT_FLOAT_EQ(wall.health, -5);
  EXPECT_TRUE(SoundPlays(*object));
  world->Seconds(0.98);
  ASSERT_TRUE(object);
  world->Frames(1);  // 2 s after the first
  EXPECT_FALSE(object);
  world->Seconds(2);  // the second routine ended with its object
  EXPECT_EQ(world->scene().FindWithTag("Building"), nullptr);
}

TEST_F(BuildingStatsTest, ThePauseHoldsTheRemoval) {
  BuildingStats& wall = Wall({0, 0, 0});
  Ref<GameObject> object = &wall.gameObject();
  world->Frames(1);
  world->Seconds(1);
  wall.TakeDamage(150);
  world->Seconds(1);
  world->app.time().SetTimeScale(0);
  world->Seconds(10);
  ASSERT_TRUE(object);
  EXPECT_FALSE(object->isRemoved());
  world->app.time().SetTimeScale(1);
  world->Seconds(0.98);
  EXPECT_TRUE(object);
  world->Frames(1);
  EXPECT_FALSE(object);
}

TEST_F(BuildingStatsTest, ABuildingWithoutModelSoundOrColliderIsStillRemoved) {
  WriteFile(assets / "Resources/Prefabs/Buildings/Bare.json",
            R"({ "name": "Bare", "components": [ { "type": "BuildingStats", "health": 10 } ] })");
  Ref<GameObject> object = &Copy("Prefabs/Buildings/Bare", {0, 0, 0}, IdentityQuat());
  world->Frames(1);
  object->GetComponent<BuildingStats>()->TakeDamage(10);
  world->Seconds(1.98);
  ASSERT_TRUE(object);
  world->Frames(1);
  EXPECT_FALSE(object);
}

TEST_F(BuildingStatsTest, ZombiesBringABuildingDownAndWalkThroughTheRuin) {
  PlaceSurvivor({0, 0, 10});
  BuildingStats& wall = Wall({0, 0, 0.8f});
  Ref<GameObject> object = &wall.gameObject();
  GameObject& z = Zombie("Human", {0, 0, 0}, 1, 40, 0.51f);
  world->Seconds(1);  // hits on frames 0 and 27
  EXPECT_FLOAT_EQ(wall.health, 20);
  const float stuck = z.transform().position().z;
  EXPECT_LT(stuck, 0.1f);  // the wall holds the zombie back
  world->Seconds(0.1);     // the third hit, on frame 54
  EXPECT_FLOAT_EQ(wall.health, -20);
  EXPECT_FALSE(wall.model->activeSelf());
  world->Seconds(1);
  EXPECT_TRUE(object);  // the ruin still waits for its removal, but no longer stands in the way
  EXPECT_GT(z.transform().position().z, stuck + 0.8f);
  EXPECT_FLOAT_EQ(wall.health, -20);
  world->Seconds(1);
  EXPECT_FALSE(object);
}

}  // namespace
}  // namespace nf::test
