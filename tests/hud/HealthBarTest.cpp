#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/BuildingStats.h"
#include "enemies/EnemyStats.h"
#include "hud/HealthBar.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"

#include <cmath>
#include <limits>

namespace nf::test {
namespace {

// A camera looking down at a zombie with a two-part body and a barricade.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 10, -8], "rotation": [50, 0, 0] },
    "components": [ { "type": "Camera" } ] },
  { "name": "Zombie", "tag": "Enemy", "transform": { "position": [1, 0, 2] }, "components": [
      { "type": "EnemyStats", "health": 100, "fire": "@Zombie/Fire" } ],
    "children": [
      { "name": "Body", "components": [ { "type": "MeshRenderer", "color": [0.4, 0.5, 0.3, 1] } ],
        "children": [ { "name": "Head", "components": [ { "type": "MeshRenderer", "mesh": "Sphere" } ] } ] },
      { "name": "Fire", "active": false, "components": [ { "type": "MeshRenderer", "color": [1, 0.5, 0, 1] } ] } ] },
  { "name": "Barricade", "tag": "Building", "transform": { "position": [-3, 0, 0] }, "components": [
      { "type": "BuildingStats", "health": 200, "model": "@Barricade/Model" } ],
    "children": [ { "name": "Model", "components": [ { "type": "MeshRenderer" } ] } ] } ] })";

class HealthBarTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  EnemyStats* zombie = nullptr;
  BuildingStats* barricade = nullptr;

  void SetUp() override {
    WriteFile(assets / "scenes/Bars.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Bars"));
    zombie = world->scene().Find("Zombie")->GetComponent<EnemyStats>();
    barricade = world->scene().Find("Barricade")->GetComponent<BuildingStats>();
    world->Frames(1);
  }
  GameObject* BarOf(const char* figure) {
    return world->scene().Find(std::string(figure) + "/HealthBar");
  }
  Color ColorOf(const char* path) {
    return world->scene().Find(path)->GetComponent<MeshRenderer>()->color;
  }
  // The fill's length as a share of the bar's width.
  float FillShare(const char* figure) {
    HealthBar* bar = BarOf(figure)->GetComponent<HealthBar>();
    return world->scene()
               .Find(std::string(figure) + "/HealthBar/Fill")
               ->transform()
               .localScale()
               .x /
           bar->width;
  }
};

TEST_F(HealthBarTest, AZombiesBarShowsItsWoundsFollowsItAndHidesWhenWhole) {
  EXPECT_EQ(BarOf("Zombie"), nullptr);  // no bar before the first wound
  zombie->TakeDamage(25);
  GameObject* bar = BarOf("Zombie");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->activeInHierarchy());
  EXPECT_NEAR(FillShare("Zombie"), 0.75f, 1e-5f);
  // The fill keeps to the bar's left end.
  Transform& fill = world->scene().Find("Zombie/HealthBar/Fill")->transform();
  EXPECT_NEAR(fill.localPosition().x, -0.8f * 0.25f / 2, 1e-5f);

  zombie->transform().SetPosition({6, 0, -4});
  world->Frames(1);
  EXPECT_LT(glm::distance(bar->transform().position(), Vec3(6, zombie->healthBarHeight, -4)),
            1e-4f);
  // It faces the camera.
  const Quat camera = world->scene().Find("Camera")->transform().rotation();
  EXPECT_GT(std::abs(glm::dot(bar->transform().rotation(), camera)), 1 - 1e-5f);

  zombie->TakeDamage(-10);
  EXPECT_NEAR(FillShare("Zombie"), 0.85f, 1e-5f);
  zombie->TakeDamage(-15);  // healed back to whole
  EXPECT_FALSE(bar->activeSelf());
  zombie->TakeDamage(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(bar->activeSelf());
  zombie->TakeDamage(40);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_NEAR(FillShare("Zombie"), 0.6f, 1e-5f);
}

TEST_F(HealthBarTest, BurningLowersTheBarAndTheBarGoesWithTheDeadZombie) {
  zombie->Burning(30);
  ASSERT_NE(BarOf("Zombie"), nullptr);
  EXPECT_NEAR(FillShare("Zombie"), 0.7f, 1e-5f);
  world->Seconds(1.02);
  EXPECT_NEAR(FillShare("Zombie"), 0.4f, 1e-5f);
  const Ref<GameObject> bar = BarOf("Zombie");
  zombie->TakeDamage(100);
  world->Frames(1);
  // Hidden at the death, and gone with the body once it has fallen and faded.
  ASSERT_NE(bar.get(), nullptr);
  EXPECT_FALSE(bar->activeSelf());
  world->Seconds(1.8);
  EXPECT_EQ(world->scene().Find("Zombie"), nullptr);
  EXPECT_EQ(bar.get(), nullptr);
}

TEST_F(HealthBarTest, ABuildingsBarMeasuresAgainstTheHealthItWasPlacedWith) {
  barricade->TakeDamage(50);
  GameObject* bar = BarOf("Barricade");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_NEAR(FillShare("Barricade"), 0.75f, 1e-5f);
  EXPECT_LT(glm::distance(bar->transform().position(), Vec3(-3, barricade->healthBarHeight, 0)),
            1e-4f);
  barricade->TakeDamage(-80);  // above what it was placed with still reads as whole
  EXPECT_FALSE(bar->activeSelf());
  barricade->TakeDamage(130);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_NEAR(FillShare("Barricade"), 0.5f, 1e-5f);
  // The ruin shows no bar while it waits to be removed, and the bar goes with it.
  barricade->TakeDamage(100);
  EXPECT_FALSE(bar->activeSelf());
  world->Seconds(2.1);
  EXPECT_EQ(world->scene().Find("Barricade"), nullptr);
}

TEST_F(HealthBarTest, AHitFlashesTheBodyWhiteAndTheColoursComeBack) {
  const Color body = ColorOf("Zombie/Body");
  zombie->TakeDamage(10);
  EXPECT_TRUE(zombie->flashing);
  EXPECT_GT(ColorOf("Zombie/Body").r, 1);
  EXPECT_GT(ColorOf("Zombie/Body/Head").g, 1);
  EXPECT_EQ(ColorOf("Zombie/Fire"), (Color{1, 0.5f, 0, 1}));  // the flames keep theirs
  world->Seconds(0.06);
  zombie->TakeDamage(10);  // a second hit holds the flash for its own time
  world->Seconds(0.04);
  EXPECT_TRUE(zombie->flashing);
  world->Seconds(0.06);
  EXPECT_FALSE(zombie->flashing);
  EXPECT_EQ(ColorOf("Zombie/Body"), body);
  EXPECT_EQ(ColorOf("Zombie/Body/Head"), Color::White());
  // Burning does not flash, nor does healing.
  zombie->Burning(5);
  zombie->TakeDamage(-5);
  EXPECT_FALSE(zombie->flashing);
}

}  // namespace
}  // namespace nf::test
