// Every control a thumb can reach, on every screen the game meets, at every interface size and
// for either hand, in every screen a player reaches: at least 48 dp on each side (a dp is a
// 360th of the screen's short side), inside the part of the screen the notch leaves, and clear
// of every other control. The controls are the console's `controls` list, so whatever panel
// comes later is held to the same rule.

#include "PhoneScreen.h"
#include "ScriptedGame.h"

#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace nf::test {
namespace {

using Screen = PhoneScreen;

// A control's rectangle in screen pixels. The y axis points up from the bottom edge, so the top is
// y plus height and the bottom inset is the limit for y itself.
struct Box {
  std::string path;
  float x, y, width, height;
  float right() const { return x + width; }
  float top() const { return y + height; }
};

// One's path lies inside the other's: a button on a swiped page, a card's mode buttons.
bool Nested(const std::string& a, const std::string& b) {
  // The slash after the prefix keeps siblings apart: "Maps/Map_1/Modes" lies under "Maps/Map_1",
  // but "Maps/Map_10" does not. The length test comes first so that the index stays in range, and
  // equal paths do not count as nested.
  const auto under = [](const std::string& inner, const std::string& outer) {
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
  };
  return under(a, b) || under(b, a);
}

std::string Describe(const Box& b) {
  std::ostringstream s;
  s << b.path << " (" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << " px)";
  return s.str();
}

class Controls : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    const Screen& s = GetParam();
    game_ = std::make_unique<ScriptedGame>([&](ApplicationConfig& c) {
      c.screenWidth = s.width;
      c.screenHeight = s.height;
      c.safeArea = s.insets;
    });
  }

  ScriptedGame& game() { return *game_; }

  // Switches a window on or off directly, without the play that would bring it up. No frame runs
  // here; ExpectHeld steps one before it measures. A failed assertion leaves only this method, and
  // the scenario goes on.
  void Show(const std::string& path, bool shown) {
    GameObject* o = game().scene().Find(path);
    ASSERT_TRUE(o) << path;
    o->SetActive(shown);
  }

  // The screen as it is now, at every interface size and for either hand.
  void ExpectHeld(const std::string& state) {
    // Three sizes for two hands make six checks of each state.
    for (int percent : {80, 100, 150}) {
      for (bool left : {false, true}) {
        game().Run("pref set " + std::string(vocab::kOptionLeftHanded) + (left ? " 1" : " 0"));
        // The cast comes before the division: 80 gives 0.8, where whole numbers would give 0.
        game().app.system<UiSystem>()->SetInterfaceScale(static_cast<float>(percent) / 100);
        game().Run("step 1");
        std::ostringstream when;
        when << state << ", interface " << percent << " %, " << (left ? "left" : "right")
             << "-handed, " << GetParam().width << "x" << GetParam().height;
        Check(when.str());
      }
    }
    // Back to the usual size and the right hand, so that the scenario's next taps meet the default
    // layout.
    game().app.system<UiSystem>()->SetInterfaceScale(1);
    game().Run("pref set " + std::string(vocab::kOptionLeftHanded) + " 0");
    game().Run("step 1");
  }

  void Check(const std::string& when) {
    const Json answer = game().Run("controls");
    const Screen& s = GetParam();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // The limits below are worked out from the parameter's pixels, so they mean nothing if the
    // game runs at another size. A mismatch ends the check before it is counted.
    ASSERT_EQ(answer["screenWidth"].get<float>(), w);
    ASSERT_EQ(answer["screenHeight"].get<float>(), h);
    // With a short side of 1080 px a dp is 3 px, so 48 dp is 144 px and a side of 143.5 px still
    // passes. The half pixel absorbs rounding, here and at the edges.
    const float dp = std::min(w, h) / 360, least = 48 * dp - 0.5f, slack = 0.5f;
    std::vector<Box> boxes;
    for (const Json& c : answer["controls"])
      boxes.push_back({c["path"].get<std::string>(), c["x"].get<float>(), c["y"].get<float>(),
                       c["width"].get<float>(), c["height"].get<float>()});
    // An empty list would pass both loops below without comparing anything.
    EXPECT_FALSE(boxes.empty()) << when << ": no control at all";
    ++checked_;
    for (const Box& b : boxes) {
      EXPECT_TRUE(b.width >= least && b.height >= least)
          << when << ": " << Describe(b) << " is smaller than 48 dp (" << 48 * dp << " px)";
      EXPECT_TRUE(b.x >= -slack && b.y >= -slack && b.right() <= w + slack && b.top() <= h + slack)
          << when << ": " << Describe(b) << " leaves the screen";
      // With a left inset of 80 px, a control has to start at 79.5 px or later. Where all insets
      // are zero this asks the same as the check above.
      EXPECT_TRUE(b.x >= s.insets.left - slack && b.y >= s.insets.bottom - slack &&
                  b.right() <= w - s.insets.right + slack && b.top() <= h - s.insets.top + slack)
          << when << ": " << Describe(b) << " reaches under the notch or a system bar";
    }
    // Starting the inner loop after i compares each pair once and no control with itself.
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Box &a = boxes[i], &b = boxes[j];
        if (Nested(a.path, b.path)) continue;
        // Two boxes are apart if there is a gap along either axis. Touching edges pass, and so
        // does an overlap of up to half a pixel: a right edge at 100.4 against a left edge at 100.
        const bool apart = a.right() <= b.x + slack || b.right() <= a.x + slack ||
                           a.top() <= b.y + slack || b.top() <= a.y + slack;
        EXPECT_TRUE(apart) << when << ": " << Describe(a) << " overlaps " << Describe(b);
      }
    }
  }

  // Each state is reached from the one before it, so the order of the taps matters, and a new
  // state has to leave the menu where the next tap expects it.
  void MainMenu() {
    game().Run("scene MainMenu");
    game().Run("wait 1.5");
    ExpectHeld("the news of the first start");
    game().Run("back");
    game().Run("step 2");
    ASSERT_FALSE(game().Shown("UI/NewsPanel"));
    ExpectHeld("the main menu");
    game().Run("tap UI/PreviousPage");
    game().Run("wait 1");
    ExpectHeld("the main menu's page of modes");
    // Two taps, because the menu stands on the page of modes: the first returns to the first page
    // of maps, the second goes on to the next.
    game().Run("tap UI/NextPage");
    game().Run("tap UI/NextPage");
    game().Run("wait 1");
    ExpectHeld("the main menu's second page of maps");
    game().Run("tap UI/PreviousPage");
    game().Run("wait 1");
    game().Run("tap UI/Maps/Content/MapPage/Map_0");
    ASSERT_TRUE(game().Shown("UI/Maps/Content/MapPage/Map_0/Modes"));
    ExpectHeld("a map card's modes");
    // The second map is still locked in this game, so tapping its card brings up the unlock window
    // instead of the modes.
    game().Run("tap UI/Maps/Content/MapPage/Map_1");
    game().Run("step 1");
    ASSERT_TRUE(game().Shown("UI/UnlockPanel"));
    ExpectHeld("the window that unlocks a map");
    for (const char* window : {"NotEnoughPanel", "ShopPanel", "ControlPanel", "QuitPanel"}) {
      // Runs ahead of each window, the first time for the unlock window left by the tap above, so
      // that the windows are measured one at a time.
      game().Run("call Menu:MainMenu.Close");
      Show(std::string("UI/") + window, true);
      ExpectHeld(std::string("the main menu's ") + window);
    }
    game().Run("call Menu:MainMenu.Close");
    game().Run("tap UI/Bottom/Settings");
    ExpectHeld("the main menu's settings");
  }

  // Begins by loading its own scene, so it does not depend on where MainMenu stopped. Windows
  // switched on by Show are switched off the same way before play goes on.
  void Map() {
    game().Run("scene Map_0");
    game().Run("wait 2.5");
    ExpectHeld("the day");
    game().Run("tap UI/DayPanel/ShopButton");
    ExpectHeld("the shop");
    Show("UI/NotEnoughMoneyPanel", true);
    ExpectHeld("not enough money");
    Show("UI/NotEnoughMoneyPanel", false);
    Show("UI/MoneyShopPanel", true);
    ExpectHeld("the money shop");
    Show("UI/MoneyShopPanel", false);
    game().Run("tap UI/ShopPanel/Window/Close");
    // The entry's name is read from the list rather than written here; without an entry there
    // would be nothing to tap, hence the assertion.
    GameObject* list = game().scene().Find("UI/DayPanel/BuildingList");
    ASSERT_TRUE(list && !list->transform().children().empty());
    game().Run("tap UI/DayPanel/BuildingList/" +
               list->transform().children()[0]->gameObject().name());
    ExpectHeld("building");
    game().Run("tap UI/DayPanel/DemolishButton");
    ExpectHeld("demolishing");
    Show("UI/DemolishQuestion", true);
    ExpectHeld("the question before a demolition");
    Show("UI/DemolishQuestion", false);
    // The second tap on the same button leaves demolishing before the night begins.
    game().Run("tap UI/DayPanel/DemolishButton");
    game().Run("tap UI/DayPanel/NightButton");
    game().Run("wait 4");
    ExpectHeld("the night with the aiming joystick");
    // The joystick and the fire button are exchanged by hand, so that each way of shooting is
    // measured without the other on the screen.
    Show("UI/NightPanel/RotateJoystick", false);
    Show("UI/NightPanel/ShootButton", true);
    ExpectHeld("the night with the fire button");
    game().Run("tap UI/PauseButton");
    ExpectHeld("the pause window");
    game().Run("tap UI/PausePanel/Window/Settings");
    ExpectHeld("the settings over the pause window");
    // One step back for the settings and one for the pause window beneath them.
    game().Run("back");
    game().Run("back");
    game().Run("step 1");
    Show("UI/GameOver", true);
    ExpectHeld("game over");
  }

  // Made in SetUp from the test's parameter, so each screen starts with a fresh game.
  std::unique_ptr<ScriptedGame> game_;
  int checked_ = 0;
};

TEST_P(Controls, EveryControlIsLargeEnoughOnScreenClearOfTheNotchAndOfTheOthers) {
  MainMenu();
  Map();
  // Guards against a scenario cut short by an assertion. The menu has 11 states and the map 12, so
  // a full run makes 23 times 6, or 138 checks, while either half alone stays below the limit with
  // 66 or 72.
  EXPECT_GT(checked_, 100);
}

// The short sides give a dp of 2, 3, 2, 2.13 and 3.25 px in this order, so the least size of a
// control runs from 96 to 156 px.
INSTANTIATE_TEST_SUITE_P(
    Screens, Controls,
    ::testing::Values(Screen{"landscape 16 by 9", 1280, 720, {}},
                      Screen{"wide phone with a notch", 2340, 1080, {80, 0, 0, 0}},
                      Screen{"upright phone", 720, 1280, {}}, Screen{"tablet", 1024, 768, {}},
                      Screen{"tall phone", 2532, 1170, {}}),
    PhoneScreenName);

}  // namespace
}  // namespace nf::test
