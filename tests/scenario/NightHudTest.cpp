// The first map's night pill, dawn banner, money count and death shade played through the
// console: the captions and numbers through a night and the next day, and the last seconds of a
// run.

#include "ScriptedGame.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf::test {
namespace {

class NightHud : public ::testing::Test {
 protected:
  ScriptedGame game;

  std::string Caption() { return game.Value("get UI/Top/Night/Caption:Text.text"); }
  std::string Count() { return game.Value("get UI/Top/Night:Text.text"); }
  std::string Left() { return game.Value("get UI/Top/Night/Left:Text.text"); }
  int Money() { return std::stoi(game.Value("get UI/Top/Money:Text.text").get<std::string>()); }
  /// Frames one at a time until the console's `get` answers `value` (at most 10 s).
  void StepUntil(const std::string& get, const Json& value) {
    for (int i = 0; i < 500 && game.Value("get " + get) != value; ++i)
      game.Run("step 1");
    ASSERT_EQ(game.Value("get " + get), value) << get;
  }
  void Kill(int n) {
    for (int i = 0; i < n; ++i)
      game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
    game.Run("step 1");
  }
};

TEST_F(NightHud, ThePillCountsNightsByDayAndKillsWithTheZombiesLeftByNight) {
  game.Run("scene Map_0");
  game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
  game.Run("wait 1.6");
  EXPECT_EQ(Caption(), "Night");
  EXPECT_EQ(Count(), "0");
  EXPECT_FALSE(game.Shown("UI/Top/Night/Left"));

  game.Run("tap UI/DayPanel/NightButton");
  game.Run("step 1");
  EXPECT_EQ(Caption(), "Kills");
  EXPECT_EQ(Count(), "0");
  ASSERT_TRUE(game.Shown("UI/Top/Night/Left"));
  EXPECT_EQ(Left(), "10 left");  // the whole wave is still to come during the countdown
  game.Run("wait 3.05");
  EXPECT_EQ(game.Value("count Enemy"), 1);
  EXPECT_EQ(Left(), "10 left");  // one standing, nine to come
  game.Run("wait 2");
  EXPECT_EQ(game.Value("count Enemy"), 10);

  Kill(3);
  EXPECT_EQ(Count(), "3");
  EXPECT_EQ(Left(), "7 left");
  Kill(6);
  EXPECT_EQ(Count(), "9");
  EXPECT_EQ(Left(), "1 left");
  Kill(1);
  EXPECT_EQ(Left(), "0 left");

  StepUntil("#GameLogic:GameLogic.statusMode", 1);  // the next day
  game.Run("step 1");
  EXPECT_EQ(Caption(), "Night");
  EXPECT_EQ(Count(), "1");
  EXPECT_FALSE(game.Shown("UI/Top/Night/Left"));

  // The second night starts its kill count where the run is, and has a bigger wave.
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("step 1");
  EXPECT_EQ(Caption(), "Kills");
  EXPECT_EQ(Count(), "10");
  EXPECT_EQ(Left(), "15 left");
}

TEST_F(NightHud, DawnShowsTheBannerForTwoSecondsAndCountsThePaidMoneyUp) {
  game.Run("scene Map_0");
  game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 5.1");
  EXPECT_FALSE(game.Shown("UI/Dawn/Banner"));
  Kill(10);
  // Each coin left lying at dawn pays 40; three more lie by the gate.
  game.Run("set #GameLogic:GameLogic.minMoney 40");
  game.Run("set #GameLogic:GameLogic.maxMoney 40");
  for (int i = 0; i < 3; ++i)
    game.scene().CreateGameObject("Coin").SetTag("Money");
  const int coins = game.Value("count Money");
  const int before = game.Value("get #GameLogic:GameLogic.money");
  const int paid = before + 40 * coins;

  StepUntil("#GameLogic:GameLogic.night", 1);
  game.Run("step 1");
  EXPECT_EQ(game.Value("get UI/Top/Night/Caption:Text.text"), "Night");
  EXPECT_EQ(game.Value("get UI/Top/Night:Text.text"), "1");
  ASSERT_TRUE(game.Shown("UI/Dawn/Banner"));
  EXPECT_EQ(game.Value("get UI/Dawn/Banner/Label:Text.text"), "Night 1 survived");
  EXPECT_EQ(Money(), before);

  StepUntil("#GameLogic:GameLogic.statusMode", 1);  // the day, 1.5 s after dawn: the pay
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.money"), paid);
  EXPECT_EQ(Money(), before);
  game.Run("wait 0.3");
  EXPECT_GT(Money(), before);
  EXPECT_LT(Money(), paid);
  EXPECT_TRUE(game.Shown("UI/Dawn/Banner"));  // two seconds are not over yet
  game.Run("wait 0.8");
  EXPECT_EQ(Money(), paid);
  EXPECT_FALSE(game.Shown("UI/Dawn/Banner"));
  // Money spent shows at once, not counted.
  game.Run("call #GameLogic:GameLogic.GetMoney -30");
  EXPECT_EQ(Money(), paid - 30);
}

TEST_F(NightHud, TheScreenDarkensInTheLastSecondsAndThePanelTakesOver) {
  game.Run("scene Map_0");
  game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
  game.Run("wait 1.6");
  auto alpha = [&] { return game.Value("get UI/DeathDim:Image.color")[3].get<float>(); };
  EXPECT_EQ(alpha(), 0);
  game.Run("call #GameLogic:GameLogic.GameOver");
  game.Run("wait 0.4");
  const float early = alpha();
  game.Run("wait 0.6");
  const float later = alpha();
  EXPECT_GT(early, 0.1f);
  EXPECT_GT(later, early);
  EXPECT_LT(later, 0.85f);
  EXPECT_FALSE(game.Shown("UI/GameOver"));
  game.Run("wait 0.6");
  EXPECT_TRUE(game.Shown("UI/GameOver"));
  EXPECT_EQ(alpha(), 0);
}

}  // namespace
}  // namespace nf::test
