// The phone's back button and the trip to the background, played through the console on the
// real scenes: back pauses a map and goes on again, asks in the menu before the game quits, and a
// map that was away comes back paused and silent until Continue.

#include "ScriptedGame.h"

#include "platform/audio/Audio.h"

namespace nf::test {
namespace {

class BackButton : public ::testing::Test {
 protected:
  double TimeScale() { return game.Run("time")["timeScale"].get<double>(); }
  double GameTime() { return game.Run("time")["time"].get<double>(); }
  bool SoundHeld() { return game.app.system<Audio>()->paused(); }
  /// The back key goes down in the next frame and up in the one after.
  void Back() {
    game.Run("back");
    game.Run("step 2");
  }
  void NightRunning() {
    game.Run("scene Map_0");
    game.Run("wait 1.6");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 1.2");
  }

  ScriptedGame game;
};

TEST_F(BackButton, PausesTheNightAndASecondPressLetsItGoOn) {
  NightRunning();
  Back();
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_TRUE(SoundHeld());
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), false);
  const double stopped = GameTime();
  game.Run("step 50");
  EXPECT_EQ(GameTime(), stopped);

  Back();
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(SoundHeld());
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), true);
  game.Run("step 5");
  EXPECT_GT(GameTime(), stopped);
}

TEST_F(BackButton, EscapeOnTheDesktopIsTheSameBackButton) {
  NightRunning();
  game.Run("key escape down");
  game.Run("step 1");
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  game.Run("step 5");  // held down, it presses only once
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  game.Run("key escape up");
  game.Run("step 1");
  game.Run("key escape down");
  game.Run("step 1");
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 1);
}

TEST_F(BackButton, InTheMenuAsksBeforeQuittingAndAPressAgainClosesTheQuestion) {
  game.Run("scene MainMenu");
  game.Run("step 2");
  game.Run("call Menu:MainMenu.Close");  // the news of the very first start
  EXPECT_FALSE(game.Shown("UI/QuitPanel"));
  Back();
  EXPECT_TRUE(game.Shown("UI/QuitPanel"));
  EXPECT_EQ(game.Value("get UI/QuitPanel/Window/Message:Text.text"), "Quit the game?");
  Back();
  EXPECT_FALSE(game.Shown("UI/QuitPanel"));
  EXPECT_FALSE(game.app.quitRequested());

  Back();
  game.Run("tap UI/QuitPanel/Window/Stay");
  EXPECT_FALSE(game.Shown("UI/QuitPanel"));
  EXPECT_FALSE(game.app.quitRequested());
  Back();
  game.Run("tap UI/QuitPanel/Window/Quit");
  EXPECT_TRUE(game.app.quitRequested());
}

// Back steps out of the window on top first, one window a press, and pauses only once the day's
// screen is bare: the shop and the windows over it, the question before a demolition.
TEST_F(BackButton, ClosesTheTopWindowOfTheDayBeforeItPauses) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/ShopButton");
  game.Run("call #GameLogic:Shop.OpenMoneyShop");
  game.Run("step 1");
  ASSERT_TRUE(game.Shown("UI/ShopPanel"));
  ASSERT_TRUE(game.Shown("UI/MoneyShopPanel"));
  Back();
  EXPECT_FALSE(game.Shown("UI/MoneyShopPanel"));
  EXPECT_TRUE(game.Shown("UI/ShopPanel"));
  Back();
  EXPECT_FALSE(game.Shown("UI/ShopPanel"));
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(game.Value("get #MainCamera:CameraMovement.enabled"), true);
  game.scene().Find("UI/DemolishQuestion")->SetActive(true);
  Back();
  EXPECT_FALSE(game.Shown("UI/DemolishQuestion"));
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  Back();
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
}

// In the menu, an open window closes before the question to quit is asked.
TEST_F(BackButton, InTheMenuClosesAnOpenWindowBeforeAskingToQuit) {
  game.Run("scene MainMenu");
  game.Run("step 2");
  ASSERT_TRUE(game.Shown("UI/NewsPanel"));  // the very first start brings the news
  Back();
  EXPECT_FALSE(game.Shown("UI/NewsPanel"));
  EXPECT_FALSE(game.Shown("UI/QuitPanel"));
  for (const char* open : {"call Menu:MainMenu.OpenControl", "call Menu:MainMenu.OpenShop"}) {
    SCOPED_TRACE(open);
    game.Run(open);
    game.Run("step 1");
    Back();
    EXPECT_FALSE(game.Shown("UI/ControlPanel"));
    EXPECT_FALSE(game.Shown("UI/ShopPanel"));
    EXPECT_FALSE(game.Shown("UI/QuitPanel"));
  }
  Back();
  EXPECT_TRUE(game.Shown("UI/QuitPanel"));
}

// The frame loop holds the sound while the game is away and lets it go on its return; the map
// hears where it was in its next frame and pauses, and the sound stays held with the pause.
TEST_F(BackButton, BackFromTheBackgroundTheMapWaitsPausedAndSilentUntilContinue) {
  NightRunning();
  Audio& audio = *game.app.system<Audio>();
  audio.Pause(true);
  game.Run("background");
  audio.Pause(false);
  game.Run("step 1");
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_TRUE(SoundHeld());
  const double stopped = GameTime();
  const Json enemies = game.Value("count Enemy");
  game.Run("step 150");  // three seconds: past the countdown, were the night running
  EXPECT_EQ(GameTime(), stopped);
  EXPECT_EQ(game.Value("count Enemy"), enemies);

  // Away again while paused: still paused, not toggled back on.
  game.Run("background");
  game.Run("step 1");
  EXPECT_TRUE(game.Shown("UI/PausePanel"));

  game.Run("tap UI/PausePanel/Window/Continue");
  EXPECT_FALSE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(SoundHeld());
}

TEST_F(BackButton, AMapLeftFromThePauseLeavesNoSoundHeldInTheMenu) {
  NightRunning();
  Back();
  ASSERT_TRUE(SoundHeld());
  game.Run("tap UI/PausePanel/Window/Menu");
  game.Run("step 150");  // the fade runs on unscaled time
  ASSERT_EQ(game.scene().name(), "MainMenu");
  EXPECT_FALSE(SoundHeld());
}

}  // namespace
}  // namespace nf::test
