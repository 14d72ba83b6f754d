// The first map's pause, windows and game-over screen played through the console with its own
// interface, as a script would: every button reaches the map's buttons behaviour.

#include "ScriptedGame.h"

namespace nf::test {
namespace {

class MapFlow : public ::testing::Test {
 protected:
  double TimeScale() { return game.Run("time")["timeScale"].get<double>(); }

  ScriptedGame game;
};

TEST_F(MapFlow, ThePauseButtonHoldsTheCountdownAndContinueLetsTheNightGoOn) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 1.2");
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(game.Run("tap UI/PauseButton")["selected"], "PauseButton");
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), false);
  const Json sun = game.Value("get Sun:Light.intensity");
  const Json survivor = game.Value("get Survivor:Transform.position");
  const double gameTime = game.Run("time")["time"].get<double>();

  game.Run("step 100");  // two seconds
  EXPECT_EQ(game.Run("time")["time"].get<double>(), gameTime);
  EXPECT_EQ(game.Value("get Sun:Light.intensity"), sun);
  EXPECT_EQ(game.Value("get Survivor:Transform.position"), survivor);
  EXPECT_EQ(game.Value("count Enemy"), 0);

  game.Run("tap UI/PausePanel/Window/Continue");
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), true);
  game.Run("wait 1.7");  // 2.9 s into the night
  EXPECT_EQ(game.Value("count Enemy"), 0);
  game.Run("wait 0.2");
  EXPECT_EQ(game.Value("count Enemy"), 1);
}

TEST_F(MapFlow, TheDaysButtonsOpenTheWindowsAndTheFreeMoneyPaysNothing) {
  // A player who has had the new player's gift and spent it.
  game.Run("pref set StarterGift 1");
  game.Run("pref set Money 0");
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/ShopButton");
  game.Run("step 1");  // the shop's list is laid out when it is first drawn
  EXPECT_TRUE(game.Shown("UI/ShopPanel"));
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), false);

  game.Run("tap UI/ShopPanel/Window/MoneyShopButton");
  EXPECT_TRUE(game.Shown("UI/MoneyShopPanel"));
  game.Run("tap UI/MoneyShopPanel/Window/FreeMoney");
  game.Run("wait 1");
  EXPECT_EQ(game.Value("pref get Money"), 0);
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.money"), 0);
  EXPECT_EQ(game.Value("get UI/Top/Money:Text.text"), "0");
  game.Run("tap UI/MoneyShopPanel/Window/Close");
  EXPECT_FALSE(game.Shown("UI/MoneyShopPanel"));

  // Too poor for the first kind: the money shop takes the not-enough-money window's place.
  game.Run("tap UI/ShopPanel/Window/List/0");
  EXPECT_TRUE(game.Shown("UI/NotEnoughMoneyPanel"));
  game.Run("tap UI/NotEnoughMoneyPanel/Window/MoneyShopButton");
  EXPECT_FALSE(game.Shown("UI/NotEnoughMoneyPanel"));
  EXPECT_TRUE(game.Shown("UI/MoneyShopPanel"));
  game.Run("tap UI/MoneyShopPanel/Window/Close");
  game.Run("tap UI/ShopPanel/Window/List/0");
  game.Run("tap UI/NotEnoughMoneyPanel/Window/Close");
  EXPECT_FALSE(game.Shown("UI/NotEnoughMoneyPanel"));

  game.Run("tap UI/ShopPanel/Window/Close");
  EXPECT_FALSE(game.Shown("UI/ShopPanel"));
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), true);
  game.Run("tap UI/DayPanel/DemolishButton");
  EXPECT_EQ(game.Value("get #GameLogic:BuildAndDemolish.buildMode"), 1);  // Removing
  game.Run("tap UI/DayPanel/DemolishButton");
  EXPECT_EQ(game.Value("get #GameLogic:BuildAndDemolish.buildMode"), 2);  // None
}

// The game-over screen and the pause window both lead to the menu or to the same map again; the
// scene named last is the one the fade loads, and the map starts afresh out of the pause.
TEST_F(MapFlow, TheGameOverScreenAndThePauseWindowLeadToTheMenuOrTheSameMapAgain) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("call #GameLogic:GameLogic.GameOver");
  game.Run("wait 1.6");
  EXPECT_TRUE(game.Shown("UI/GameOver"));
  game.Run("tap UI/GameOver/Menu");
  EXPECT_EQ(game.Value("get Fader:Fade.levelToLoad"), "MainMenu");
  game.Run("tap UI/GameOver/Again");
  EXPECT_EQ(game.Value("get Fader:Fade.levelToLoad"), "Map_0");
  game.Run("step 15");
  EXPECT_EQ(game.Run("time")["scene"], "Map_0");
  EXPECT_FALSE(game.Shown("UI/GameOver"));
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.gameOver"), false);

  game.Run("wait 1.6");
  game.Run("tap UI/PauseButton");
  game.Run("tap UI/PausePanel/Window/Menu");
  EXPECT_EQ(game.Value("get Fader:Fade.levelToLoad"), "MainMenu");
  game.Run("tap UI/PausePanel/Window/Again");
  EXPECT_EQ(game.Value("get Fader:Fade.levelToLoad"), "Map_0");
  game.Run("step 15");
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  // The new scene's first day is coming.
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 0);
  game.Run("wait 1.6");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);

  EXPECT_FALSE(game.app.quitRequested());
  game.Run("tap UI/PauseButton");
  game.Run("tap UI/PausePanel/Window/Quit");
  EXPECT_TRUE(game.app.quitRequested());
}

// Leaving for a scene that cannot be loaded, from the pause window: the screen darkens, then
// clears again over the map still there with a line that tells why (the log holds it too); the
// window still works, a later change of scene goes as ever, and the line goes after a while.
TEST_F(MapFlow, AFadeToASceneThatCannotBeLoadedClearsAgainOverTheMapAndSaysWhy) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  auto shade = [&] { return game.Value("get Fader:Image.color")[3].get<float>(); };
  ASSERT_EQ(shade(), 0);
  game.Run("tap UI/PauseButton");
  ASSERT_EQ(TimeScale(), 0);
  game.Run("log");  // only what comes next
  game.Run("call Fader:Fade.FadeToLevel Nowhere");
  game.Run("step 13");  // the quarter second of darkening, on real time
  EXPECT_EQ(game.Run("time")["scene"], "Map_0");
  const Json lines = game.Run("log")["lines"];
  ASSERT_EQ(lines.size(), 1u) << lines.dump();
  EXPECT_THAT(lines[0].get<std::string>(), testing::HasSubstr("cannot load scene \"Nowhere\""));

  game.Run("step 15");
  EXPECT_EQ(shade(), 0);
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  ASSERT_TRUE(game.Answer("exists Fader/Notice")["active"] == true);
  const std::string notice = game.Value("get Fader/Notice:Text.text");
  EXPECT_THAT(notice, testing::HasSubstr("Could not open \"Nowhere\""));
  EXPECT_THAT(notice, testing::HasSubstr("Nowhere.json"));  // the file it looked for
  game.Run("step 300");                                     // six seconds
  EXPECT_FALSE(game.Shown("Fader/Notice"));

  game.Run("tap UI/PausePanel/Window/Menu");
  game.Run("step 6");
  EXPECT_GT(shade(), 0.3f);  // darkening again
  game.Run("step 10");
  EXPECT_EQ(game.Run("time")["scene"], "MainMenu");
}

}  // namespace
}  // namespace nf::test
