// The first map's pause, windows and game-over screen played through the console with its own
// interface, as a script would: every button reaches the map's buttons behaviour.

#include "../platform/TestSupport.h"

#include "game/GameTypes.h"
#include "platform/console/Console.h"

namespace nf::test {
namespace {

class MapFlow : public ::testing::Test {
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
  bool Shown(const std::string& path) { return Run("exists " + path)["active"].get<bool>(); }
  double TimeScale() { return Run("time")["timeScale"].get<double>(); }
};

TEST_F(MapFlow, ThePauseButtonHoldsTheCountdownAndContinueLetsTheNightGoOn) {
  Run("scene Map_0");
  Run("wait 1.6");
  Run("tap UI/DayPanel/NightButton");
  Run("wait 1.2");
  EXPECT_FALSE(Shown("UI/PausePanel"));
  EXPECT_EQ(Run("tap UI/PauseButton")["selected"], "PauseButton");
  EXPECT_TRUE(Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_EQ(Value("get #MainCamera:CameraMovement.enabled"), false);
  const Json sun = Value("get Sun:Light.intensity");
  const Json survivor = Value("get Survivor:Transform.position");
  const double gameTime = Run("time")["time"].get<double>();

  Run("step 100");  // two seconds
  EXPECT_EQ(Run("time")["time"].get<double>(), gameTime);
  EXPECT_EQ(Value("get Sun:Light.intensity"), sun);
  EXPECT_EQ(Value("get Survivor:Transform.position"), survivor);
  EXPECT_EQ(Value("count Enemy"), 0);

  Run("tap UI/PausePanel/Window/Continue");
  EXPECT_FALSE(Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(Value("get #MainCamera:CameraMovement.enabled"), true);
  Run("wait 1.7");  // 2.9 s into the night
  EXPECT_EQ(Value("count Enemy"), 0);
  Run("wait 0.2");
  EXPECT_EQ(Value("count Enemy"), 1);
}

TEST_F(MapFlow, TheDaysButtonsOpenTheWindowsAndTheFreeMoneyPaysNothing) {
  Run("pref set Money 0");
  Run("scene Map_0");
  Run("wait 1.6");
  Run("tap UI/DayPanel/ShopButton");
  Run("step 1");  // the shop's list is laid out when it is first drawn
  EXPECT_TRUE(Shown("UI/ShopPanel"));
  EXPECT_EQ(Value("get #MainCamera:CameraMovement.enabled"), false);

  Run("tap UI/ShopPanel/Window/MoneyShopButton");
  EXPECT_TRUE(Shown("UI/MoneyShopPanel"));
  Run("tap UI/MoneyShopPanel/Window/FreeMoney");
  Run("wait 1");
  EXPECT_EQ(Value("pref get Money"), 0);
  EXPECT_EQ(Value("get #GameLogic:GameLogic.money"), 0);
  EXPECT_EQ(Value("get UI/Top/Money:Text.text"), "0");
  Run("tap UI/MoneyShopPanel/Window/Close");
  EXPECT_FALSE(Shown("UI/MoneyShopPanel"));

  // Too poor for the first kind: the money shop takes the not-enough-money window's place.
  Run("tap UI/ShopPanel/Window/List/0");
  EXPECT_TRUE(Shown("UI/NotEnoughMoneyPanel"));
  Run("tap UI/NotEnoughMoneyPanel/Window/MoneyShopButton");
  EXPECT_FALSE(Shown("UI/NotEnoughMoneyPanel"));
  EXPECT_TRUE(Shown("UI/MoneyShopPanel"));
  Run("tap UI/MoneyShopPanel/Window/Close");
  Run("tap UI/ShopPanel/Window/List/0");
  Run("tap UI/NotEnoughMoneyPanel/Window/Close");
  EXPECT_FALSE(Shown("UI/NotEnoughMoneyPanel"));

  Run("tap UI/ShopPanel/Window/Close");
  EXPECT_FALSE(Shown("UI/ShopPanel"));
  EXPECT_EQ(Value("get #MainCamera:CameraMovement.enabled"), true);
  Run("tap UI/DayPanel/DemolishButton");
  EXPECT_EQ(Value("get #GameLogic:BuildAndDemolish.buildMode"), 1);  // Removing
  Run("tap UI/DayPanel/DemolishButton");
  EXPECT_EQ(Value("get #GameLogic:BuildAndDemolish.buildMode"), 2);  // None
}

// The game-over screen and the pause window both lead to the menu or to the same map again; the
// scene named last is the one the fade loads, and the map starts afresh out of the pause.
TEST_F(MapFlow, TheGameOverScreenAndThePauseWindowLeadToTheMenuOrTheSameMapAgain) {
  Run("scene Map_0");
  Run("wait 1.6");
  Run("call #GameLogic:GameLogic.GameOver");
  Run("wait 1.6");
  EXPECT_TRUE(Shown("UI/GameOver"));
  Run("tap UI/GameOver/Menu");
  EXPECT_EQ(Value("get Fader:Fade.levelToLoad"), "MainMenu");
  Run("tap UI/GameOver/Again");
  EXPECT_EQ(Value("get Fader:Fade.levelToLoad"), "Map_0");
  Run("step 15");
  EXPECT_EQ(Run("time")["scene"], "Map_0");
  EXPECT_FALSE(Shown("UI/GameOver"));
  EXPECT_EQ(Value("get #GameLogic:GameLogic.gameOver"), false);

  Run("wait 1.6");
  Run("tap UI/PauseButton");
  Run("tap UI/PausePanel/Window/Menu");
  EXPECT_EQ(Value("get Fader:Fade.levelToLoad"), "MainMenu");
  Run("tap UI/PausePanel/Window/Again");
  EXPECT_EQ(Value("get Fader:Fade.levelToLoad"), "Map_0");
  Run("step 15");
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(Shown("UI/PausePanel"));
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 0);  // the new scene's first day is coming
  Run("wait 1.6");
  EXPECT_EQ(Value("get #GameLogic:GameLogic.statusMode"), 1);

  EXPECT_FALSE(w.app.quitRequested());
  Run("tap UI/PauseButton");
  Run("tap UI/PausePanel/Window/Quit");
  EXPECT_TRUE(w.app.quitRequested());
}

}  // namespace
}  // namespace nf::test
