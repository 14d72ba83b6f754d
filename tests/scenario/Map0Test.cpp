// The first map played through the console, as a script would: a whole Classic night, the next
// day, then a game over with the best score stored.

#include "../platform/TestSupport.h"

#include "game/GameTypes.h"
#include "platform/console/Console.h"

namespace nf::test {
namespace {

class Map0 : public ::testing::Test {
 protected:
  World w;
  FixedClock clock{0.02};
  std::unique_ptr<Console> console;

  void SetUp() override {
    RegisterGameTypes(w.app.types());
    console = std::make_unique<Console>(w.app, clock);
    for (const auto& s : w.app.systems())
      s->RegisterCommands(*console);
  }
  Json Run(const std::string& line) {
    Json answer = *console->Execute(line);
    EXPECT_TRUE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
    return answer;
  }
  Json Value(const std::string& line) { return Run(line)["value"]; }
};

TEST_F(Map0, AClassicNightThenTheNextDayThenGameOverWithTheBestScore) {
  Run("scene Map_0");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 0);  // the scene's state at first
  Run("wait 1.6");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build

  const Json tap = Run("tap UI/DayPanel/NightButton");
  EXPECT_EQ(tap["selected"], "NightButton");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 0);  // Play
  EXPECT_EQ(Value("get UI/NightPanel/Countdown:Text.text"), "3");
  Run("wait 2.9");
  EXPECT_EQ(Value("count Enemy"), 0);
  Run("wait 0.15");
  EXPECT_EQ(Value("count Enemy"), 1);  // the wave begins at 3 s
  EXPECT_EQ(Value("get #GameLogic:WaveSpawner.countEnemyInWave"), 10);
  Run("wait 2");
  EXPECT_EQ(Value("count Enemy"), 10);

  for (int i = 0; i < 10; ++i)
    Run("call #Enemy:EnemyStats.TakeDamage 1000");
  Run("step 1");
  EXPECT_EQ(Value("count Enemy"), 0);
  EXPECT_EQ(Value("get #GameLogic:GameLogic.killedZombies"), 10);
  Run("wait 1.1");  // found gone within a second: the night is counted
  EXPECT_EQ(Value("get #GameLogic:GameLogic.night"), 1);
  Run("wait 1.6");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 1);
  EXPECT_EQ(Value("get UI/Top/Night:Text.text"), "1");
  EXPECT_EQ(Value("count Money"), 0);  // what the zombies dropped was paid out at dawn
  EXPECT_EQ(Value("get #GameLogic:GameLogic.money"), Value("pref get Money"));

  Run("call #GameLogic:GameLogic.GameOver");
  Run("wait 1.6");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 2);  // Waiting
  EXPECT_TRUE(Run("exists UI/GameOver")["active"].get<bool>());
  EXPECT_EQ(Value("get UI/GameOver/Score:Text.text"), "1");
  EXPECT_EQ(Value("get UI/GameOver/Best:Text.text"), "1");
  EXPECT_EQ(Value("pref get Map_0_Score"), 1);
}

}  // namespace
}  // namespace nf::test
