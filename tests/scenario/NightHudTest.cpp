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

// Whatever moment of a run it is, the pill's caption names its number: the kills by night and on
// the game-over screen (in every mode, whatever the screen's own score), the nights by day even
// when a zombie falls then.
TEST_F(NightHud, ThePillsCaptionNamesItsNumberByDayByNightAndAtTheEndOfTheRun) {
  struct Case {
    const char* what;
    int mode;
    bool night;     // the night begins and three zombies fall
    bool gameOver;  // then the survivor falls and the end screen shows
    int dayKills;   // zombies that fall by day (one carried off by a trap after dawn)
    const char* caption;
    const char* count;
  } cases[] = {
      {"a new day", 0, false, false, 0, "Night", "0"},
      {"a kill by day", 0, false, false, 1, "Night", "0"},
      {"by night", 0, true, false, 0, "Kills", "3"},
      {"game over in the classic mode", 0, true, true, 0, "Kills", "3"},
      {"game over in the horde mode", 1, true, true, 0, "Kills", "3"},
      {"game over in the endless night", 2, true, true, 0, "Kills", "3"},
      {"game over by day", 0, false, true, 0, "Kills", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.Run("pref set ModType " + std::to_string(c.mode));
    game.Run("scene Map_0");
    game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
    game.Run("wait 1.6");
    for (int i = 0; i < c.dayKills; ++i)
      game.Run("call #GameLogic:GameLogic.ZombieCounter");
    if (c.night) {
      game.Run("tap UI/DayPanel/NightButton");
      game.Run("wait 5.1");
      ASSERT_GE(game.Value("count Enemy").get<int>(), 3);
      Kill(3);
    }
    if (c.gameOver) {
      game.Run("call #GameLogic:GameLogic.GameOver");
      game.Run("wait 1.6");
      ASSERT_TRUE(game.Shown("UI/GameOver"));
    }
    game.Run("step 1");
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(Count(), c.count);
  }
}

}  // namespace
}  // namespace nf::test
