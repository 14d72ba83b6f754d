// The settings screen offers vibration only where the platform has a way to shake: a browser
// without the page's vibration call hides the row; elsewhere it shows, device or not yet.

#include "../scenario/ScriptedGame.h"

#include "platform/haptics/Rumble.h"

namespace nf::test {
namespace {

TEST(SettingsPanelVibration, TheRowHidesWhereThePlatformHasNoWayToShake) {
  struct Case {
    const char* name;
    bool absent, device, shown;
  };
  for (const Case& c :
       {Case{"no way to shake", true, false, false}, Case{"a device", false, true, true},
        Case{"none found yet", false, false, true},
        Case{"absent, then a device", true, true, true}}) {
    SCOPED_TRACE(c.name);
    ScriptedGame game;
    Rumble& rumble = *game.app.system<Rumble>();
    rumble.SetAbsent(c.absent);
    if (c.device) rumble.SetDevice([](float, uint32_t) { return true; });
    for (const char* scene : {"MainMenu", "Map_0"}) {
      SCOPED_TRACE(scene);
      game.Run(std::string("scene ") + scene);
      const std::string panel = "UI/SettingsPanel";  // the menu's and the map's alike
      game.Run("call " + panel + ":SettingsPanel.Open");
      EXPECT_EQ(game.Shown(panel + "/Screen/Window/Options/Vibration"), c.shown);
      EXPECT_TRUE(game.Shown(panel + "/Screen/Window/Options/Shake")) << "the other rows stay";
    }
  }
}

}  // namespace
}  // namespace nf::test
