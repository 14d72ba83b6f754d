/*
 * Checks HealthShownOver, which finds or makes the bar that shows a figure's health. The first
 * test makes the bar in a game world and keeps it in the caller's Ref, which carries it from call
 * to call. The second hurts a building and a zombie in a plain World, where their health must drop
 * although no bar appears.
 */
#include "GameFixture.h"

#include "buildings/BuildingStats.h"
#include "core/HealthShown.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyStats.h"
#include "hud/HealthBar.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace nf::test {
namespace {

// Counts direct children only, so a bar nested deeper would not be found.
int BarsUnder(Transform& figure) {
  int n = 0;
  for (int i = 0; i < figure.childCount(); ++i)
    if (figure.GetChild(i)->gameObject().name() == vocab::kHealthBarName) ++n;
  return n;
}

// The figure makes the bar by its registered name, once, and finds it again after.
TEST(HealthShownTest, TheBarIsMadeOnlyWhenAskedAndOnlyOnce) {
  auto world = GameWorld(FreshDir("assets"));
  Probe& figure = world->MakeProbe("Figure");
  Ref<GameObject> bar;
  // With false and no bar yet, the call returns null and adds nothing to the figure.
  EXPECT_EQ(HealthShownOver(figure, bar, 1.5f, false), nullptr);
  EXPECT_EQ(BarsUnder(figure.transform()), 0);

  HealthShown* shown = HealthShownOver(figure, bar, 1.5f, true);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(bar.get(), nullptr);
  EXPECT_EQ(bar->GetComponent<HealthBar>(), dynamic_cast<HealthBar*>(shown));
  EXPECT_FLOAT_EQ(bar->transform().localPosition().y, 1.5f);
  EXPECT_FALSE(bar->activeSelf());  // whole until told otherwise
  // One of four is less than whole, so the hidden bar turns itself on.
  shown->Show(1, 4);
  EXPECT_TRUE(bar->activeSelf());

  EXPECT_EQ(HealthShownOver(figure, bar, 1.5f, true), shown);
  // False only forbids making a bar: one already held in the Ref is still returned.
  EXPECT_EQ(HealthShownOver(figure, bar, 1.5f, false), shown);
  EXPECT_EQ(BarsUnder(figure.transform()), 1);
}

// A program that registers no health bar (a tool without the HUD) still hurts its figures.
TEST(HealthShownTest, WithoutABarTypeTheFiguresAreHurtAndShowNothing) {
  World world;
  GameObject& building = world.scene().CreateGameObject("Building");
  auto& stats = building.AddComponent<BuildingStats>();
  stats.health = 200;
  GameObject& zombie = world.scene().CreateGameObject("Zombie");
  auto& enemy = zombie.AddComponent<EnemyStats>();
  enemy.health = 100;
  world.Frames(1);

  stats.TakeDamage(50);
  enemy.TakeDamage(30);
  // The building loses from health itself, 200 - 50 = 150; the zombie from currentHealth, 100 - 30
  // = 70.
  EXPECT_FLOAT_EQ(stats.health, 150);
  EXPECT_FLOAT_EQ(enemy.currentHealth, 70);
  EXPECT_EQ(stats.healthBar.get(), nullptr);
  EXPECT_EQ(enemy.healthBar.get(), nullptr);
  EXPECT_EQ(BarsUnder(building.transform()), 0);
  EXPECT_EQ(BarsUnder(zombie.transform()), 0);
}

}  // namespace
}  // namespace nf::test
