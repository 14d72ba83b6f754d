// The maps' interface on a phone: with a notch or punch hole covering an edge of the screen, by
// day and by night nothing the interface draws lies under it but what fills the whole screen;
// every button is at least 64 units on each side.

#include "ScriptedGame.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nf::test {
namespace {

struct Screen {
  const char* what;
  int width, height;
  ScreenInsets insets;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.what << " (" << s.width << "x" << s.height << ")";
}

/// Every shown picture and text under `root` with its screen rectangle, but those that fill
/// the whole screen (shades, flashes, dimmed backgrounds).
std::vector<std::pair<std::string, Rect>> Drawn(GameObject& root, const Vec2& screen) {
  std::vector<std::pair<std::string, Rect>> out;
  std::function<void(Transform&, const std::string&)> walk = [&](Transform& t,
                                                                 const std::string& path) {
    if (!t.gameObject().activeInHierarchy()) return;
    const std::string here = path + "/" + t.gameObject().name();
    auto* r = t.gameObject().GetComponent<RectTransform>();
    for (const auto& c : t.gameObject().components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->isActiveAndEnabled() || !r) continue;
      const Rect box = r->screenRect();
      if (box.size.x >= screen.x - 0.5f && box.size.y >= screen.y - 0.5f) continue;
      out.emplace_back(here, box);
      break;
    }
    for (Transform* child : t.children())
      walk(*child, here);
  };
  walk(root.transform(), "");
  return out;
}

/// Whether `box` reaches into a covered edge of the screen.
bool UnderTheInsets(const Rect& box, const Vec2& screen, const ScreenInsets& in) {
  const float slack = 0.5f;
  return box.min.x < in.left - slack || box.min.y < in.bottom - slack ||
         box.min.x + box.size.x > screen.x - in.right + slack ||
         box.min.y + box.size.y > screen.y - in.top + slack;
}

class HudLayout : public ::testing::TestWithParam<Screen> {
 protected:
  void ExpectClear(ScriptedGame& game, const char* when) {
    const Screen& s = GetParam();
    const Vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
    GameObject* ui = game.scene().Find("UI");
    ASSERT_TRUE(ui);
    const auto drawn = Drawn(*ui, size);
    EXPECT_GT(drawn.size(), 10u) << when;
    for (const auto& [path, box] : drawn)
      EXPECT_FALSE(UnderTheInsets(box, size, s.insets))
          << when << ": " << path << " at " << box.min.x << ", " << box.min.y << " size "
          << box.size.x << " x " << box.size.y;
  }
};

TEST_P(HudLayout, NothingButTheFullScreenShadesLiesUnderTheNotchByDayOrByNight) {
  const Screen& s = GetParam();
  for (const char* map : {"Map_0", "Map_3"}) {
    SCOPED_TRACE(map);
    ScriptedGame game([&](ApplicationConfig& c) {
      c.screenWidth = s.width;
      c.screenHeight = s.height;
      c.safeArea = s.insets;
    });
    game.Run(std::string("scene ") + map);
    game.Run("wait 2.5");
    ExpectClear(game, "by day");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 6");
    ExpectClear(game, "by night");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HudLayout,
    ::testing::Values(Screen{"notch left", 1280, 720, {80, 0, 0, 0}},
                      Screen{"notch right", 2340, 1080, {0, 0, 120, 0}},
                      Screen{"upright with a punch hole and a gesture bar", 720, 1280, {0, 70, 0, 40}}),
    [](const ::testing::TestParamInfo<Screen>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// Every button and held button of the interface, by day and by night and in the windows the
// day opens, is at least 64 units across and high at the reference screen.
TEST(HudTouchTargets, EveryButtonIsAtLeast64UnitsOnEachSide) {
  ScriptedGame game;
  game.Run("scene Map_0");
  game.Run("wait 2.5");
  GameObject* ui = game.scene().Find("UI");
  ASSERT_TRUE(ui);
  int checked = 0;
  std::function<void(Transform&, const std::string&)> walk = [&](Transform& t,
                                                                 const std::string& path) {
    const std::string here = path + "/" + t.gameObject().name();
    auto* r = t.gameObject().GetComponent<RectTransform>();
    if (t.gameObject().GetComponent<Selectable>() && r) {
      const Rect box = r->rect();
      EXPECT_GE(box.size.x, 64 - 1e-3f) << here;
      EXPECT_GE(box.size.y, 64 - 1e-3f) << here;
      ++checked;
    }
    for (Transform* child : t.children())
      walk(*child, here);
  };
  // Shown in turn, so that every window's layout holds.
  for (const char* window : {"UI/ShopPanel", "UI/NotEnoughMoneyPanel", "UI/MoneyShopPanel",
                             "UI/DemolishQuestion", "UI/PausePanel", "UI/GameOver",
                             "UI/NightPanel"})
    game.scene().Find(window)->SetActive(true);
  game.Run("step 1");
  walk(ui->transform(), "");
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace nf::test
