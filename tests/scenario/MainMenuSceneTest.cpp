// The real main menu scene, driven through the console as a script would: it loads without a
// complaint, lays out five maps on two pages after its own page of modes, and a tap on a map,
// a mode, a locked map and its unlock button do what they say.

#include "../platform/TestSupport.h"

#include "core/Fade.h"
#include "game/GameTypes.h"
#include "menu/MainMenu.h"
#include "platform/app/Links.h"
#include "platform/console/Console.h"
#include "platform/ui/UI.h"

#include <memory>

namespace nf::test {
namespace {

class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override { Open(1280, 720); }
  void Open(int width, int height) {
    ApplicationConfig c = World::Config(NIGHTFALL_DEFAULT_ASSETS, 5);
    c.screenWidth = width;
    c.screenHeight = height;
    app = std::make_unique<Application>(c);
    RegisterGameTypes(app->types());
    console = std::make_unique<Console>(*app, clock);
    for (const auto& s : app->systems())
      s->RegisterCommands(*console);
    Run("scene MainMenu");
    Run("step 20");
  }
  Json Run(const std::string& line) {
    Json answer = *console->Execute(line);
    EXPECT_TRUE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
    return answer;
  }
  std::vector<std::string> Complaints() {
    std::vector<std::string> lines;
    for (const Log::Line& line : app->log().lines())
      if (line.level == Log::Level::Error || line.level == Log::Level::Warning)
        lines.push_back(line.text);
    return lines;
  }
  MainMenu& Menu() { return *app->scene().Find("Menu")->GetComponent<MainMenu>(); }
  GameObject& Element(int n) { return Menu().allMaps().at(static_cast<size_t>(n)).obj->gameObject(); }
  FixedClock clock{0.02};
  std::unique_ptr<Application> app;
  std::unique_ptr<Console> console;
};

TEST_F(MenuScene, LoadsWithoutComplaintWithFiveMapsOnTwoPagesAfterItsOwnPage) {
  EXPECT_EQ(app->scene().name(), "MainMenu");
  EXPECT_TRUE(Complaints().empty()) << Complaints().front();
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
  EXPECT_EQ(Run("get UI/Maps:PagedScrollView.pageCount")["value"], 3);
  EXPECT_EQ(Run("get UI/Maps:PagedScrollView.currentPage")["value"], 1);
  EXPECT_EQ(app->scene().Find("UI/Maps/Dots")->transform().children().size(), 3u);
  EXPECT_TRUE(Run("exists UI/NewsPanel")["active"].get<bool>());
  EXPECT_EQ(Run("get UI/Top/Version:Text.text")["value"], std::string("v") + Application::version());
}

TEST_F(MenuScene, TapsChooseAMapStartAModeAndUnlockAMap) {
  Run("tap UI/NewsPanel/Window/Close");
  EXPECT_FALSE(Run("exists UI/NewsPanel")["active"].get<bool>());
  // The first map's card, then its Classic button over the picture.
  Run("tap UI/Maps/Content/MapPage/Map_0");
  EXPECT_TRUE(Element(0).transform().GetChild(4)->gameObject().activeSelf());
  Run("tap UI/Maps/Content/MapPage/Map_0/Modes/Horde");
  EXPECT_EQ(Run("pref get ModType")["value"], 1);
  EXPECT_EQ(app->scene().Find("Fader")->GetComponent<Fade>()->levelToLoad, "Map_0");
  // The fade-out runs and asks for the map's scene (the map scene itself may be absent here).
  Run("step 40");
  EXPECT_TRUE(app->pendingScene() == "Map_0" || app->scene().name() == "Map_0")
      << app->scene().name();
}

TEST_F(MenuScene, ALockedMapUnlocksWithTheFuelCanistersItCosts) {
  Run("pref set FuelCanister 4");
  Run("scene MainMenu");
  Run("step 5");
  Run("tap UI/Maps/Content/MapPage/Map_1");
  ASSERT_TRUE(Run("exists UI/UnlockPanel")["active"].get<bool>());
  EXPECT_EQ(Run("get UI/UnlockPanel/Window/Title:Text.text")["value"], "Locked map: Farmstead");
  EXPECT_EQ(Run("get UI/UnlockPanel/Window/UnlockButton/Price:Text.text")["value"], "3");
  Run("tap UI/UnlockPanel/Window/UnlockButton");
  EXPECT_EQ(Run("pref get Map_1")["value"], 1);
  EXPECT_EQ(Run("get UI/Top/Fuel/Count:Text.text")["value"], "1");
  EXPECT_FALSE(Run("exists UI/UnlockPanel")["active"].get<bool>());
  // Now too few for the next one: the not-enough window, and the shop from there.
  Run("tap UI/Maps/Content/MapPage/Map_2");
  Run("tap UI/UnlockPanel/Window/UnlockButton");
  EXPECT_TRUE(Run("exists UI/NotEnoughPanel")["active"].get<bool>());
  Run("tap UI/NotEnoughPanel/Window/Shop");
  EXPECT_TRUE(Run("exists UI/ShopPanel")["active"].get<bool>());
  EXPECT_TRUE(Complaints().empty()) << Complaints().front();
}

TEST_F(MenuScene, TheControlWindowMarksAndStoresTheTappedScheme) {
  Run("tap UI/NewsPanel/Window/Close");
  Run("tap UI/Bottom/Controls");
  ASSERT_TRUE(Run("exists UI/ControlPanel")["active"].get<bool>());
  EXPECT_EQ(Run("get UI/ControlPanel/Window/Options/Stick:Image.enabled")["value"], true);
  EXPECT_EQ(Run("get UI/ControlPanel/Window/Options/Auto:Image.enabled")["value"], false);
  Run("tap UI/ControlPanel/Window/Options/Auto");
  EXPECT_EQ(Run("pref get Control")["value"], 1);
  EXPECT_EQ(Run("get UI/ControlPanel/Window/Options/Auto:Image.enabled")["value"], true);
  EXPECT_EQ(Run("get UI/ControlPanel/Window/Options/Stick:Image.enabled")["value"], false);
}

TEST_F(MenuScene, MoreGamesAsksForTheStorePageAndTheArrowsTurnThePages) {
  Run("tap UI/NewsPanel/Window/Close");
  Run("tap UI/Bottom/MoreGames");
  EXPECT_EQ(app->system<LinkOpener>()->lastOutcome(), "logged");
  Run("tap UI/NextPage");
  EXPECT_EQ(Run("get UI/Maps:PagedScrollView.currentPage")["value"], 2);
  Run("tap UI/NextPage");
  EXPECT_EQ(Run("get UI/Maps:PagedScrollView.currentPage")["value"], 2);
  Run("tap UI/PreviousPage");
  Run("tap UI/PreviousPage");
  EXPECT_EQ(Run("get UI/Maps:PagedScrollView.currentPage")["value"], 0);
}

TEST_F(MenuScene, AnUprightScreenKeepsEveryControlOnScreenAndTheCardsInTwoColumns) {
  Open(720, 1280);
  EXPECT_TRUE(Complaints().empty()) << Complaints().front();
  const Vec2 screen = app->screenSize();
  for (const char* path : {"UI/Top/Title", "UI/Top/Fuel", "UI/Bottom/Quit", "UI/Bottom/Controls",
                           "UI/NextPage", "UI/PreviousPage", "UI/Maps"}) {
    SCOPED_TRACE(path);
    const Rect r = app->scene().Find(path)->GetComponent<RectTransform>()->screenRect();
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
