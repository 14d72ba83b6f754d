// The settings screen on the real scenes, played through the console: opened from the main menu
// and from a map's pause window, a change is stored at once, applied at once, and read and
// applied again by the next scene.

#include "ScriptedGame.h"

#include "core/Vocabulary.h"
#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <string>

namespace nf::test {
namespace {

constexpr const char* kOptions = "UI/SettingsPanel/Screen/Window/Options/";

class SettingsScreen : public ::testing::Test {
 protected:
  /// A tap, and the frame in which its click is handled.
  void TapOn(const std::string& path) {
    game.Run("tap " + path);
    game.Run("step 1");
  }
  void Tap(const std::string& option) { TapOn(kOptions + option); }
  std::string ValueOf(const std::string& path) {
    return game.Value(std::string("get ") + kOptions + path + ":Text.text").get<std::string>();
  }
  int Stored(std::string_view key) { return game.Value("pref get " + std::string(key)).get<int>(); }
  bool ScreenShown() { return game.Shown("UI/SettingsPanel/Screen"); }
  Audio& audio() { return *game.app.system<Audio>(); }
  UiSystem& ui() { return *game.app.system<UiSystem>(); }
  float JoystickAnchorX() {
    return game.scene().Find("UI/Joystick")->GetComponent<RectTransform>()->anchorMin.x;
  }

  ScriptedGame game;
};

TEST_F(SettingsScreen, FromTheMenuAChangeIsStoredAppliedAndHoldsOnTheMap) {
  game.Run("pref set News 1");
  game.Run("scene MainMenu");
  game.Run("step 5");
  EXPECT_FALSE(ScreenShown());
  TapOn("UI/Bottom/Settings");
  ASSERT_TRUE(ScreenShown());
  EXPECT_EQ(ValueOf("Music/Value"), "70%");
  EXPECT_EQ(ValueOf("LeftHanded/Switch/Value"), "Off");

  Tap("Music/Down");
  Tap("Music/Down");
  EXPECT_EQ(ValueOf("Music/Value"), "50%");
  EXPECT_EQ(Stored(vocab::kOptionMusicVolume), 50);
  EXPECT_FLOAT_EQ(audio().musicVolume, 0.5f);
  Tap("LeftHanded/Switch");
  EXPECT_EQ(ValueOf("LeftHanded/Switch/Value"), "On");
  EXPECT_EQ(Stored(vocab::kOptionLeftHanded), 1);
  // Shadows from what is drawn now: none without a GPU, so the switch turns them on.
  const bool drawn = game.app.system<Renderer>()->shadows();
  EXPECT_EQ(ValueOf("Shadows/Switch/Value"), drawn ? "On" : "Off");
  Tap("Shadows/Switch");
  EXPECT_EQ(game.app.system<Renderer>()->shadows(), !drawn);
  EXPECT_EQ(Stored(vocab::kOptionShadows), drawn ? Renderer::kShadowsOff : Renderer::kShadowsOn);
  EXPECT_EQ(ValueOf("Shadows/Switch/Value"), drawn ? "Off" : "On");
  TapOn("UI/SettingsPanel/Screen/Window/Close");
  EXPECT_FALSE(ScreenShown());

  // A fresh start would have the audio's own volume: the map's start puts the stored one back,
  // and its movement joystick is on the right.
  audio().musicVolume = 1;
  game.Run("scene Map_0");
  game.Run("step 5");
  EXPECT_FLOAT_EQ(audio().musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(JoystickAnchorX(), 1);
  EXPECT_TRUE(game.Complaints().empty()) << game.Complaints().front();
  // Nothing has bitten yet, and a script sees no device to shake.
  const Json rumble = game.Run("rumble");
  EXPECT_EQ(rumble["count"], 0);
  EXPECT_EQ(rumble["device"], false);
  EXPECT_TRUE(rumble["requests"].empty());
}

TEST_F(SettingsScreen, FromThePauseWindowAChangeIsStoredAppliedAndHoldsOnTheMenu) {
  game.Run("scene Map_0");
  game.Run("step 5");
  EXPECT_FLOAT_EQ(JoystickAnchorX(), 0);
  TapOn("UI/PauseButton");
  ASSERT_TRUE(game.Shown("UI/PausePanel"));
  TapOn("UI/PausePanel/Window/Settings");
  ASSERT_TRUE(ScreenShown());
  EXPECT_EQ(ValueOf("Scale/Value"), "100%");

  for (int i = 0; i < 5; ++i)
    Tap("Scale/Up");
  EXPECT_EQ(ValueOf("Scale/Value"), "150%");
  Tap("Scale/Up");  // beyond the largest size: it stays there
  EXPECT_EQ(ValueOf("Scale/Value"), "150%");
  EXPECT_EQ(Stored(vocab::kOptionInterfaceScale), 150);
  EXPECT_FLOAT_EQ(ui().interfaceScale(), 1.5f);
  Tap("Effects/Down");
  EXPECT_FLOAT_EQ(audio().effectsVolume, 0.9f);
  Tap("Shake/Switch");
  EXPECT_EQ(Stored(vocab::kOptionScreenShake), 0);
  // Left-handed at once, paused or not.
  Tap("LeftHanded/Switch");
  game.Run("step 1");
  EXPECT_FLOAT_EQ(JoystickAnchorX(), 1);
  // The back button closes the settings first; the game stays paused under them.
  game.Run("back");
  game.Run("step 2");
  EXPECT_FALSE(ScreenShown());
  EXPECT_TRUE(game.Shown("UI/PausePanel"));
  EXPECT_EQ(game.Run("time")["timeScale"].get<double>(), 0);
  TapOn("UI/PausePanel/Window/Settings");
  TapOn("UI/SettingsPanel/Screen/Window/Close");
  EXPECT_FALSE(ScreenShown());
  EXPECT_TRUE(game.Shown("UI/PausePanel"));

  ui().SetInterfaceScale(1);
  audio().effectsVolume = 1;
  TapOn("UI/PausePanel/Window/Menu");
  game.Run("step 150");  // the fade runs on unscaled time
  ASSERT_EQ(game.scene().name(), "MainMenu");
  EXPECT_FLOAT_EQ(ui().interfaceScale(), 1.5f);
  EXPECT_FLOAT_EQ(audio().effectsVolume, 0.9f);
  TapOn("UI/NewsPanel/Window/Close");
  TapOn("UI/Bottom/Settings");
  EXPECT_EQ(ValueOf("Scale/Value"), "150%");
  EXPECT_EQ(ValueOf("Effects/Value"), "90%");
  EXPECT_EQ(ValueOf("Shake/Switch/Value"), "Off");
  EXPECT_EQ(ValueOf("LeftHanded/Switch/Value"), "On");
}

TEST_F(SettingsScreen, StoredNonsenseIsShownAndAppliedInRange) {
  game.Run("pref set News 1");
  game.Run("pref set Option.MusicVolume 999");
  game.Run("pref set Option.EffectsVolume -5");
  game.Run("pref set Option.InterfaceScale 7");
  game.Run("scene MainMenu");
  game.Run("step 2");
  EXPECT_FLOAT_EQ(audio().musicVolume, 1);
  EXPECT_FLOAT_EQ(audio().effectsVolume, 0);
  EXPECT_FLOAT_EQ(ui().interfaceScale(), 0.8f);
  TapOn("UI/Bottom/Settings");
  EXPECT_EQ(ValueOf("Music/Value"), "100%");
  EXPECT_EQ(ValueOf("Effects/Value"), "0%");
  EXPECT_EQ(ValueOf("Scale/Value"), "80%");
}

}  // namespace
}  // namespace nf::test
