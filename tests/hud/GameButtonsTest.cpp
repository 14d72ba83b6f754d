/*
 * Presses the in-game buttons by calling GameButtons directly, then reads the effect back from the
 * time scale, the panels, the camera, the scene's name, the settings and the log. The fixture
 * writes a small map and a menu to a directory of its own, starts a world on them and keeps plain
 * pointers to the behaviours under test. Those pointers belong to one loaded scene, so a test that
 * loads another calls Find() before it presses anything more. Time moves only when a test runs
 * frames or seconds, which lets the tests check states in the middle of a fade or a night.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/BuildAndDemolish.h"
#include "character/CameraMovement.h"
#include "core/Fade.h"
#include "core/GameLogic.h"
#include "hud/GameButtons.h"
#include "platform/render/Render.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <functional>

namespace nf::test {
namespace {

using testing::HasSubstr;

// A small map: the central object with its buttons, the camera, the survivor, the panels the
// buttons show, a spawn point with a zombie template, and the game's own fader.
constexpr const char* kMap = R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
      { "type": "GameLogic", "mapGrid": "@Grid", "dayLight": "@Sun:Light", "nightLight": "@NightLight",
        "fogOfWar": "@Fog:MeshRenderer", "gamePanel": "@UI/GamePanel", "buildingListPanel": "@UI/DayPanel",
        "moneyText": "@UI/Money:Text", "fuelText": "@UI/Fuel:Text", "nightText": "@UI/Night:Text",
        "popUpText": "@Templates/Countdown", "gameOverPanel": "@UI/GameOver",
        "currentNights": "@UI/GameOver/Score:Text", "bestNights": "@UI/GameOver/Best:Text" },
      { "type": "WaveSpawner", "zombies": ["@Templates/Zombie"], "radiusSpawn": 2, "spawnPos": ["@Spawn"],
        "minHealth": 100, "maxHealth": 100, "minDamage": 5, "maxDamage": 10,
        "minAttackSpeed": 1, "maxAttackSpeed": 2, "minMoveSpeed": 0, "maxMoveSpeed": 1 },
      { "type": "AmmoBoxSpawner" }, { "type": "BuildAndDemolish" },
      { "type": "Shop", "shopPanel": "@UI/ShopPanel", "moneyShopPanel": "@UI/MoneyShopPanel",
        "notEnoughtMoneyPanel": "@UI/NotEnoughMoneyPanel" },
      { "type": "GameButtons", "pausePanel": "@UI/PausePanel", "fade": "@Fader:Fade" },
      { "type": "GameAdManager" } ] },
  { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 6.5, -4.6], "rotation": [58, 0, 0] },
    "components": [ { "type": "Camera" }, { "type": "CameraMovement", "minPos": [-20, 0, -20], "maxPos": [20, 0, 20] } ] },
  { "name": "Survivor", "tag": "Character", "components": [ { "type": "CharacterStats" } ] },
  { "name": "Grid", "tag": "Grid" },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "NightLight", "components": [ { "type": "Light", "lightType": "Point" } ] },
  { "name": "Fog", "components": [ { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Fog" } ] },
  { "name": "Spawn", "transform": { "position": [20, 1, 0] } },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "GamePanel", "components": [ { "type": "RectTransform" } ] },
      { "name": "DayPanel", "components": [ { "type": "RectTransform" } ] },
      { "name": "Money", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Fuel", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Night", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "GameOver", "active": false, "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Score", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
          { "name": "Best", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] },
      { "name": "ShopPanel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "MoneyShopPanel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "NotEnoughMoneyPanel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "PausePanel", "active": false, "components": [ { "type": "RectTransform" } ] } ] },
  { "name": "Templates", "active": false, "children": [
      { "name": "Countdown", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Zombie", "tag": "Enemy", "components": [
          { "type": "EnemyStats" }, { "type": "EnemyAttack" }, { "type": "EnemyMovement", "movementSpeed": 2 } ] } ] },
  { "template": "Prefabs/UI/Fader", "name": "Fader" } ] })";

// The menu stands in for the real one: these tests only need a scene of that name.
constexpr const char* kMenu = R"({ "objects": [ { "name": "Menu" } ] })";

class GameButtonsTest : public ::testing::Test {
 protected:
  // Declared before the world, so the world is destroyed first and the path outlives it.
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // Both pointers are borrowed from the scene and end with it. Find() sets them, to null where the
  // scene has no such object or component.
  GameButtons* buttons = nullptr;
  GameLogic* logic = nullptr;

  // The order matters: the files must be there before the world loads them, and the money must be
  // stored before the map starts, since the map takes its opening sum from the settings. A failed
  // load ends the set-up, and the test's body is then not run.
  void SetUp() override {
    WriteBareGameStateAssets(assets);
    // The game's own fader and its animations.
    const std::filesystem::path real = NIGHTFALL_DEFAULT_ASSETS;
    for (const char* file :
         {"Resources/Prefabs/UI/Fader.json", "Resources/Animations/Fade.controller.json",
          "Resources/Animations/FadeIn.json", "Resources/Animations/FadeOut.json",
          "Resources/Animations/FaderClear.json"}) {
      std::filesystem::create_directories((assets / file).parent_path());
      // Without options copy_file throws if the target exists, and it creates no directories,
      // hence the line above and the need for a fresh directory.
      std::filesystem::copy_file(real / file, assets / file);
    }
    WriteFile(assets / "scenes/Map_2.json", kMap);
    WriteFile(assets / "scenes/MainMenu.json", kMenu);
    world = GameWorld(assets);
    world->app.settings().SetInt("Money", 120);
    ASSERT_TRUE(LoadScene(*world, "Map_2"));
    Find();
  }
  // The behaviours of the scene running now.
  void Find() {
    // The bare scene further down has a Core without GameLogic, so there logic becomes null while
    // buttons does not.
    GameObject* core = world->scene().Find("Core");
    buttons = core ? core->GetComponent<GameButtons>() : nullptr;
    logic = core ? core->GetComponent<GameLogic>() : nullptr;
  }
  float timeScale() const { return world->app.time().timeScale(); }
  // Reads the object's own flag, so a hidden parent makes no difference. A missing object reads as
  // hidden.
  bool Shown(const std::string& path) {
    GameObject* o = world->scene().Find(path);
    return o && o->activeSelf();
  }
  // Needs a scene with the camera object; there is no check for null, so it can't be used on the
  // bare scene.
  bool CameraFree() {
    return world->scene().Find("Camera")->GetComponent<CameraMovement>()->enabled();
  }
  // The template in the map has the Enemy tag too, but it stands under the inactive Templates
  // object. The counts of 0 before the wave depend on the search passing it over.
  size_t Zombies() { return world->scene().FindGameObjectsWithTag("Enemy").size(); }
  float SunIntensity() { return world->scene().Find("Sun")->GetComponent<Light>()->intensity; }
  // A mark that only this copy of the scene has.
  void Mark() {
    // Reloading Map_2 gives a scene of the same name, so the name can't tell a reload from no load
    // at all. An object that is in no scene file can: it is gone after a real load.
    GameObject& mark = world->scene().NewUnbuilt("Mark", nullptr);
    world->scene().FinishBuilding(mark);
  }
};

TEST_F(GameButtonsTest, APauseHoldsTheNightStillUntilContinue) {
  world->Seconds(1.6);
  buttons->PlayNight();
  ASSERT_EQ(logic->statusMode, StatusMode::Play);
  world->Seconds(0.5);  // the light is half-way down, the wave comes 3 s into the night
  const float sun = SunIntensity();
  const float gameTime = world->app.time().time();
  // The light has to be caught in mid-change; at either end it would stand still without a pause
  // as well.
  ASSERT_GT(sun, 0.1f);
  ASSERT_LT(sun, 0.9f);

  buttons->Pause();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(Shown("UI/PausePanel"));
  EXPECT_FALSE(CameraFree());
  // Longer than the 2.5 s left until the wave, so a night that ran on would bring zombies here.
  // The values are compared exactly because nothing may move even a little.
  world->Seconds(5);
  EXPECT_EQ(SunIntensity(), sun);
  EXPECT_EQ(world->app.time().time(), gameTime);
  EXPECT_EQ(Zombies(), 0u);

  buttons->Continue();
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(Shown("UI/PausePanel"));
  EXPECT_TRUE(CameraFree());
  world->Seconds(2.3);  // 2.8 s of the night
  EXPECT_LT(SunIntensity(), sun);
  EXPECT_EQ(Zombies(), 0u);
  // Now 0.5 + 2.3 + 0.4 = 3.2 s of the night have run, past the 3 s of the wave. The 5 s of the
  // pause don't count.
  world->Seconds(0.4);
  EXPECT_GT(Zombies(), 0u);
}

TEST_F(GameButtonsTest, TheShopHoldsTheCameraAndLeavesAPauseInForce) {
  world->Seconds(1.6);
  buttons->Shop();
  EXPECT_TRUE(Shown("UI/ShopPanel"));
  EXPECT_FALSE(CameraFree());
  buttons->CloseShop();
  EXPECT_FALSE(Shown("UI/ShopPanel"));
  EXPECT_TRUE(CameraFree());

  // The same window again, opened over a pause: closing it must neither start time again nor take
  // the pause window away.
  buttons->Pause();
  buttons->Shop();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(Shown("UI/ShopPanel"));
  EXPECT_FALSE(CameraFree());
  buttons->CloseShop();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(Shown("UI/PausePanel"));
}

TEST_F(GameButtonsTest, TheMoneyShopReplacesTheNotEnoughMoneyWindowAndFreeMoneyPaysNothing) {
  world->Seconds(1.6);
  // Opened by hand, to stand for a purchase that was refused.
  world->scene().Find("UI/NotEnoughMoneyPanel")->SetActive(true);
  buttons->MoneyShop();
  EXPECT_FALSE(Shown("UI/NotEnoughMoneyPanel"));
  EXPECT_TRUE(Shown("UI/MoneyShopPanel"));

  buttons->GetFreeMoney();
  // Gives a payment that comes late the time to show. The sum is then checked in the three places
  // that hold it: the game logic, the settings and the text on the screen.
  world->Seconds(1);
  EXPECT_EQ(logic->money, 120);
  EXPECT_EQ(world->app.settings().GetInt("Money"), 120);
  EXPECT_EQ(world->scene().Find("UI/Money")->GetComponent<Text>()->text, "120");

  buttons->CloseMoneyShop();
  EXPECT_FALSE(Shown("UI/MoneyShopPanel"));
  // MoneyShop() closed this window above, so it is opened again to give its own close button
  // something to do.
  world->scene().Find("UI/NotEnoughMoneyPanel")->SetActive(true);
  buttons->CloseNotEnoughtMoney();
  EXPECT_FALSE(Shown("UI/NotEnoughMoneyPanel"));
}

TEST_F(GameButtonsTest, DemolishTogglesDemolitionByDay) {
  world->Seconds(1.6);
  // No test step starts the night here, so the presses fall in the day: the first goes from None
  // to Removing, the second back.
  BuildAndDemolish* builder = world->scene().Find("Core")->GetComponent<BuildAndDemolish>();
  buttons->Demolish();
  EXPECT_EQ(builder->buildMode, BuildMode::Removing);
  buttons->Demolish();
  EXPECT_EQ(builder->buildMode, BuildMode::None);
}

// Leaving from the pause window: the fade runs on real time, the time scale is left alone, and
// a map's start ends the pause.
TEST_F(GameButtonsTest, LeavingWhilePausedFadesToTheSceneAndAMapsStartEndsThePause) {
  struct Case {
    const char* name;
    std::function<void(GameButtons&)> press;
    const char* scene;
  } cases[] = {
      {"Again", [](GameButtons& b) { b.Again(); }, "Map_2"},
      {"ToMenu", [](GameButtons& b) { b.ToMenu(); }, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before leaves 150 in the settings; without this reset the second one would end at
    // 180.
    world->app.settings().SetInt("Money", 120);
    ASSERT_TRUE(LoadScene(*world, "Map_2"));
    Find();
    world->Seconds(1.6);
    // 120 + 30 = 150, which must reach the settings on the way out and come back as the next map's
    // opening sum.
    logic->GetMoney(30);
    Mark();
    buttons->Pause();
    c.press(*buttons);
    EXPECT_EQ(timeScale(), 0);
    // The fade ends between 0.2 and 0.3 s: here the old scene must still stand, and a tenth of a
    // second later the new one must have replaced it.
    world->Seconds(0.2);  // the fade is still darkening
    EXPECT_EQ(world->scene().name(), "Map_2");
    EXPECT_NE(world->scene().Find("Mark"), nullptr);
    world->Seconds(0.1);
    EXPECT_EQ(world->scene().name(), c.scene);
    EXPECT_EQ(world->scene().Find("Mark"), nullptr);  // a fresh set of objects
    EXPECT_EQ(world->app.settings().GetInt("Money"), 150);
    if (world->scene().name() == "MainMenu") {
      EXPECT_EQ(timeScale(), 0);  // the menu leaves it alone
      // Brings the menu's case to a started map as well, so the checks below hold for both cases.
      // For Again the map has already been loaded by the button.
      ASSERT_TRUE(LoadScene(*world, "Map_2"));
    }
    EXPECT_EQ(timeScale(), 1);
    // The load replaced the objects, so the old pointers must not be used any more.
    Find();
    EXPECT_EQ(logic->money, 150);
    EXPECT_FALSE(Shown("UI/PausePanel"));
  }
}

TEST_F(GameButtonsTest, TheSceneNamedLastBeforeTheFadeEndsIsTheOneLoaded) {
  struct Case {
    std::function<void(GameButtons&)> first, second;
    const char* scene;
  } cases[] = {
      {[](GameButtons& b) { b.ToMenu(); }, [](GameButtons& b) { b.Again(); }, "Map_2"},
      {[](GameButtons& b) { b.Again(); }, [](GameButtons& b) { b.ToMenu(); }, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(LoadScene(*world, "Map_2"));
    Find();
    // In the first case the scene expected is the one already running, and only the missing mark
    // proves that it was loaded anew.
    Mark();
    c.first(*buttons);
    // Must stay within the fade: the second press uses the same pointer, which would be stale once
    // the scene had changed.
    world->Frames(5);
    c.second(*buttons);
    // Outlasts the fade, which takes less than 0.3 s.
    world->Seconds(0.5);
    EXPECT_EQ(world->scene().name(), c.scene);
    EXPECT_EQ(world->scene().Find("Mark"), nullptr);
  }
}

// A map without a camera, a survivor, a pause window or a fader: the buttons go on working
// where they can; a pause with no window to go on from is refused and told.
TEST_F(GameButtonsTest, WithoutItsReferencesNoButtonBreaksTheGame) {
  WriteFile(
      assets / "scenes/Bare.json",
      R"({ "objects": [ { "name": "Core", "components": [ { "type": "GameButtons" } ] } ] })");
  ASSERT_TRUE(LoadScene(*world, "Bare"));
  Find();
  ASSERT_NE(buttons, nullptr);
  // A std::function taking a GameButtons& can hold a pointer to a member without arguments;
  // ChangeAmmo needs one, hence the lambda. Pause, ToMenu and Quit are left out, the first two
  // being pressed on their own below.
  for (const auto& press : std::vector<std::function<void(GameButtons&)>>{
           &GameButtons::PlayNight, &GameButtons::Demolish, &GameButtons::Shop,
           &GameButtons::CloseShop, &GameButtons::MoneyShop, &GameButtons::CloseMoneyShop,
           &GameButtons::CloseNotEnoughtMoney, &GameButtons::GetFreeMoney,
           [](GameButtons& b) { b.ChangeAmmo(2); }, &GameButtons::Continue}) {
    press(*buttons);
    // Lets work that a press puts off until the next frame run as well.
    world->Frames(1);
  }
  buttons->Pause();
  EXPECT_EQ(timeScale(), 1);
  bool told = false;
  // One error line has to name both the object and the field, so that whoever edits the map can
  // find the gap.
  for (const Log::Line& line : world->app.log().lines())
    told |= line.level == Log::Level::Error && line.text.find("Core") != std::string::npos &&
            line.text.find("pausePanel") != std::string::npos;
  EXPECT_TRUE(told);
  buttons->ToMenu();
  // With no fader there is nothing to wait for, and a single frame is enough for the change of
  // scene.
  world->Frames(1);
  EXPECT_EQ(world->scene().name(), "MainMenu");
  EXPECT_FALSE(world->app.quitRequested());
}

TEST_F(GameButtonsTest, QuitAsksTheApplicationToEnd) {
  EXPECT_FALSE(world->app.quitRequested());
  // The press only raises a request that can be read at once; no frame has to run.
  buttons->Quit();
  EXPECT_TRUE(world->app.quitRequested());
}

}  // namespace
}  // namespace nf::test
