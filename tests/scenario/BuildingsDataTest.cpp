// The first map's buildings as its data builds them: bought in the shop by day, picked from the
// building list and put on the grid with a click or a tap, turrets killing zombies by night,
// stock and money kept over a restart, every kind of the catalogue placed and taken back, and
// the mine buildings as their mines go.

#include "ScriptedGame.h"

#include "buildings/Barrel.h"
#include "buildings/BuildAndDemolish.h"
#include "buildings/BuildingStats.h"
#include "buildings/Mine.h"
#include "buildings/Turret.h"
#include "core/GameLogic.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <functional>

namespace nf::test {
namespace {

/// The game on `platform` with its settings in `dataDir` (or in memory when it is empty).
std::function<void(ApplicationConfig&)> Playing(const std::filesystem::path& dataDir,
                                                Platform platform) {
  return [=](ApplicationConfig& c) {
    c.memorySettings = dataDir.empty();
    c.dataDir = dataDir;
    c.platform = platform;
  };
}
constexpr uint64_t kSeed = 5;

BuildAndDemolish& Buildings(ScriptedGame& g) {
  return *g.scene().Find("GameLogic")->GetComponent<BuildAndDemolish>();
}
GameLogic& Logic(ScriptedGame& g) {
  return *g.scene().Find("GameLogic")->GetComponent<GameLogic>();
}
/// The screen pixel (from the bottom left) where the main camera shows the point.
Vec2 Screen(ScriptedGame& g, const Vec3& world) {
  const Vec3 p = Camera::main(g.app)->WorldToScreenPoint(world);
  return {p.x, p.y};
}
/// A click (on the desktop) or a tap with a finger (on a touch screen) on that ground point.
void PressOn(ScriptedGame& g, const Vec3& world) {
  const Vec2 s = Screen(g, world);
  const std::string at = std::to_string(std::lround(s.x)) + " " + std::to_string(std::lround(s.y));
  g.Run((g.app.platform() == Platform::Desktop ? "click " : "touch ") + at);
  g.Run("step 3");
}
/// The placed buildings of kind k: objects at the top of the scene named with its index.
std::vector<GameObject*> Placed(ScriptedGame& g, int k) {
  std::vector<GameObject*> found;
  for (GameObject* root : g.scene().roots())
    if (root->name() == std::to_string(k) && !root->isRemoved()) found.push_back(root);
  return found;
}

constexpr int kTurret = 0;
constexpr int kBarricade = 6;

class BuildingsData : public ::testing::TestWithParam<Platform> {};

// Two turrets and a barricade bought and placed by day hold the first night: the turrets' rounds
// kill zombies before they reach the survivor. What was bought and not placed, and the money
// left, are there again in a new game on the same data.
TEST_P(BuildingsData, BoughtTurretsPlacedOnTheGridKillZombiesAndTheStockOutlivesARestart) {
  const std::filesystem::path data = FreshDir("data");
  {
    ScriptedGame g(Playing(data, GetParam()), kSeed);
    g.Run("pref set Money 500");
    // Past the new player's gift: the money and the stock are the test's own.
    g.Run("pref set StarterGift 1");
    g.Run("scene Map_0");
    g.Run("wait 1.6");
    ASSERT_EQ(g.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build
    EXPECT_EQ(g.Value("get UI/DayPanel/BuildingList/0/Content/Name:Text.text"), "Turret");

    g.Run("tap UI/DayPanel/ShopButton");
    g.Run("step 1");  // the shop's list is laid out when it is first drawn
    ASSERT_TRUE(g.Run("exists UI/ShopPanel")["active"].get<bool>());
    EXPECT_EQ(g.Value("get UI/ShopPanel/Window/Money:Text.text"), "500");
    EXPECT_EQ(g.Value("get UI/ShopPanel/Window/List/0/Content/Price:Text.text"), "100");
    for (int i = 0; i < 3; ++i)
      g.Run("tap UI/ShopPanel/Window/List/" + std::to_string(kTurret));
    g.Run("tap UI/ShopPanel/Window/List/" + std::to_string(kBarricade));
    EXPECT_EQ(Logic(g).money, 500 - 3 * 100 - 40);
    EXPECT_EQ(g.Value("get UI/ShopPanel/Window/Money:Text.text"), "160");
    EXPECT_EQ(g.Value("get UI/Top/Money:Text.text"), "160");
    EXPECT_EQ(g.Value("get UI/ShopPanel/Window/List/0/Content/Amount:Text.text"), "3");
    EXPECT_EQ(g.Value("get UI/DayPanel/BuildingList/0/Content/Amount:Text.text"), "3");
    g.Run("tap UI/ShopPanel/Window/Close");
    EXPECT_FALSE(g.Run("exists UI/ShopPanel")["active"].get<bool>());

    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
    EXPECT_EQ(Buildings(g).pickedBuilding, kTurret);
    EXPECT_TRUE(g.scene().Find("UI/DayPanel/BuildingList/0")->GetComponent<Image>()->enabled());
    PressOn(g, {2, 0, 1});
    PressOn(g, {-2, 0, 1});
    PressOn(g, {-2.2f, 0, 0.9f});  // the same tile again: refused, the space is taken
    ASSERT_EQ(Placed(g, kTurret).size(), 2u);
    // Snapped to the tiles' centres, whole units, standing on the ground.
    const Vec3 first = Placed(g, kTurret)[0]->transform().position();
    EXPECT_FLOAT_EQ(first.x, std::round(first.x));
    EXPECT_FLOAT_EQ(first.z, 1);
    EXPECT_FLOAT_EQ(first.y, 0);
    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kBarricade));
    PressOn(g, {0, 0, 3});
    ASSERT_EQ(Placed(g, kBarricade).size(), 1u);
    EXPECT_EQ(g.Value("get UI/DayPanel/BuildingList/0/Content/Amount:Text.text"), "1");
    EXPECT_EQ(g.Value("pref get Turret"), 1);
    EXPECT_EQ(g.Value("pref get Barricade"), 0);

    g.Run("tap UI/DayPanel/NightButton");
    ASSERT_EQ(g.Value("get #GameLogic:GameLogic.statusMode"), 0);  // Play
    int roundsSeen = 0;
    for (int second = 0; second < 30 && Logic(g).killedZombies < 3; ++second) {
      g.Run("wait 1");
      roundsSeen += g.Value("count Bullet").get<int>();
    }
    EXPECT_GT(roundsSeen, 0);
    EXPECT_GE(Logic(g).killedZombies, 3);
    // The survivor never fired: the kills are the turrets'.
    for (GameObject* turret : Placed(g, kTurret)) {
      const Turret* t = turret->GetComponent<Turret>();
      EXPECT_LT(t->magazineCurrentSize, t->magazineSize) << "every turret fired";
    }
    EXPECT_EQ(g.Value("pref get Money"), Logic(g).money);
  }
  ScriptedGame again(Playing(data, GetParam()), kSeed);
  again.Run("scene Map_0");
  again.Run("wait 1.6");
  EXPECT_EQ(Buildings(again).buildingList[kTurret].amount, 1);
  EXPECT_EQ(Buildings(again).buildingList[kBarricade].amount, 0);
  EXPECT_EQ(again.Value("get UI/DayPanel/BuildingList/0/Content/Amount:Text.text"), "1");
  EXPECT_GE(Logic(again).money, 160);
  EXPECT_EQ(again.Value("get UI/Top/Money:Text.text"), std::to_string(Logic(again).money));
  EXPECT_TRUE(Placed(again, kTurret).empty());  // placed buildings are not kept
}

INSTANTIATE_TEST_SUITE_P(OnEachPlatform, BuildingsData,
                         ::testing::Values(Platform::Desktop, Platform::Touch),
                         [](const ::testing::TestParamInfo<Platform>& p) {
                           return p.param == Platform::Desktop ? "Mouse" : "Touch";
                         });

// Each kind of the catalogue: its picture and template load, one placed on the grid stands on
// the building layer where it was put, and the demolish ray takes it back into the stock, all
// without a warning or an error in the log.
TEST(BuildingsCatalogue, EveryKindLoadsPlacesAndDemolishesInTheFirstMap) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  BuildAndDemolish& b = Buildings(g);
  ASSERT_EQ(b.buildingList.size(), 8u);
  const int buildingLayer = *g.app.layers().Find("Building");
  for (size_t k = 0; k < b.buildingList.size(); ++k) {
    BuildingList& kind = b.buildingList[k];
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(kind.image);
    ASSERT_TRUE(kind.buildingTemplate.get());
    EXPECT_GT(kind.cost, 0);
    EXPECT_GT(kind.size, 0);
    kind.amount = 1;
    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(k));
    ASSERT_EQ(b.pickedBuilding, static_cast<int>(k));
    PressOn(g, {3, 0, -2});
    ASSERT_EQ(Placed(g, static_cast<int>(k)).size(), 1u);
    GameObject& placed = *Placed(g, static_cast<int>(k))[0];
    EXPECT_EQ(placed.layer(), buildingLayer);
    EXPECT_NE(placed.tag().find("Building"), std::string::npos);
    EXPECT_EQ(kind.amount, 0);
    g.Run("step 10");
    EXPECT_FLOAT_EQ(placed.transform().position().x, 3);
    EXPECT_FLOAT_EQ(placed.transform().position().z, -2);
    // Deselect the kind, then demolish what was put there.
    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(k));
    g.Run("tap UI/DayPanel/DemolishButton");
    ASSERT_EQ(b.buildMode, BuildMode::Removing);
    PressOn(g, {3, 0.3f, -2});
    // Only the day's first demolition asks.
    EXPECT_EQ(g.Shown("UI/DemolishQuestion"), k == 0);
    if (k == 0) g.Run("tap UI/DemolishQuestion/Window/TakeBack");
    EXPECT_TRUE(Placed(g, static_cast<int>(k)).empty());
    EXPECT_EQ(kind.amount, 1);
    g.Run("tap UI/DayPanel/DemolishButton");
  }
  EXPECT_EQ(g.Complaints(), std::vector<std::string>());
}

/// The catalogue's kinds whose buildings hold mines, as their templates hold them.
std::vector<int> MineKinds(BuildAndDemolish& b) {
  std::vector<int> kinds;
  for (size_t k = 0; k < b.buildingList.size(); ++k)
    if (const GameObject* t = b.buildingList[k].buildingTemplate.get(); t && Mine::ArmedIn(*t) > 0)
      kinds.push_back(static_cast<int>(k));
  return kinds;
}

/// Every mine in and below `holder`.
void MinesIn(GameObject& holder, std::vector<GameObject*>& mines) {
  if (holder.GetComponent<Mine>()) mines.push_back(&holder);
  for (Transform* child : holder.transform().children())
    MinesIn(child->gameObject(), mines);
}

/// One mine building placed for the table below, and how many of its mines went off.
struct MineCase {
  std::string what;
  int kind = 0;
  int setOff = 0;
  int mines = 0;
  Ref<GameObject> building;
};

/// Each mine kind of the catalogue placed on the grid by day three times, untouched, with one
/// mine set off and with all of them set off (each goes as a zombie's step on it makes it go).
std::vector<MineCase> PlaceMineBuildings(ScriptedGame& g) {
  BuildAndDemolish& b = Buildings(g);
  const std::vector<int> kinds = MineKinds(b);
  std::vector<std::string> names;
  for (int k : kinds)
    names.push_back(b.buildingList[static_cast<size_t>(k)].name);
  // The table covers every kind that holds mines; a new one joins it by itself.
  EXPECT_EQ(names, (std::vector<std::string>{"Mine field", "Claymores"}));
  const Vec3 spots[] = {{3, 0, -2}, {-5, 0, -2}, {3, 0, 6}, {-5, 0, 6}, {7, 0, 2}, {-1, 0, -6}};
  std::vector<MineCase> cases;
  size_t spot = 0;
  for (int k : kinds) {
    BuildingList& kind = b.buildingList[static_cast<size_t>(k)];
    const int mines = Mine::ArmedIn(*kind.buildingTemplate.get());
    kind.amount = 3;
    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(k));
    for (int setOff : {0, 1, mines}) {
      const size_t before = Placed(g, k).size();
      PressOn(g, spots[spot++]);
      const std::vector<GameObject*> placed = Placed(g, k);
      EXPECT_EQ(placed.size(), before + 1) << kind.name;
      if (placed.size() != before + 1) continue;
      MineCase c{kind.name + " with " + std::to_string(setOff) + " of " + std::to_string(mines) +
                     " mines set off",
                 k, setOff, mines, placed.back()};
      std::vector<GameObject*> found;
      MinesIn(*placed.back(), found);
      EXPECT_EQ(static_cast<int>(found.size()), mines);
      for (int i = 0; i < setOff; ++i)
        g.scene().Destroy(*found[static_cast<size_t>(i)]);
      cases.push_back(std::move(c));
    }
    EXPECT_EQ(kind.amount, 0);
    g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(k));
  }
  g.Run("step 1");
  return cases;
}

// A mine building stands as long as a mine is left in it, whatever else it holds (the field's
// stakes are no mine): the dawn clears those with none left and keeps the rest.
TEST(MineBuildings, TheDawnClearsTheOnesWithNoMineLeftWhateverElseTheyHold) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  const std::vector<MineCase> cases = PlaceMineBuildings(g);
  ASSERT_EQ(cases.size(), 6u);
  g.Run("tap UI/DayPanel/NightButton");
  g.Run("wait 1");
  Logic(g).NightSurvived();
  g.Run("wait 1.6");
  ASSERT_EQ(Logic(g).statusMode, StatusMode::Build);
  for (const MineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool spent = c.setOff == c.mines;
    EXPECT_EQ(static_cast<bool>(c.building), !spent);
    if (const GameObject* left = c.building.get()) {
      EXPECT_EQ(Mine::ArmedIn(*left), c.mines - c.setOff);
    }
  }
}

// Taken back by day, a mine building comes back into the stock whole while a mine is left in it,
// as every building does whatever its state; one with no mine left is only cleared away and
// gives nothing back.
TEST(MineBuildings, TakenBackTheyReturnABuildingOnlyWhileAMineIsLeft) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  const std::vector<MineCase> cases = PlaceMineBuildings(g);
  ASSERT_EQ(cases.size(), 6u);
  BuildAndDemolish& b = Buildings(g);
  g.Run("tap UI/DayPanel/DemolishButton");
  ASSERT_EQ(b.buildMode, BuildMode::Removing);
  for (const MineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GameObject* building = c.building.get();
    ASSERT_TRUE(building);
    const BuildingList& kind = b.buildingList[static_cast<size_t>(c.kind)];
    const int before = kind.amount;
    PressOn(g, building->transform().position() + Vec3(0, 0.3f, 0));
    if (g.Shown("UI/DemolishQuestion")) g.Run("tap UI/DemolishQuestion/Window/TakeBack");
    g.Run("step 1");
    EXPECT_FALSE(c.building);
    const int back = c.setOff < c.mines ? 1 : 0;
    EXPECT_EQ(kind.amount, before + back);
    EXPECT_EQ(g.app.settings().GetInt(kind.name), before + back);
  }
  EXPECT_EQ(g.Complaints(), std::vector<std::string>());
}

// The day's first demolition waits for the answer: Keep leaves the building and the stock as
// they were and the next press asks again; Take back returns it, and the rest of the day's
// demolitions go at once. The next day asks again.
TEST(DemolishQuestion, TheDaysFirstDemolitionAsksAndTheNextDayAsksAgain) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  BuildAndDemolish& b = Buildings(g);
  BuildingList& kind = b.buildingList[kTurret];
  kind.amount = 3;
  const Vec3 first{3, 0, -2}, second{-5, 0, -2}, third{3, 0, 6};
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  for (const Vec3& at : {first, second, third})
    PressOn(g, at);
  ASSERT_EQ(Placed(g, kTurret).size(), 3u);
  ASSERT_EQ(kind.amount, 0);
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  g.Run("tap UI/DayPanel/DemolishButton");
  auto above = [](Vec3 at) { return at + Vec3(0, 0.3f, 0); };

  PressOn(g, above(first));
  EXPECT_TRUE(g.Shown("UI/DemolishQuestion"));
  EXPECT_EQ(g.Value("get UI/DemolishQuestion/Window/Message:Text.text"),
            "Take back this building?");
  EXPECT_EQ(Placed(g, kTurret).size(), 3u);
  PressOn(g, above(second));  // the open question takes no second demolition
  EXPECT_EQ(Placed(g, kTurret).size(), 3u);
  g.Run("tap UI/DemolishQuestion/Window/Keep");
  EXPECT_FALSE(g.Shown("UI/DemolishQuestion"));
  EXPECT_EQ(Placed(g, kTurret).size(), 3u);
  EXPECT_EQ(kind.amount, 0);
  EXPECT_EQ(g.Value("pref get " + kind.name), 0);
  EXPECT_EQ(b.buildMode, BuildMode::Removing);

  PressOn(g, above(first));
  ASSERT_TRUE(g.Shown("UI/DemolishQuestion"));
  g.Run("tap UI/DemolishQuestion/Window/TakeBack");
  EXPECT_FALSE(g.Shown("UI/DemolishQuestion"));
  EXPECT_EQ(Placed(g, kTurret).size(), 2u);
  EXPECT_EQ(kind.amount, 1);
  EXPECT_EQ(g.Value("pref get " + kind.name), 1);

  PressOn(g, above(second));
  EXPECT_FALSE(g.Shown("UI/DemolishQuestion"));
  EXPECT_EQ(Placed(g, kTurret).size(), 1u);
  EXPECT_EQ(kind.amount, 2);

  // A night, then the next day.
  g.Run("tap UI/DayPanel/NightButton");
  g.Run("wait 1");
  Logic(g).NightSurvived();
  g.Run("wait 1.6");
  ASSERT_EQ(Logic(g).statusMode, StatusMode::Build);
  g.Run("tap UI/DayPanel/DemolishButton");
  ASSERT_EQ(b.buildMode, BuildMode::Removing);
  PressOn(g, above(third));
  EXPECT_TRUE(g.Shown("UI/DemolishQuestion"));
  EXPECT_EQ(Placed(g, kTurret).size(), 1u);
  g.Run("tap UI/DemolishQuestion/Window/TakeBack");
  EXPECT_TRUE(Placed(g, kTurret).empty());
  EXPECT_EQ(kind.amount, 3);
}

// The night begins with the question open: the building stays and the question goes.
TEST(DemolishQuestion, TheNightClosesAnOpenQuestionAndKeepsTheBuilding) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  BuildAndDemolish& b = Buildings(g);
  b.buildingList[kTurret].amount = 1;
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  PressOn(g, {3, 0, -2});
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  g.Run("tap UI/DayPanel/DemolishButton");
  PressOn(g, {3, 0.3f, -2});
  ASSERT_TRUE(g.Shown("UI/DemolishQuestion"));
  b.StopBuilding();
  EXPECT_FALSE(g.Shown("UI/DemolishQuestion"));
  b.TakeBack();  // a late answer finds no building asked about
  EXPECT_EQ(Placed(g, kTurret).size(), 1u);
  EXPECT_EQ(b.buildingList[kTurret].amount, 0);
}

// The parts that move or go on their own: the blade spins, the bear trap's jaws snap up when the
// trap is set off, the turret's head turns on the base that stays, a mine goes without the rest
// of its field, and a survivor's round finds the barrel's volume above the drum.
TEST(BuildingsCatalogue, TheMovingPartsOfTheTemplatesMoveAsTheirBehavioursExpect) {
  ScriptedGame g(Playing({}, Platform::Desktop), kSeed);
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  const BuildAndDemolish& b = Buildings(g);
  auto place = [&](int k, const Vec3& at) -> GameObject& {
    return g.scene().Instantiate(*b.buildingList[static_cast<size_t>(k)].buildingTemplate.get(), at,
                                 IdentityQuat());
  };
  GameObject& blade = place(5, {4, 0, 4});
  GameObject& trap = place(4, {-4, 0, 4});
  GameObject& turret = place(0, {4, 0, -4});
  GameObject& field = place(2, {-4, 0, -4});
  GameObject& barrel = place(7, {6, 0, 0});
  g.Run("step 1");
  auto find = [](GameObject& root, std::string_view path) -> GameObject& {
    Transform* t = root.transform().Find(path);
    if (!t) throw std::runtime_error("no " + std::string(path) + " under " + root.name());
    return t->gameObject();
  };
  const float yaw0 = find(blade, "Model/Frame/Blade").transform().localEulerAngles().y;
  g.Run("step 5");
  EXPECT_GT(std::abs(find(blade, "Model/Frame/Blade").transform().localEulerAngles().y - yaw0), 20);

  GameObject& jaw = find(trap, "Trap/Model/Trap/JawLeft");
  EXPECT_NEAR(jaw.transform().localEulerAngles().x, 0, 1);
  find(trap, "Trap/Model").GetComponent<Animator>()->SetTrigger("TriggerTrap");
  g.Run("step 10");
  EXPECT_GT(std::abs(jaw.transform().localEulerAngles().x), 60);

  // The head and the base are separate parts: turning the head leaves the base.
  GameObject& head = find(turret, "Model/Head");
  EXPECT_TRUE(find(turret, "Model/Head/Head").GetComponent<MeshRenderer>());
  EXPECT_TRUE(find(turret, "Model/Base/Base").GetComponent<MeshRenderer>());
  EXPECT_EQ(find(turret, "Model/Base/Base").transform().childCount(), 0);
  EXPECT_EQ(turret.GetComponent<Turret>()->partToRotate.get(), &head.transform());
  EXPECT_EQ(turret.GetComponent<Turret>()->shotPos.get()->parent(), &head.transform());

  // One mine of five goes; the other four and the stakes stay.
  g.scene().Destroy(find(field, "Mine2"));
  g.Run("step 1");
  EXPECT_EQ(field.transform().childCount(), 5);
  EXPECT_FALSE(field.transform().Find("Mine2"));
  EXPECT_TRUE(find(field, "Stakes/Stakes").GetComponent<MeshRenderer>());

  GameObject& body = find(barrel, "Barrel/Body");
  EXPECT_TRUE(body.CompareTag("Barrel"));
  EXPECT_TRUE(body.GetComponentInParent<Barrel>());
  EXPECT_TRUE(g.app.layers().Collide(*g.app.layers().Find("Bullet"), body.layer()));
  // Chest high, where the survivor's rounds fly, they meet the volume that sets it alight.
  bool bodyThere = false;
  for (Collider* c :
       g.app.system<Physics>()->OverlapSphere({6, 1.1f, 0}, 0.05f, LayerMask::Of(body.layer())))
    bodyThere = bodyThere || &c->gameObject() == &body;
  EXPECT_TRUE(bodyThere);
}

}  // namespace
}  // namespace nf::test
