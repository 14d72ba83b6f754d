// The main menu on a small fixture scene: the pages and elements it builds, a fresh
// installation, unlocking, choosing maps, starting a mode through the fader and the control
// scheme.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "core/Fade.h"
#include "menu/MainMenu.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <memory>
#include <string>

namespace nf::test {
namespace {

// Two pages of 3 and 2 maps; the price group's first child is a hidden label, which the price
// must skip.
constexpr const char* kMenu = R"({ "objects": [
  { "name": "Menu", "tag": "Menu", "components": [
      { "type": "MainMenu",
        "map": [ { "name": "Near", "mapList": [ { "name": "Outpost", "price": 0 }, { "name": "Farmstead", "price": 3 },
                                                { "name": "Gas Station", "price": 6 } ] },
                 { "name": "Far", "mapList": [ { "name": "Frozen Pass", "price": 10 }, { "name": "Rail Yard", "price": 15 } ] } ],
        "fuelCanisterCounter": "@UI/Fuel:Text", "fade": "@Fader:Fade", "adManager": "@Menu:MenuAdManager",
        "gameVersion": "@UI/Version:Text", "pageScrollView": "@UI/View:PagedScrollView",
        "mapTemplate": "@Templates/Card", "mapPanel": "@Templates/Page", "mapParent": "@UI/View/Content",
        "pageIndicator": "@Templates/Dot", "pageList": "@UI/View/Dots",
        "unlockMapPanel": "@UI/Unlock", "notEnoughtMoneyPanel": "@UI/NotEnough", "shopPanel": "@UI/Shop",
        "controlPanel": "@UI/Control", "newsPanel": "@UI/News" },
      { "type": "MenuAdManager" } ] },
  { "name": "Fader", "components": [ { "type": "Animator" }, { "type": "Fade", "animator": "@Fader:Animator" } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Fuel", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Version", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "View", "components": [ { "type": "RectTransform", "sizeDelta": [600, 300] }, { "type": "Image" },
          { "type": "PagedScrollView", "content": "@UI/View/Content:RectTransform", "indicators": "@UI/View/Dots:RectTransform" } ],
        "children": [ { "name": "Content", "components": [ { "type": "RectTransform" } ] },
                      { "name": "Dots", "components": [ { "type": "RectTransform" } ] } ] },
      { "name": "Unlock", "active": false, "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Window", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Title", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
              { "name": "Picture", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
              { "name": "UnlockButton", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ],
                "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
                              { "name": "Price", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] } ] },
      { "name": "NotEnough", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "Shop", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "News", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "Control", "active": false, "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Window", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Options", "components": [ { "type": "RectTransform" } ], "children": [
                  { "name": "Stick", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
                  { "name": "Auto", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] } ] } ] } ] },
  { "name": "Templates", "active": false, "children": [
      { "name": "Page", "components": [ { "type": "RectTransform" } ] },
      { "name": "Dot", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
      CARD ] }
] })";

// A map element with every part the menu fills and switches.
constexpr const char* kCard = R"(
      { "name": "Card", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ], "children": [
          { "name": "Name", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
          { "name": "Lock", "components": [ { "type": "RectTransform" } ] },
          { "name": "Scores", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "ClassicBox", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
              { "name": "Classic", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "-" } ],
                "children": [ { "name": "Caption", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "Classic" } ] } ] },
              { "name": "HordeBox", "components": [ { "type": "RectTransform" } ] },
              { "name": "Horde", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "-" } ] },
              { "name": "LongNightBox", "components": [ { "type": "RectTransform" } ] },
              { "name": "LongNight", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "-" } ] } ] },
          { "name": "Price", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Old", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "old" } ] },
              { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
              { "name": "Amount", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "-" } ] } ] },
          { "name": "Modes", "active": false, "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Classic", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] },
              { "name": "Horde", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] },
              { "name": "LongNight", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] } ] } ] })";

// SetUp only writes the scene and opens a world. Each test calls Start itself, because stored
// settings must be in place before the menu's scene loads, and a test may first swap the map
// element with WriteMenu.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteMenu(kCard); }
  /// The fixture scene with that map element.
  void WriteMenu(const std::string& card) {
    std::string scene = kMenu;
    // The search is case-sensitive, so it passes over "@Templates/Card" and finds the placeholder,
    // whose four letters are replaced. Without the placeholder, replace would throw
    // std::out_of_range.
    scene.replace(scene.find("CARD"), 4, card);
    WriteFile(assets / "scenes/Menu.json", scene);
    // The tests that loop over cases make a new world the same way, so that settings stored in one
    // case do not reach the next.
    world = GameWorld(assets);
  }
  /// Stores the values before the menu starts, as an earlier run would have.
  void Start(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    for (const auto& [key, value] : stored)
      world->app.settings().SetInt(key, value);
    // A failed ASSERT in a helper leaves the helper, not the test that called it, so the test's
    // later lines still run.
    ASSERT_TRUE(LoadScene(*world, "Menu"));
  }
  // Looked up anew on each call, since a test may reload the scene or replace the world, and a
  // kept reference would then dangle.
  MainMenu& Menu() { return *world->scene().Find("Menu")->GetComponent<MainMenu>(); }
  // The index runs over all pages. A number outside the list makes at() throw; a negative one
  // becomes a huge size_t and throws as well.
  GameObject& Element(int n) { return Menu().allMaps().at(static_cast<size_t>(n)).obj->gameObject(); }
  // Children follow their order in kCard: 0 the name, 1 the lock, 2 the scores, 3 the price, 4 the
  // mode buttons. Reordering the element there changes what every test reads here.
  GameObject& Part(int n, int child) { return Element(n).transform().GetChild(child)->gameObject(); }
  std::string Label(GameObject& o) { return o.GetComponent<Text>()->text; }
  std::string Label(const std::string& path) { return Label(*world->scene().Find(path)); }
  // Reads the object's own flag, so an inactive parent makes no difference.
  bool Shown(const std::string& path) { return world->scene().Find(path)->activeSelf(); }
  int Stored(const std::string& key) { return world->app.settings().GetInt(key); }
  /// A click on map n's element, which takes the selection first as a press does.
  void Choose(int n) {
    // The menu learns which map was chosen from the selected object, so the selection has to be
    // set before the click.
    world->app.system<UiSystem>()->SetSelectedGameObject(&Element(n));
    Element(n).GetComponent<Button>()->Click();
  }
  Button& UnlockButton() {
    return *world->scene().Find("UI/Unlock/Window/UnlockButton")->GetComponent<Button>();
  }
  // Gathers the error lines the current world's log holds, not just those since the last call, so
  // the counts that tests expect add up over the whole case.
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }

  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
};

TEST_F(MainMenuTest, TwoPagesOfThreeAndTwoMapsAreNamedInOneIndexWithAnIndicatorMoreThanPages) {
  Start();
  Transform* content = &world->scene().Find("UI/View/Content")->transform();
  // Fatal, because the lines below take the second page with GetChild(1).
  ASSERT_EQ(content->children().size(), 2u);
  // Two pages and three dots: one more dot than there are pages.
  EXPECT_EQ(world->scene().Find("UI/View/Dots")->transform().children().size(), 3u);
  ASSERT_EQ(Menu().allMaps().size(), 5u);
  const char* names[] = {"Outpost", "Farmstead", "Gas Station", "Frozen Pass", "Rail Yard"};
  // Numbering does not restart on a page: with three maps on the first, the second page's first
  // map is 3 + 0, hence Map_3.
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(Element(n).name(), "Map_" + std::to_string(n));
    EXPECT_EQ(Label(Part(n, 0)), names[n]);
  }
  // The first map of the second page carries on the index.
  EXPECT_EQ(&Element(3).transform(), content->GetChild(1)->GetChild(0));
  EXPECT_EQ(content->GetChild(0)->children().size(), 3u);
  EXPECT_EQ(world->scene().Find("UI/View")->GetComponent<PagedScrollView>()->pageCount(), 2);
  EXPECT_EQ(Label("UI/Version"), std::string("v") + Application::version());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MainMenuTest, EachModeButtonStoresItsModeAndFadesToTheMapsScene) {
  // Button positions and mode numbers are listed apart, although they match today, so that a
  // change of either shows up by itself.
  const struct {
    int button;
    int mode;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    world = GameWorld(assets);
    // The 7 is no mode in the table. It proves that the click wrote the value, above all for mode
    // 0, which could otherwise pass for a setting left alone.
    Start({{"ModType", 7}});
    // Map 3 is neither unlocked nor chosen here, so its mode group is still hidden; Click goes
    // straight to the button's handler.
    GameObject& modes = Part(3, 4);
    modes.transform().GetChild(c.button)->gameObject().GetComponent<Button>()->Click();
    EXPECT_EQ(Stored("ModType"), c.mode);
    Fade& fade = *world->scene().Find("Fader")->GetComponent<Fade>();
    // The click only notes the target scene in the fader. The test calls the end of the fade
    // itself instead of playing the animation.
    EXPECT_EQ(fade.levelToLoad, "Map_3");
    // The fade-out's end loads that scene.
    fade.OnFadeComplete();
    EXPECT_EQ(world->app.pendingScene(), "Map_3");
  }
}

TEST_F(MainMenuTest, AFreshInstallationShowsTheFirstMapsScoresTheOthersPricesAndTheNewsOnce) {
  Start();
  // The first map costs nothing, and starting the menu stores it as unlocked without a click.
  EXPECT_EQ(Stored("Map_0"), 1);
  EXPECT_FALSE(Part(0, 1).activeSelf());
  EXPECT_TRUE(Part(0, 2).activeSelf());
  EXPECT_FALSE(Part(0, 3).activeSelf());
  // Labels and their boxes alternate in the score group, so the texts are the odd children: 1
  // Classic, 3 Horde, 5 LongNight.
  for (int score : {1, 3, 5})
    EXPECT_EQ(Label(Part(0, 2).transform().GetChild(score)->gameObject()), "0");
  // Indexed by map number. The loop starts at 1, so the first entry is there only to keep the
  // index aligned.
  const int prices[] = {0, 3, 6, 10, 15};
  for (int n = 1; n < 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Part(n, 1).activeSelf());
    EXPECT_FALSE(Part(n, 2).activeSelf());
    EXPECT_TRUE(Part(n, 3).activeSelf());
    // The hidden first label is passed over.
    EXPECT_EQ(Label(Part(n, 3).transform().GetChild(2)->gameObject()), std::to_string(prices[n]));
    // The hidden label must keep its text too; a price written into the group's first text would
    // show up here.
    EXPECT_EQ(Label(Part(n, 3).transform().GetChild(0)->gameObject()), "old");
  }
  EXPECT_EQ(Label("UI/Fuel"), "0");
  // The value 0 alone would not tell whether the menu wrote the key, so its presence is checked as
  // well.
  EXPECT_TRUE(world->app.settings().HasKey("FuelCanister"));
  EXPECT_TRUE(Shown("UI/News"));
  EXPECT_EQ(Stored("News"), 1);
  // The next start of the menu keeps the news closed.
  ASSERT_TRUE(LoadScene(*world, "Menu"));
  // The scene was loaded again in the same world, so the News setting stored by the first start is
  // still there.
  EXPECT_FALSE(Shown("UI/News"));
}

TEST_F(MainMenuTest, StoredScoresShowOnUnlockedMaps) {
  // Three different values, so that two scores swapped between modes would be noticed.
  Start({{"Map_2", 1}, {"Map_2_Score", 4}, {"Map_2_Score_Horde", 2}, {"Map_2_Score_LongNight", 95}});
  GameObject& scores = Part(2, 2);
  EXPECT_TRUE(scores.activeSelf());
  EXPECT_FALSE(Part(2, 3).activeSelf());
  EXPECT_EQ(Label(scores.transform().GetChild(1)->gameObject()), "4");
  EXPECT_EQ(Label(scores.transform().GetChild(3)->gameObject()), "2");
  EXPECT_EQ(Label(scores.transform().GetChild(5)->gameObject()), "95");
}

TEST_F(MainMenuTest, UnlockingTakesExactlyThePriceAndOneShortOpensTheNotEnoughWindow) {
  // Gas Station costs 6. Exactly 6 leaves 0, 5 is one short and must stay 5, and 9 leaves 3.
  const struct {
    int fuel;
    bool unlocks;
    int fuelAfter;
  } cases[] = {{6, true, 0}, {5, false, 5}, {9, true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fuel);
    // Without a new world, the map unlocked by the first case would still be unlocked in the
    // second.
    world = GameWorld(assets);
    Start({{"FuelCanister", c.fuel}, {"Map_2_Score", 0}});
    Choose(2);
    ASSERT_TRUE(Shown("UI/Unlock"));
    EXPECT_EQ(Label("UI/Unlock/Window/Title"), "Locked map: Gas Station");
    EXPECT_EQ(Label("UI/Unlock/Window/UnlockButton/Price"), "6");
    UnlockButton().Click();
    // The unlock window closes whether the purchase succeeds or not; what differs is whether the
    // NotEnough window opens.
    EXPECT_FALSE(Shown("UI/Unlock"));
    EXPECT_EQ(Shown("UI/NotEnough"), !c.unlocks);
    EXPECT_EQ(Stored("Map_2"), c.unlocks ? 1 : 0);
    EXPECT_EQ(Stored("FuelCanister"), c.fuelAfter);
    EXPECT_EQ(Label("UI/Fuel"), std::to_string(c.fuelAfter));
    // Unlocked, the map shows its score group, whose first label holds the Classic best.
    EXPECT_EQ(Part(2, 2).activeSelf(), c.unlocks);
    EXPECT_EQ(Part(2, 3).activeSelf(), !c.unlocks);
    if (c.unlocks) {
      EXPECT_EQ(Label(Part(2, 2).transform().GetChild(1)->gameObject()), "0");
    }
  }
}

TEST_F(MainMenuTest, ChoosingTwoLockedMapsLeavesTheUnlockButtonToTheLastOnly) {
  // Enough for both maps on purpose. If the button still carried the first choice, 3 and 15 would
  // both be taken and 82 left, not 85.
  Start({{"FuelCanister", 100}});
  Choose(1);
  Choose(4);
  EXPECT_EQ(Label("UI/Unlock/Window/Title"), "Locked map: Rail Yard");
  UnlockButton().Click();
  EXPECT_EQ(Stored("Map_4"), 1);
  EXPECT_EQ(Stored("Map_1"), 0);
  EXPECT_EQ(Stored("FuelCanister"), 85);
}

TEST_F(MainMenuTest, ChoosingAnUnlockedMapShowsItsModesAndHidesTheOthers) {
  Start({{"Map_3", 1}});
  // Opening map 0's modes first gives the second choice something to hide; otherwise the loop
  // below would pass on groups that were hidden from the start.
  Choose(0);
  EXPECT_TRUE(Part(0, 4).activeSelf());
  Choose(3);
  EXPECT_TRUE(Part(3, 4).activeSelf());
  for (int n : {0, 1, 2, 4})
    EXPECT_FALSE(Part(n, 4).activeSelf()) << n;
  EXPECT_FALSE(Shown("UI/Unlock"));
}

TEST_F(MainMenuTest, ASelectionThatIsNoMapOfTheListIsLoggedAndChangesNothing) {
  // Map_5 is one past the last index, 4. The others lack a number, carry letters, lack the prefix,
  // are negative, or exceed a 32-bit int, whose maximum is 2147483647.
  for (const char* name : {"Map_5", "Map_", "Map_x", "Menu", "Map_-1", "Map_99999999999"}) {
    SCOPED_TRACE(name);
    world = GameWorld(assets);
    Start();
    // Fetched by its old name before the rename; afterwards this path no longer leads to it.
    GameObject* stranger = world->scene().Find("UI/Fuel");
    stranger->SetName(name);
    world->app.system<UiSystem>()->SetSelectedGameObject(stranger);
    // Called directly, because the stranger has no Button to click.
    Menu().ChooseMap();
    EXPECT_FALSE(Shown("UI/Unlock"));
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(name), std::string::npos) << Errors()[0];
  }
}

TEST_F(MainMenuTest, UnlockingAMapOutsideTheListIsLoggedAndSpendsNothing) {
  Start({{"FuelCanister", 50}});
  // Five maps have indices 0 to 4, so 5 tests the upper edge and -1 the lower. Each call must log
  // one error, which makes the two counted below.
  Menu().UnlockMap(5);
  Menu().UnlockMap(-1);
  EXPECT_EQ(Stored("FuelCanister"), 50);
  // Checks that no key was created, which a plain read of the value would not show.
  EXPECT_FALSE(world->app.settings().HasKey("Map_5"));
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(MainMenuTest, TheControlWindowMarksTheStoredSchemeAndAPickIsStored) {
  Start();
  // A scheme's mark is the enabled flag of its option's Image, read afresh on each call.
  auto marked = [&](const char* option) {
    return world->scene()
        .Find(std::string("UI/Control/Window/Options/") + option)
        ->GetComponent<Image>()
        ->enabled();
  };
  Menu().OpenControl();
  EXPECT_TRUE(Shown("UI/Control"));
  EXPECT_TRUE(marked("Stick"));
  EXPECT_FALSE(marked("Auto"));
  // Stick is marked although nothing is stored: opening the window shows the default but must not
  // write it.
  EXPECT_FALSE(world->app.settings().HasKey("Control"));
  Menu().PickControl(1);
  EXPECT_EQ(Stored("Control"), 1);
  EXPECT_FALSE(marked("Stick"));
  EXPECT_TRUE(marked("Auto"));
  // A scheme that does not exist changes neither the mark nor the store.
  Menu().PickControl(2);
  EXPECT_EQ(Stored("Control"), 1);
  EXPECT_TRUE(marked("Auto"));
  Menu().Close();
  // Opening again must show the picked scheme, not fall back to the default.
  Menu().OpenControl();
  EXPECT_TRUE(marked("Auto"));
}

TEST_F(MainMenuTest, TheShopReplacesTheNotEnoughWindowAndCloseHidesEveryWindow) {
  Start();
  // Map 4 costs 15 and the fresh store holds no fuel, so this opens the NotEnough window without
  // going through the unlock window.
  Menu().UnlockMap(4);
  EXPECT_TRUE(Shown("UI/NotEnough"));
  Menu().OpenShop();
  EXPECT_FALSE(Shown("UI/NotEnough"));
  EXPECT_TRUE(Shown("UI/Shop"));
  Menu().GetFuelCanister();
  // Asking for a canister leaves the count at 0 in this fixture, so a call by itself grants
  // nothing.
  EXPECT_EQ(Stored("FuelCanister"), 0);
  // With the shop still open and the news shown by the first start, Close has several windows to
  // hide at once.
  Menu().OpenControl();
  Menu().Close();
  for (const char* window : {"UI/Unlock", "UI/NotEnough", "UI/Shop", "UI/Control", "UI/News"})
    EXPECT_FALSE(Shown(window)) << window;
  // Checked before Exit as well, so that a quit caused by Close would not go unnoticed.
  EXPECT_FALSE(world->app.quitRequested());
  Menu().Exit();
  EXPECT_TRUE(world->app.quitRequested());
}

TEST_F(MainMenuTest, AMapElementWithoutItsPartsIsReportedAndTheMenuStillStarts) {
  // Overwrites the scene from SetUp and opens a new world; this must come before Start, which
  // loads the file.
  WriteMenu(R"({ "name": "Card", "components": [ { "type": "RectTransform" } ] })");
  Start();
  ASSERT_EQ(Menu().allMaps().size(), 5u);
  EXPECT_EQ(Element(4).name(), "Map_4");
  // Five elements are built from the one template, yet its missing parts are reported once and not
  // per copy.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("\"Card\""), std::string::npos) << Errors()[0];
  // These calls touch the labels and groups the element lacks, so they show that later updates
  // cope with missing parts too. Map 1 costs 3 and there is no fuel, hence the NotEnough window.
  Menu().RefreshMapList();
  Menu().UnlockMap(1);
  EXPECT_TRUE(Shown("UI/NotEnough"));
}

TEST_F(MainMenuTest, TheFuelCountAddsAndStaysWithinItsBits) {
  Start({{"FuelCanister", 2147483600}});
  // The argument is added to the stored count: 2147483600 + 100 would be 2147483700, 53 above the
  // largest 32-bit int, so the sum stops at 2147483647. Taking that same number away again then
  // gives exactly 0.
  Menu().RefreshFuelCanister(100);
  EXPECT_EQ(Stored("FuelCanister"), 2147483647);
  Menu().RefreshFuelCanister(-2147483647);
  EXPECT_EQ(Label("UI/Fuel"), "0");
}

}  // namespace
}  // namespace nf::test
