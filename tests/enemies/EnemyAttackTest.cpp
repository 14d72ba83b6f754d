#include "ZombieFixture.h"

#include <cmath>
#include <vector>

namespace nf::test {
namespace {

class EnemyAttackTest : public ZombieFixture {
 protected:
  // The frames, counted from the zombie's first, on which the survivor lost health.
  std::vector<int> HitFrames(int frames) {
    std::vector<int> hits;
    for (int frame = 0; frame < frames; ++frame) {
      const float before = Health();
      world->Frames(1);
      if (Health() < before) hits.push_back(frame);
    }
    return hits;
  }
};

TEST_F(EnemyAttackTest, TheSurvivorWithinReachIsHitBeforeTheBuildingInFront) {
  PlaceSurvivor({0, 0, 1});  // exactly at the reach of 1, beyond a wall touching the zombie
  BuildingStats& wall = Wall({0, 0, 0.8f});
  GameObject& z = Zombie("Human", {0, 0, 0}, 0, 7, 0.1f);
  world->Frames(1);
  EXPECT_FLOAT_EQ(Health(), 993);
  EXPECT_FLOAT_EQ(wall.health, 100);
  EXPECT_TRUE(SoundPlays(z));
  EXPECT_FALSE(z.GetComponent<EnemyAttack>()->canAttack);

  PlaceSurvivor({0, 0, 1.01f});  // just out of reach: the wall takes the next hit
  world->Seconds(0.2);
  EXPECT_FLOAT_EQ(Health(), 993);
  EXPECT_FLOAT_EQ(wall.health, 93);
}

TEST_F(EnemyAttackTest, OnlyABuildingTouchingTheZombiesFrontIsHit) {
  PlaceSurvivor({0, 0, 30});  // far ahead: the zombie faces +z
  struct Case {
    float face;  // distance of the wall's near face from the zombie's pivot
    int layer;
    bool hit;
  } cases[] = {{0.3f, 9, true},    // against the zombie's body, 0.3 thick
               {0.45f, 9, true},   // within the ray's half unit
               {0.6f, 9, false},   // beyond it
               {0.3f, 0, false}};  // touching, but not on the buildings' layer
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " on layer " << c.layer);
    BuildingStats& wall = Wall({0, 0, c.face + 0.5f});
    wall.gameObject().SetLayer(c.layer);
    GameObject& z = Zombie("Human", {0, 0, 0}, 0, 12);
    world->Frames(3);
    EXPECT_FLOAT_EQ(wall.health, c.hit ? 88 : 100);
    EXPECT_EQ(SoundPlays(z), c.hit);
    EXPECT_EQ(AnimOf(z)->currentState(), c.hit ? "Attack" : "Shamble");
    EXPECT_FLOAT_EQ(Health(), 1000);
    world->scene().Destroy(z);
    world->scene().Destroy(wall.gameObject());
    world->Frames(1);
  }
}

TEST_F(EnemyAttackTest, HitsWithinReachFollowOneCoolDownApart) {
  struct Case {
    float attackSpeed;
    int gap;  // frames of 0.02 s from one hit to the next
  } cases[] = {{0, 1}, {0.05f, 4}, {0.11f, 7}, {0.51f, 27}};
  PlaceSurvivor({0, 0, 0.5f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attackSpeed);
    GameObject& z = Zombie("Human", {0, 0, 0}, 0, 1, c.attackSpeed);
    const std::vector<int> hits = HitFrames(120);
    ASSERT_GE(hits.size(), 3u);
    EXPECT_EQ(hits[0], 0);  // within reach from the first frame: the first hit is at once
    for (size_t i = 1; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i] - hits[i - 1], c.gap) << "between hits " << i - 1 << " and " << i;
      EXPECT_GE((hits[i] - hits[i - 1]) * World::kFrame, c.attackSpeed);
    }
    world->scene().Destroy(z);
    world->Frames(1);
    survivor->ResetHealth();
  }
}

TEST_F(EnemyAttackTest, AZombieHeldByATrapStillTurnsAndHits) {
  PlaceSurvivor({0, 0, 0});
  GameObject& z = Zombie("Human", {0, 0, 3}, 2, 6);
  world->Seconds(0.5);
  z.GetComponent<EnemyMovement>()->movementSpeed = 0;  // the bear trap's hold
  world->Seconds(0.5);
  const Vec3 held = z.transform().position();
  EXPECT_THAT(held, NearVec(Vec3(0, 0, 2), 1e-3f));
  EXPECT_FLOAT_EQ(Health(), 1000);

  const Vec3 beside(0.8f, 0, 2.3f);  // within reach, off to one side
  PlaceSurvivor(beside);
  world->Frames(1);
  EXPECT_THAT(z.transform().position(), NearVec(held, 1e-4f));
  EXPECT_THAT(z.transform().forward(), NearVec(glm::normalize(beside - held), 1e-4f));
  EXPECT_FLOAT_EQ(Health(), 994);
}

TEST_F(EnemyAttackTest, ADogsHitIsABiteThatBleedsAndAHumansIsNot) {
  struct Case {
    const char* kind;
    float atOnce, later;
  } cases[] = {{"Human", 990, 990},
               {"Dog", 987, 969}};  // 10 and 3 at once, then 3 a second for six more ticks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    survivor->ResetHealth();
    PlaceSurvivor({0, 0, 0.8f});
    GameObject& z = Zombie(c.kind, {0, 0, 0}, 0, 10);
    world->Frames(2);
    EXPECT_FLOAT_EQ(Health(), c.atOnce);
    // Found on the zombie itself (the human) or on its model (the dog).
    EXPECT_EQ(AnimOf(z)->currentState(), "Attack");
    EXPECT_TRUE(SoundPlays(z));
    PlaceSurvivor({0, 0, 50});  // out of reach while the bite bleeds
    world->Seconds(8);
    EXPECT_FLOAT_EQ(Health(), c.later);
    world->scene().Destroy(z);
    world->Frames(1);
  }
}

TEST_F(EnemyAttackTest, ADeadSurvivorStillDrawsHits) {
  PlaceSurvivor({0, 0, 0.5f});
  survivor->TakeDamage(1000, false);
  ASSERT_TRUE(survivor->isDead);
  GameObject& z = Zombie("Dog", {0, 0, 0}, 0, 10, 0.3f);
  world->Frames(2);
  EXPECT_EQ(AnimOf(z)->currentState(), "Attack");
  EXPECT_TRUE(SoundPlays(z));
  EXPECT_FALSE(z.GetComponent<EnemyAttack>()->canAttack);
  EXPECT_FLOAT_EQ(Health(), 0);
  world->Seconds(0.2);
  EXPECT_FALSE(SoundPlays(z));
  world->Seconds(0.2);  // the cool-down of 0.3 s is over: the next hit
  EXPECT_TRUE(SoundPlays(z));
}

TEST_F(EnemyAttackTest, WithoutASurvivorAZombieStillHitsTheBuildingInFront) {
  world->scene().Destroy(survivor->gameObject());
  world->Frames(1);
  BuildingStats& wall = Wall({0, 0, 0.8f});
  GameObject& z = Zombie("Dog", {0, 0, 0}, 2, 15);
  world->Frames(2);
  EXPECT_FLOAT_EQ(wall.health, 85);
  EXPECT_THAT(z.transform().position(), NearVec(Vec3(0, 0, 0), 1e-4f));  // with nobody to chase
}

}  // namespace
}  // namespace nf::test
