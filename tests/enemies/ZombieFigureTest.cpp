// The zombies of the game's own templates are light figures: a handful of scene objects each,
// their bones a pose that turning the zombie does not touch, their flames built only once they
// burn; and the zombies left on the night's pill follow arrivals, falls and removals.

#include "../platform/TestSupport.h"

#include "enemies/EnemyStats.h"
#include "enemies/WaveSpawner.h"
#include "game/GameTypes.h"
#include "platform/model/BuiltWhenShown.h"
#include "platform/model/ModelRenderer.h"
#include "platform/render/Render.h"

#include <string>

namespace nf::test {
namespace {

int ObjectsIn(const Transform& t) {
  int n = 1;
  for (int i = 0; i < t.childCount(); ++i)
    n += ObjectsIn(*t.GetChild(i));
  return n;
}

class ZombieFigure : public ::testing::Test {
 protected:
  World w;

  void SetUp() override {
    RegisterGameTypes(w.app.types());
    std::string error;
    ASSERT_TRUE(w.app.LoadSceneNow("Map_0", &error)) << error;
  }
  GameObject& Place(const std::string& templatePath, const Vec3& at) {
    std::string error;
    GameObject* prototype = w.app.resources().LoadTemplate(templatePath, &error);
    if (!prototype) throw std::runtime_error(error);
    return w.scene().Instantiate(*prototype, at, IdentityQuat());
  }
};

TEST_F(ZombieFigure, EachZombieIsAtMostEightObjectsUntilItBurns) {
  for (const char* path :
       {"Prefabs/Enemies/Human", "Prefabs/Enemies/HumanRotten", "Prefabs/Enemies/Dog"}) {
    SCOPED_TRACE(path);
    GameObject& z = Place(path, {3, 0, 3});
    w.Frames(2);
    EXPECT_LE(ObjectsIn(z.transform()), 8);
    // Its fire is there to be lit, but holds no flames yet.
    Transform* fire = z.transform().Find("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->childCount(), 0);
    z.GetComponent<EnemyStats>()->currentHealth = 1000;  // it burns without falling
    z.GetComponent<EnemyStats>()->Burning(1);
    w.Frames(1);
    EXPECT_TRUE(fire->gameObject().activeInHierarchy());
    ASSERT_NE(fire->Find("FlameA"), nullptr);
    EXPECT_NE(fire->gameObject().GetComponentInChildren<MeshRenderer>(), nullptr);
    w.scene().Destroy(z);
    w.Frames(1);
  }
}

TEST_F(ZombieFigure, TurningAZombieLeavesItsPoseAloneAndItsBonesFollow) {
  GameObject& z = Place("Prefabs/Enemies/Human", {2, 0, 2});
  w.Frames(2);
  const ModelRenderer* figure =
      z.transform().Find("Model")->gameObject().GetComponent<ModelRenderer>();
  ASSERT_NE(figure, nullptr);
  ASSERT_TRUE(figure->pose());
  const int head = figure->FindBone("Zombie/Root/Hips/Spine/Chest/Head");
  ASSERT_GE(head, 0);
  const Vec3 before = Vec3(figure->BoneMatrix(head)[3]);
  const uint64_t rebuilds = figure->pose()->rebuilds();
  // Turned half round about its feet: the head's place in the world goes round with it, and
  // the pose in the figure's own space is not made again.
  const Quat turn = QuatFromEuler({0, 180, 0});
  z.transform().SetRotation(turn * z.transform().rotation());
  const Vec3 after = Vec3(figure->BoneMatrix(head)[3]);
  EXPECT_EQ(figure->pose()->rebuilds(), rebuilds);
  const Vec3 feet = z.transform().position();
  EXPECT_LT(glm::distance(after - feet, turn * (before - feet)), 1e-3f);
}

TEST_F(ZombieFigure, TheZombiesLeftFollowArrivalsFallsAndRemovals) {
  WaveSpawner* wave = w.scene().FindWithTag("GameLogic")->GetComponent<WaveSpawner>();
  ASSERT_NE(wave, nullptr);
  wave->waveState = WaveState::Complete;  // none still to come: only those standing count
  w.Frames(1);
  const int start = wave->ZombiesLeft();
  GameObject& a = Place("Prefabs/Enemies/Human", {3, 0, 3});
  GameObject& b = Place("Prefabs/Enemies/Dog", {-3, 0, 3});
  Place("Prefabs/Enemies/HumanRotten", {3, 0, -3});
  w.Frames(1);
  EXPECT_EQ(wave->ZombiesLeft(), start + 3);
  a.GetComponent<EnemyStats>()->TakeDamage(1e6f);  // falls, and lies a while before it goes
  w.Frames(1);
  EXPECT_EQ(wave->ZombiesLeft(), start + 2);
  w.Frames(10);
  EXPECT_EQ(wave->ZombiesLeft(), start + 2);
  w.scene().Destroy(b);  // swept away standing
  w.Frames(1);
  EXPECT_EQ(wave->ZombiesLeft(), start + 1);
}

}  // namespace
}  // namespace nf::test
