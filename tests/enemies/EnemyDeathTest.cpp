// A zombie's death: its kill is reported at once, but its body lies a moment, falling onto its
// back and fading out, without moving, hitting, blocking or counting as a zombie, then goes.

#include "ZombieFixture.h"

#include "enemies/EnemyStats.h"
#include "platform/render/Render.h"

#include <limits>

namespace nf::test {
namespace {

// A walker with a body to see: a tinted cube on its model child, which has the animator.
constexpr const char* kWalker = R"({ "name": "Walker", "tag": "Enemy", "layer": 8,
  "components": [
    { "type": "Rigidbody", "useGravity": false, "constraints": "FreezeRotation" },
    { "type": "CapsuleCollider", "radius": 0.3, "height": 1.2, "center": [0, 0.6, 0] },
    { "type": "EnemyStats", "health": 10 },
    { "type": "EnemyMovement", "movementSpeed": 0 },
    { "type": "EnemyAttack", "attackDistance": 1, "buildingLayerMask": [9], "enemyType": "Human" } ],
  "children": [ { "name": "Model", "components": [
    { "type": "MeshRenderer", "mesh": "Cube", "color": [0.5, 0.8, 0.4, 1] },
    { "type": "Animator", "controller": "Animations/Zombie" } ] } ] })";

class EnemyDeathTest : public ZombieFixture {
 protected:
  void SetUp() override {
    ZombieFixture::SetUp();
    WriteFile(assets / "Resources/Prefabs/Enemies/Walker.json", kWalker);
  }
  static MeshRenderer& Body(GameObject& zombie) {
    return *zombie.transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>();
  }
  // Degrees between two directions.
  static float Angle(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) *
           kRadToDeg;
  }
};

TEST_F(EnemyDeathTest, TheBodyLiesStillFallsOntoItsBackFadesOutAndThenGoes) {
  PlaceSurvivor({0, 0, 0});
  GameObject& zombie = Zombie("Walker", {0, 0, 6}, 2);
  EnemyStats& stats = *zombie.GetComponent<EnemyStats>();
  world->Frames(10);
  ASSERT_LT(zombie.transform().position().z, 5.8f);  // walking in
  const Ref<GameObject> body = &zombie;
  const Vec3 at = zombie.transform().position();
  const Vec3 facing = zombie.transform().forward();
  Physics& physics = *world->app.system<Physics>();
  ASSERT_EQ(physics.OverlapSphere(at + Vec3(0, 0.6f, 0), 0.5f).size(), 1u);

  stats.TakeDamage(1000);
  EXPECT_TRUE(stats.isDead);
  EXPECT_TRUE(zombie.CompareTag("Corpse"));
  EXPECT_TRUE(world->scene().FindGameObjectsWithTag("Enemy").empty());
  EXPECT_FALSE(zombie.GetComponent<EnemyMovement>()->enabled());
  EXPECT_FALSE(zombie.GetComponent<EnemyAttack>()->enabled());
  EXPECT_FALSE(zombie.GetComponent<Collider>()->enabled());
  EXPECT_TRUE(zombie.GetComponent<Rigidbody>()->isKinematic);
  EXPECT_FALSE(AnimOf(zombie)->enabled());
  // The killing hit's white flash is over at once: the body falls in its own colours.
  EXPECT_EQ(Body(zombie).color, (Color{0.5f, 0.8f, 0.4f, 1}));
  world->Frames(1);
  EXPECT_TRUE(physics.OverlapSphere(at + Vec3(0, 0.6f, 0), 0.5f).empty());  // passed through

  // Tipping backwards, slowly at first: about a quarter of the way at half the time.
  world->Seconds(0.2);
  EXPECT_NEAR(Angle(zombie.transform().up(), Vec3(0, 1, 0)), 22.5f, 7);
  EXPECT_GT(glm::dot(zombie.transform().up(), -facing), 0.2f);
  world->Seconds(0.22);
  EXPECT_THAT(zombie.transform().up(), NearVec(-facing, 1e-3f));  // on its back
  EXPECT_THAT(zombie.transform().position(), NearVec(at, 1e-4f));
  EXPECT_FLOAT_EQ(Body(zombie).color.a, 1);  // lying a moment before it fades

  // Fading over a second from 0.65 s, its colours kept, then gone.
  struct Step {
    double run;
    float alpha;
  } steps[] = {{0.73, 0.5f}, {0.3, 0.2f}};
  for (const Step& step : steps) {
    world->Seconds(step.run);
    ASSERT_TRUE(body);
    EXPECT_NEAR(Body(zombie).color.a, step.alpha, 0.04f);
    EXPECT_FLOAT_EQ(Body(zombie).color.g, 0.8f);
    EXPECT_THAT(zombie.transform().position(), NearVec(at, 1e-4f));
  }
  world->Seconds(0.25);
  EXPECT_FALSE(body);
}

TEST_F(EnemyDeathTest, AFallenZombieWithinReachHurtsTheSurvivorNoMore) {
  PlaceSurvivor({0, 0, 0});
  GameObject& zombie = Zombie("Walker", {0, 0, 0.8f}, 0, 5, 0.05f);
  world->Seconds(0.3);
  const float bitten = Health();
  ASSERT_LT(bitten, 1000);  // it was biting
  zombie.GetComponent<EnemyStats>()->TakeDamage(1000);
  world->Seconds(1);
  EXPECT_FLOAT_EQ(Health(), bitten);
}

TEST_F(EnemyDeathTest, TimesThatAreNoPositiveNumberMakeTheBodyGoAtOnce) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  for (float t : {kNaN, -1.0f, 0.0f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(t);
    SetUp();
    GameObject& zombie = Zombie("Walker", {0, 0, 6}, 0);
    EnemyStats& stats = *zombie.GetComponent<EnemyStats>();
    stats.fallTime = stats.lieTime = stats.fadeTime = t;
    const Ref<GameObject> body = &zombie;
    world->Frames(1);
    stats.TakeDamage(1000);
    world->Frames(2);
    EXPECT_FALSE(body);
  }
}

}  // namespace
}  // namespace nf::test
