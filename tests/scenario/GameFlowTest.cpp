// The whole game as a player goes through it: the loading scene hands over to the menu, a map
// is unlocked with stored fuel and started in Horde mode, the run is lost, and back in the menu
// the map shows its new Horde best.

#include "ScriptedGame.h"

namespace nf::test {
namespace {

TEST(GameFlow, FromTheLoadingSceneThroughAnUnlockedMapsHordeRunBackToItsBestScore) {
  ScriptedGame game;
  game.Run("pref set FuelCanister 3");  // the second map's price
  game.Run("scene Loading");
  game.Run("wait 1");
  ASSERT_EQ(game.scene().name(), "MainMenu");
  game.Run("tap UI/NewsPanel/Window/Close");

  const std::string card = "UI/Maps/Content/MapPage/Map_1";
  EXPECT_TRUE(game.Shown(card + "/Price"));
  game.Run("tap " + card);
  game.Run("tap UI/UnlockPanel/Window/UnlockButton");
  EXPECT_EQ(game.Value("pref get FuelCanister"), 0);
  EXPECT_EQ(game.Value("pref get Map_1"), 1);
  EXPECT_TRUE(game.Shown(card + "/Scores"));
  game.Run("tap " + card);
  game.Run("tap " + card + "/Modes/Horde");
  game.Run("wait 1");
  ASSERT_EQ(game.scene().name(), "Map_1");
  EXPECT_EQ(game.Value("pref get ModType"), 1);

  // One night survived, and the run lost in the next.
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 4");
  game.Run("call GameLogic:GameLogic.NightSurvived");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 4");
  game.Run("call Survivor:CharacterStats.TakeDamage 100000 true");
  game.Run("wait 2");
  ASSERT_TRUE(game.Shown("UI/GameOver"));
  EXPECT_EQ(game.Value("get UI/GameOver/Score:Text.text"), "1");
  EXPECT_EQ(game.Value("pref get Map_1_Score_Horde"), 1);

  game.Run("tap UI/GameOver/Menu");
  game.Run("wait 1");
  ASSERT_EQ(game.scene().name(), "MainMenu");
  EXPECT_FALSE(game.Shown("UI/NewsPanel"));  // once only
  EXPECT_EQ(game.Value("get " + card + "/Scores/Horde:Text.text"), "1");
  EXPECT_EQ(game.Value("get " + card + "/Scores/Classic:Text.text"), "0");
  EXPECT_EQ(game.Value("get UI/Maps/Content/MapPage/Map_0/Scores/Horde:Text.text"), "0");
  const std::vector<std::string> complaints = game.Complaints();
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
}  // namespace nf::test
