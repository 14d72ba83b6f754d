// The real main menu scene, driven through the console as a script would: it loads without a
// complaint, lays out five maps on two pages after its own page of modes, and a tap on a map,
// a mode, a locked map and its unlock button do what they say, while a swipe from any of them
// turns the pages.

#include "ScriptedGame.h"

#include "core/Fade.h"
#include "menu/MainMenu.h"
#include "platform/app/Links.h"
#include "platform/ui/UI.h"

#include <memory>

namespace nf::test {
namespace {

class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override { Open(1280, 720); }
  /// The game anew on a screen of that size, on the menu once its first frames are drawn.
  void Open(int width, int height) {
    game = std::make_unique<ScriptedGame>(
        [&](ApplicationConfig& c) {
          c.screenWidth = width;
          c.screenHeight = height;
        },
        5);
    game->Run("scene MainMenu");
    game->Run("step 20");
  }
  MainMenu& Menu() { return *game->scene().Find("Menu")->GetComponent<MainMenu>(); }
  GameObject& Element(int n) {
    return Menu().allMaps().at(static_cast<size_t>(n)).obj->gameObject();
  }
  std::unique_ptr<ScriptedGame> game;
};

TEST_F(MenuScene, LoadsWithoutComplaintWithFiveMapsOnTwoPagesAfterItsOwnPage) {
  EXPECT_EQ(game->scene().name(), "MainMenu");
  EXPECT_TRUE(game->Complaints().empty()) << game->Complaints().front();
  ASSERT_EQ(Menu().allMaps().size(), 5u);
  const char* names[] = {"Outpost", "Farmstead", "Gas Station", "Frozen Pass", "Rail Yard"};
  const int prices[] = {0, 3, 6, 10, 15};
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const Map& m = Menu().allMaps()[static_cast<size_t>(n)];
    EXPECT_EQ(Element(n).name(), "Map_" + std::to_string(n));
    EXPECT_EQ(m.name, names[n]);
    EXPECT_EQ(m.price, prices[n]);
    ASSERT_TRUE(m.image);
    EXPECT_EQ(Element(n).GetComponent<Image>()->sprite, m.image);
  }
  // The scroll view shows its own page of modes and the two pages of maps, with a dot each.
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.pageCount"), 3);
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 1);
  EXPECT_EQ(game->scene().Find("UI/Maps/Dots")->transform().children().size(), 3u);
  EXPECT_TRUE(game->Run("exists UI/NewsPanel")["active"].get<bool>());
  EXPECT_EQ(game->Value("get UI/Top/Version:Text.text"), std::string("v") + Application::version());
}

TEST_F(MenuScene, TapsChooseAMapStartAModeAndUnlockAMap) {
  game->Run("tap UI/NewsPanel/Window/Close");
  EXPECT_FALSE(game->Run("exists UI/NewsPanel")["active"].get<bool>());
  // The first map's card, then its Classic button over the picture.
  game->Run("tap UI/Maps/Content/MapPage/Map_0");
  EXPECT_TRUE(Element(0).transform().GetChild(4)->gameObject().activeSelf());
  game->Run("tap UI/Maps/Content/MapPage/Map_0/Modes/Horde");
  EXPECT_EQ(game->Value("pref get ModType"), 1);
  EXPECT_EQ(game->scene().Find("Fader")->GetComponent<Fade>()->levelToLoad, "Map_0");
  // The fade-out runs and asks for the map's scene (the map scene itself may be absent here).
  game->Run("step 40");
  EXPECT_TRUE(game->app.pendingScene() == "Map_0" || game->scene().name() == "Map_0")
      << game->scene().name();
}

TEST_F(MenuScene, ALockedMapUnlocksWithTheFuelCanistersItCosts) {
  game->Run("pref set FuelCanister 4");
  game->Run("scene MainMenu");
  game->Run("step 5");
  game->Run("tap UI/Maps/Content/MapPage/Map_1");
  ASSERT_TRUE(game->Run("exists UI/UnlockPanel")["active"].get<bool>());
  EXPECT_EQ(game->Value("get UI/UnlockPanel/Window/Title:Text.text"), "Locked map: Farmstead");
  EXPECT_EQ(game->Value("get UI/UnlockPanel/Window/UnlockButton/Price:Text.text"), "3");
  game->Run("tap UI/UnlockPanel/Window/UnlockButton");
  EXPECT_EQ(game->Value("pref get Map_1"), 1);
  EXPECT_EQ(game->Value("get UI/Top/Fuel/Count:Text.text"), "1");
  EXPECT_FALSE(game->Run("exists UI/UnlockPanel")["active"].get<bool>());
  // Now too few for the next one: the not-enough window, and the shop from there.
  game->Run("tap UI/Maps/Content/MapPage/Map_2");
  game->Run("tap UI/UnlockPanel/Window/UnlockButton");
  EXPECT_TRUE(game->Run("exists UI/NotEnoughPanel")["active"].get<bool>());
  game->Run("tap UI/NotEnoughPanel/Window/Shop");
  EXPECT_TRUE(game->Run("exists UI/ShopPanel")["active"].get<bool>());
  EXPECT_TRUE(game->Complaints().empty()) << game->Complaints().front();
}

TEST_F(MenuScene, TheControlWindowMarksAndStoresTheTappedScheme) {
  game->Run("tap UI/NewsPanel/Window/Close");
  game->Run("tap UI/Bottom/Controls");
  ASSERT_TRUE(game->Run("exists UI/ControlPanel")["active"].get<bool>());
  EXPECT_EQ(game->Value("get UI/ControlPanel/Window/Options/Stick:Image.enabled"), true);
  EXPECT_EQ(game->Value("get UI/ControlPanel/Window/Options/Auto:Image.enabled"), false);
  game->Run("tap UI/ControlPanel/Window/Options/Auto");
  EXPECT_EQ(game->Value("pref get Control"), 1);
  EXPECT_EQ(game->Value("get UI/ControlPanel/Window/Options/Auto:Image.enabled"), true);
  EXPECT_EQ(game->Value("get UI/ControlPanel/Window/Options/Stick:Image.enabled"), false);
}

TEST_F(MenuScene, MoreGamesAsksForTheStorePageAndTheArrowsTurnThePages) {
  game->Run("tap UI/NewsPanel/Window/Close");
  game->Run("tap UI/Bottom/MoreGames");
  EXPECT_EQ(game->app.system<LinkOpener>()->lastOutcome(), "logged");
  game->Run("tap UI/NextPage");
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 2);
  game->Run("tap UI/NextPage");
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 2);
  game->Run("tap UI/PreviousPage");
  game->Run("tap UI/PreviousPage");
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 0);
}

// A swipe that starts on a map card or a mode button turns the page and opens nothing: neither
// the locked map's unlock window, nor the open map's modes, nor a map; the arrows are off where
// the pages end.
TEST_F(MenuScene, ASwipeFromACardOrAModeTurnsThePageAndTheArrowsDimAtTheEnds) {
  game->Run("tap UI/NewsPanel/Window/Close");
  UiSystem& ui = *game->app.system<UiSystem>();
  const struct {
    int card;  // the map whose card the finger starts on
    float dx;  // pixels in each of three frames
    int page;
  } swipes[] = {{1, -100, 2}, {3, 100, 1}, {0, 100, 0}};
  for (const auto& s : swipes) {
    SCOPED_TRACE(testing::Message() << "from map " << s.card);
    Vec2 at = Element(s.card).GetComponent<RectTransform>()->screenRect().center();
    ui.Press(1, at);
    for (int i = 0; i < 3; ++i) {
      game->Run("step 1");
      ui.Drag(1, at += Vec2(s.dx, 0));
    }
    ui.Release(1, at);
    game->Run("step 40");
    EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), s.page);
    EXPECT_FALSE(game->Run("exists UI/UnlockPanel")["active"].get<bool>());
    EXPECT_FALSE(Element(0).transform().GetChild(4)->gameObject().activeSelf());
    EXPECT_EQ(game->Value("get UI/PreviousPage:Button.interactable"), s.page > 0);
    EXPECT_EQ(game->Value("get UI/NextPage:Button.interactable"), s.page < 2);
  }
  // A script's drag from a card turns the page too.
  game->Run("tap UI/NextPage");
  game->Run("step 40");
  game->Run("press UI/Maps/Content/MapPage/Map_1");
  game->Run("drag UI/Maps/Content/MapPage/Map_1 -300 0");
  game->Run("release UI/Maps/Content/MapPage/Map_1");
  game->Run("step 40");
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 2);
  EXPECT_FALSE(game->Run("exists UI/UnlockPanel")["active"].get<bool>());
  game->Run("tap UI/PreviousPage");
  game->Run("step 40");
  // And a tap on a card is still a tap: the open map shows its modes.
  game->Run("tap UI/Maps/Content/MapPage/Map_0");
  EXPECT_TRUE(Element(0).transform().GetChild(4)->gameObject().activeSelf());
  // A swipe from a mode button over the picture turns the page and starts no mode.
  game->Run("press UI/Maps/Content/MapPage/Map_0/Modes/Horde");
  game->Run("drag UI/Maps/Content/MapPage/Map_0/Modes/Horde -300 0");
  game->Run("release UI/Maps/Content/MapPage/Map_0/Modes/Horde");
  game->Run("step 40");
  EXPECT_EQ(game->Value("get UI/Maps:PagedScrollView.currentPage"), 2);
  EXPECT_EQ(game->Value("pref get ModType"), 0);
  EXPECT_EQ(game->scene().Find("Fader")->GetComponent<Fade>()->levelToLoad, "");
}

TEST_F(MenuScene, AnUprightScreenKeepsEveryControlOnScreenAndTheCardsInTwoColumns) {
  Open(720, 1280);
  EXPECT_TRUE(game->Complaints().empty()) << game->Complaints().front();
  const Vec2 screen = game->app.screenSize();
  for (const char* path : {"UI/Top/Title", "UI/Top/Fuel", "UI/Bottom/Quit", "UI/Bottom/Controls",
                           "UI/NextPage", "UI/PreviousPage", "UI/Maps"}) {
    SCOPED_TRACE(path);
    const Rect r = game->scene().Find(path)->GetComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.min.x, 0);
    EXPECT_GE(r.min.y, 0);
    EXPECT_LE(r.max().x, screen.x + 0.5f);
    EXPECT_LE(r.max().y, screen.y + 0.5f);
  }
  const Rect first = Element(0).GetComponent<RectTransform>()->screenRect();
  const Rect second = Element(1).GetComponent<RectTransform>()->screenRect();
  const Rect third = Element(2).GetComponent<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(first.min.y, second.min.y);
  EXPECT_LT(third.max().y, first.min.y);
}

}  // namespace
}  // namespace nf::test
