#include "ZombieFixture.h"

#include <cmath>
#include <limits>

namespace nf::test {
namespace {

class EnemyMovementTest : public ZombieFixture {};

TEST_F(EnemyMovementTest, AZombieWalksStraightAtTheSurvivorAtItsSpeedAndFacesIt) {
  struct Case {
    float speed;
    Vec3 start, survivor;
  } cases[] = {
      {2.5f, {0, 0, 10}, {0, 0, 0}},  // on the ground
      {1.3f, {3, 4, 12}, {0, 0, 0}},  // from above: all three axes
      {4, {-9, 0, -3}, {3, 0, 2}},    // 13 units away, along both ground axes
      {0, {6, 0, -8}, {0, 0, 0}},     // held by a trap: turns, does not walk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.start.x << ","
                                    << c.start.y << "," << c.start.z);
    PlaceSurvivor(c.survivor);
    // Turned away from the survivor, so the turn shows.
    GameObject& z = Zombie("Human", c.start, c.speed, 5, 100, LookRotation(c.start - c.survivor));
    world->Frames(50);  // 50 physics steps of 0.02 s
    const Vec3 way = glm::normalize(c.survivor - c.start);
    const Vec3 now = z.transform().position();
    EXPECT_THAT(now, NearVec(c.start + way * c.speed * 1.0f, 1e-3f));
    EXPECT_THAT(z.transform().forward(), NearVec(glm::normalize(c.survivor - now), 1e-4f));
    world->scene().Destroy(z);
    world->Frames(1);
  }
}

TEST_F(EnemyMovementTest, AZombieFollowsTheSurvivorStepByStep) {
  PlaceSurvivor({0, 0, 0});
  GameObject& z = Zombie("Dog", {0, 0, 10}, 2);
  world->Frames(25);
  EXPECT_THAT(z.transform().position(), NearVec(Vec3(0, 0, 9), 1e-3f));
  PlaceSurvivor({8, 0, 9});  // off to its side now
  world->Frames(25);
  EXPECT_THAT(z.transform().position(), NearVec(Vec3(1, 0, 9), 1e-3f));
  EXPECT_THAT(z.transform().forward(), NearVec(Vec3(1, 0, 0), 1e-4f));
}

TEST_F(EnemyMovementTest, SlowActsOnlyOnAStunnedZombieAndStopsAtAThirdOfTheStartSpeed) {
  PlaceSurvivor({0, 0, 20});
  GameObject& z = Zombie("Human", {0, 0, 0}, 3);  // the template's 0 plus a bonus of 3
  world->Frames(1);
  auto& move = *z.GetComponent<EnemyMovement>();
  EXPECT_FLOAT_EQ(move.halfMovementSpeedOnStart, 1);
  move.Slow(1);
  EXPECT_FLOAT_EQ(move.movementSpeed, 3);
  EXPECT_FALSE(move.stun);

  move.Stun();
  EXPECT_TRUE(move.stun);
  EXPECT_EQ(z.GetComponent<Rigidbody>()->constraints, FreezeAll);
  struct Step {
    float slow, speed;
  } steps[] = {{0.5f, 2.5f},
               {1.25f, 1.25f},
               {0.75f, 1},     // 0.5 would be below the floor
               {-0.5f, 1.5f},  // a negative slow speeds up
               {0.5f, 1},      // exactly to the floor
               {std::numeric_limits<float>::quiet_NaN(), 1},
               {-1.5f, 2.5f},
               {5, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.slow);
    move.Slow(s.slow);
    EXPECT_FLOAT_EQ(move.movementSpeed, s.speed);
  }
  EXPECT_FLOAT_EQ(move.halfMovementSpeedOnStart, 1);
}

TEST_F(EnemyMovementTest, AStunnedZombieStaysWhereItIsButStillTurns) {
  PlaceSurvivor({0, 0, 10});
  GameObject& z = Zombie("Human", {0, 0, 0}, 3);
  world->Frames(10);
  const Vec3 stunnedAt = z.transform().position();
  EXPECT_THAT(stunnedAt, NearVec(Vec3(0, 0, 0.6f), 1e-3f));
  z.GetComponent<EnemyMovement>()->Stun();
  PlaceSurvivor({10, 0, 0.6f});
  world->Frames(25);
  EXPECT_THAT(z.transform().position(), NearVec(stunnedAt, 1e-4f));
  EXPECT_THAT(z.transform().forward(), NearVec(Vec3(1, 0, 0), 1e-4f));
}

TEST_F(EnemyMovementTest, WithoutABodyOrASurvivorAZombieStands) {
  PlaceSurvivor({0, 0, 10});
  GameObject& bodiless = Zombie("Bodiless", {0, 0, 0}, 0, 5, 100, LookRotation(Vec3(0, 0, -1)));
  world->Frames(25);
  EXPECT_EQ(bodiless.transform().position(), Vec3(0, 0, 0));
  EXPECT_THAT(bodiless.transform().forward(), NearVec(Vec3(0, 0, 1), 1e-4f));  // it still turns

  GameObject& dog = Zombie("Dog", {5, 0, 0}, 2);
  world->Frames(5);
  world->scene().Destroy(survivor->gameObject());
  world->Frames(1);  // the survivor goes at the end of this frame
  const Vec3 before = dog.transform().position();
  EXPECT_GT(before.z, 0.2f);  // it had been walking
  world->Frames(25);
  EXPECT_THAT(dog.transform().position(), NearVec(before, 1e-4f));
  EXPECT_FALSE(dog.isRemoved());
}

}  // namespace
}  // namespace nf::test
