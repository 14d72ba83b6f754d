#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"
#include "buildings/Mine.h"

#include "character/AmmoBoxSpawner.h"
#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "enemies/EnemyStats.h"
#include "enemies/WaveSpawner.h"
#include "game/GameTypes.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nf::test {
namespace {

// A small map scene: the central object, the survivor, lights, fog, panels, labels, two spawn
// points and a zombie template whose drop table holds a sure and a never-dropping entry.
constexpr const char* kMap = R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
      { "type": "GameLogic", "mapGrid": "@Grid", "dayLight": "@Sun:Light", "nightLight": "@NightLight",
        "fogOfWar": "@Fog:MeshRenderer", "gamePanel": "@UI/GamePanel", "buildingListPanel": "@UI/DayPanel",
        "moneyText": "@UI/Money:Text", "fuelText": "@UI/Fuel:Text", "nightText": "@UI/Night:Text",
        "popUpText": "@Templates/Countdown", "gameOverPanel": "@UI/GameOver",
        "currentNights": "@UI/GameOver/Score:Text", "bestNights": "@UI/GameOver/Best:Text" },
      { "type": "WaveSpawner", "zombies": ["@Templates/Zombie"], "radiusSpawn": 2,
        "spawnPos": ["@SpawnA", "@SpawnB"], "minHealth": 100, "maxHealth": 100,
        "minDamage": 5, "maxDamage": 10, "minAttackSpeed": 1, "maxAttackSpeed": 2,
        "minMoveSpeed": 0, "maxMoveSpeed": 1 },
      { "type": "AmmoBoxSpawner" }, { "type": "BuildAndDemolish" }, { "type": "Shop" }, { "type": "GameButtons" } ] },
  { "name": "Survivor", "tag": "Character", "components": [ { "type": "CharacterStats" } ] },
  { "name": "Grid", "tag": "Grid", "components": [ { "type": "MeshRenderer", "mesh": "Plane" },
                                                  { "type": "BoxCollider", "size": [10, 0.1, 10] } ] },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "NightLight", "components": [ { "type": "Light", "lightType": "Point" } ] },
  { "name": "Fog", "components": [ { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Fog" } ] },
  { "name": "SpawnA", "transform": { "position": [20, 1, 0], "rotation": [0, 90, 0] } },
  { "name": "SpawnB", "transform": { "position": [-20, 1, 0], "rotation": [0, 270, 0] } },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "GamePanel", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Classic", "components": [ { "type": "RectTransform" } ] },
          { "name": "LongNight", "active": false, "components": [ { "type": "RectTransform" } ] } ] },
      { "name": "DayPanel", "components": [ { "type": "RectTransform" } ] },
      { "name": "Money", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Fuel", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Night", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "GameOver", "active": false, "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Nights", "components": [ { "type": "RectTransform" } ] },
          { "name": "Kills", "active": false, "components": [ { "type": "RectTransform" } ] },
          { "name": "Score", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
          { "name": "Best", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] },
  { "name": "Templates", "active": false, "children": [
      { "name": "Countdown", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Zombie", "tag": "Enemy", "components": [
          { "type": "EnemyStats", "itemsDrop": [
              { "name": "always", "item": "@Templates/Cash", "minChance": 0, "maxChance": 100 },
              { "name": "never", "item": "@Templates/Fuel", "minChance": 40, "maxChance": 40 } ] },
          { "type": "EnemyAttack" }, { "type": "EnemyMovement", "movementSpeed": 2 } ] },
      { "name": "Cash", "tag": "Money" },
      { "name": "Fuel", "tag": "FuelCanister" } ] } ] })";

class GameCoreTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameLogic* logic = nullptr;
  WaveSpawner* spawner = nullptr;

  void Load(int mode = 0, const std::string& scene = "Map_3") {
    WriteFile(assets / "Resources/Materials/Fog.json",
              R"({ "shader": "Fog", "floats": { "_FogRadius": 50 } })");
    WriteFile(assets / ("scenes/" + scene + ".json"), kMap);
    world = GameWorld(assets);
    world->app.settings().SetInt("ModType", mode);
    ASSERT_TRUE(LoadScene(*world, scene));
    GameObject* core = world->scene().Find("Core");
    logic = core->GetComponent<GameLogic>();
    spawner = core->GetComponent<WaveSpawner>();
  }
  void Run(double seconds) { world->Seconds(seconds); }
  int Zombies() { return static_cast<int>(world->scene().FindGameObjectsWithTag("Enemy").size()); }
  std::string Label(const char* path) {
    return world->scene().Find(path)->GetComponent<Text>()->text;
  }
  void KillAll() {
    for (GameObject* z : world->scene().FindGameObjectsWithTag("Enemy"))
      z->GetComponent<EnemyStats>()->TakeDamage(1000);
  }
};

TEST_F(GameCoreTest, TheFirstDayBeginsAfterItsTransition) {
  Load();
  EXPECT_EQ(logic->statusMode, StatusMode::Play);  // the scene's value for 1.5 s
  EXPECT_FALSE(world->scene().Find("UI/GamePanel")->activeSelf());
  Run(1.4);
  EXPECT_EQ(logic->statusMode, StatusMode::Play);
  Run(0.2);
  EXPECT_EQ(logic->statusMode, StatusMode::Build);
  EXPECT_FLOAT_EQ(world->scene().Find("Sun")->GetComponent<Light>()->intensity, 1);
  EXPECT_FALSE(world->scene().Find("NightLight")->activeSelf());
  // Every daybreak parks the survivor where it stood when the scene began.
  Transform& survivor = world->scene().Find("Survivor")->transform();
  survivor.SetPosition({4, 0, -3});
  logic->StartDay();
  Run(1.6);
  EXPECT_EQ(survivor.position(), Vec3(0, 0, 0));
  EXPECT_EQ(Label("UI/Night"), "0");
}

// The grid fades with the light: out over the day's turn to night, hidden once the light is
// gone, and in again from nothing over the dawn's turn to day.
TEST_F(GameCoreTest, TheGridFadesOutWithTheLightAtNightfallAndInAgainAtDawn) {
  Load();
  const GameObject& grid = *world->scene().Find("Grid");
  const MeshRenderer& tiles = *grid.GetComponent<MeshRenderer>();
  const Collider& floor = *grid.GetComponent<Collider>();
  const Light& sun = *world->scene().Find("Sun")->GetComponent<Light>();
  // The first day comes in with its light too.
  EXPECT_TRUE(grid.activeSelf());
  EXPECT_NEAR(tiles.color.a, 0, 0.02f);
  Run(0.76);
  EXPECT_NEAR(tiles.color.a, 0.5f, 0.03f);
  EXPECT_NEAR(tiles.color.a, sun.intensity, 1e-5f);
  EXPECT_FALSE(floor.enabled());  // only its picture, until the day has come
  Run(0.84);
  EXPECT_FLOAT_EQ(tiles.color.a, 1);
  EXPECT_FLOAT_EQ(logic->gridAlpha, 1);
  EXPECT_TRUE(floor.enabled());

  logic->StartNight();
  EXPECT_TRUE(grid.activeSelf());  // still there at the tap, nearly whole
  EXPECT_NEAR(tiles.color.a, 1, 0.02f);
  struct Step {
    double run;
    float alpha;
  } steps[] = {{0.38, 0.75f}, {0.37, 0.5f}, {0.38, 0.25f}, {0.3, 0.05f}};
  for (const Step& step : steps) {
    Run(step.run);
    SCOPED_TRACE(step.alpha);
    EXPECT_TRUE(grid.activeSelf());
    EXPECT_NEAR(tiles.color.a, step.alpha, 0.04f);
    // In step with the light: the grid is as faint as the sun is dim.
    EXPECT_NEAR(tiles.color.a, sun.intensity, 1e-5f);
    EXPECT_FLOAT_EQ(logic->gridAlpha, tiles.color.a);
    EXPECT_FALSE(floor.enabled());  // nothing lands on it from the tap on
  }
  Run(0.12);
  EXPECT_FALSE(grid.activeSelf());
  EXPECT_FLOAT_EQ(tiles.color.a, 1);  // whole again for when it next shows

  // Dawn: from nothing, back with the light.
  logic->NightSurvived();
  EXPECT_TRUE(grid.activeSelf());
  EXPECT_NEAR(tiles.color.a, 0, 0.02f);
  Run(0.76);
  EXPECT_NEAR(tiles.color.a, 0.5f, 0.03f);
  EXPECT_FALSE(floor.enabled());
  Run(0.84);
  EXPECT_FLOAT_EQ(tiles.color.a, 1);
  EXPECT_TRUE(floor.enabled());
  EXPECT_EQ(logic->statusMode, StatusMode::Build);
}

TEST_F(GameCoreTest, TheNightTimelineCountsDownThenSendsTheWave) {
  Load();
  Run(1.6);
  logic->StartNight();
  const Light& sun = *world->scene().Find("Sun")->GetComponent<Light>();
  EXPECT_EQ(logic->statusMode, StatusMode::Play);
  EXPECT_TRUE(world->scene().Find("NightLight")->activeSelf());
  EXPECT_EQ(Label("UI/GamePanel/Countdown"), "3");  // the first number, at once
  Run(0.74);
  EXPECT_NEAR(sun.intensity, 0.5f, 0.02f);
  Run(1.0);
  EXPECT_FLOAT_EQ(sun.intensity, 0);
  EXPECT_FALSE(world->scene().Find("Grid")->activeSelf());  // gone with the light
  EXPECT_EQ(Label("UI/GamePanel/Countdown"), "2");
  EXPECT_EQ(Zombies(), 0);
  Run(1.3);  // 3.04 s: the wave has begun
  EXPECT_EQ(spawner->countEnemyInWave, 10);
  EXPECT_GE(Zombies(), 1);
  // The box drops began with the wave: given a kind and an area, a box falls 3 to 7 s later.
  AmmoBoxSpawner& boxes = *world->scene().Find("Core")->GetComponent<AmmoBoxSpawner>();
  boxes.ammoBoxes = {world->scene().Find("Templates/Fuel")};
  boxes.spawnPos = &world->scene().Find("SpawnA")->transform();
  boxes.maxAmmoBoxesOnGround = 1;
  Run(2.9);
  EXPECT_EQ(boxes.ammoBoxCounter, 0);
  Run(4.2);
  EXPECT_EQ(boxes.ammoBoxCounter, 1);
}

TEST_F(GameCoreTest, WaveSizesFollowTheModeAndTheNight) {
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int mode, night, size;
  } cases[] = {{0, 0, 10},
               {0, 1, 15},
               {0, 4, 30},
               {1, 0, 20},
               {1, 1, 30},
               {1, 4, 60},
               {2, 0, 500000},
               {2, 3, 500000},
               {7, 0, 500000},
               // Huge nights saturate instead of wrapping round to a negative wave.
               {0, kMax, kMax},
               {1, 1 << 29, kMax},
               {1, kMax / 5, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " night " << c.night);
    Load(c.mode);
    logic->night = c.night;
    spawner->SpawnWave();
    EXPECT_EQ(spawner->countEnemyInWave, c.size);
  }
}

TEST_F(GameCoreTest, ZombiesComeAtTheRateAndOnTheCircleAroundTheSpawnPoints) {
  Load();
  Run(1.6);  // the first day's clearing is behind us
  spawner->SpawnWave();
  EXPECT_EQ(Zombies(), 1);  // the first at once
  EXPECT_EQ(spawner->waveState, WaveState::Spawning);
  Run(1.0);  // 0.2 s apart
  EXPECT_EQ(Zombies(), 6);
  Run(0.9);
  EXPECT_EQ(Zombies(), 10);
  EXPECT_EQ(spawner->waveState, WaveState::Spawning);
  Run(0.12);  // one interval after the last
  EXPECT_EQ(spawner->waveState, WaveState::Complete);
  for (GameObject* z : world->scene().FindGameObjectsWithTag("Enemy")) {
    const Vec3 p = z->transform().position();
    const float fromA = std::hypot(p.x - 20, p.z), fromB = std::hypot(p.x + 20, p.z);
    EXPECT_NEAR(std::min(fromA, fromB), 2, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(z->GetComponent<EnemyStats>()->currentHealth, 100);
  }
}

TEST_F(GameCoreTest, AKillThresholdChangesTheIntervalAndGameOverStopsTheSpawning) {
  Load();
  Run(1.6);
  logic->killedZombies = 9;
  spawner->SpawnWave();
  logic->ZombieCounter();  // the tenth kill
  EXPECT_FLOAT_EQ(spawner->spawnRate, 1.3f);
  Run(0.2);  // the wait already begun still ends at 0.2 s
  EXPECT_EQ(Zombies(), 2);
  Run(0.7);  // the next one waits 1 / 1.3 s
  EXPECT_EQ(Zombies(), 2);
  Run(0.1);
  EXPECT_EQ(Zombies(), 3);
  logic->ZombieCounter();
  EXPECT_FLOAT_EQ(spawner->spawnRate, 1.3f);  // 11 kills: no step
  logic->GameOver();
  Run(1);  // before the game-over clearing: nobody new came
  EXPECT_EQ(Zombies(), 3);
}

TEST_F(GameCoreTest, AKilledWaveBringsTheNextDayOnlyInPlay) {
  Load();
  Run(1.6);
  logic->StartNight();
  Run(3.0 + 2.1);  // the whole wave is out
  ASSERT_EQ(Zombies(), 10);
  KillAll();
  Run(1.1);  // the search finds nobody within a second
  EXPECT_EQ(logic->night, 1);
  EXPECT_EQ(spawner->waveState, WaveState::Waiting);
  Run(1.6);
  EXPECT_EQ(logic->statusMode, StatusMode::Build);
  EXPECT_EQ(Label("UI/Night"), "1");
  EXPECT_EQ(logic->killedZombies, 10);
  EXPECT_FLOAT_EQ(spawner->spawnRate, 1.3f);  // ten kills over the run

  // Outside Play a finished wave waits.
  spawner->waveState = WaveState::Complete;
  Run(2);
  EXPECT_EQ(logic->night, 1);
}

TEST_F(GameCoreTest, GameOverStoresTheBestScoreByScenesAndModes) {
  struct Case {
    int mode;
    const char* key;
    int night, kills, stored, best;
  } cases[] = {
      {0, "Map_3_Score", 4, 0, 2, 4},
      {0, "Map_3_Score", 2, 0, 5, 5},        // lower: nothing written
      {1, "Map_3_Score_Horde", 3, 0, 3, 3},  // equal: nothing written
      {2, "Map_3_Score_LongNight", 0, 42, 40, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Load(c.mode);
    Run(1.6);
    world->app.settings().SetInt(c.key, c.stored);
    logic->night = c.night;
    logic->killedZombies = c.kills;
    logic->GameOver();
    Run(1.4);
    EXPECT_FALSE(world->scene().Find("UI/GameOver")->activeSelf());
    Run(0.2);
    EXPECT_TRUE(world->scene().Find("UI/GameOver")->activeSelf());
    EXPECT_EQ(logic->statusMode, StatusMode::Waiting);
    EXPECT_EQ(world->app.settings().GetInt(c.key), c.best);
    EXPECT_EQ(Label("UI/GameOver/Best"), std::to_string(c.best));
    EXPECT_EQ(Label("UI/GameOver/Score"), std::to_string(c.mode == 2 ? c.kills : c.night));
    EXPECT_EQ(world->scene().Find("UI/GameOver/Kills")->activeSelf(), c.mode == 2);
  }
}

TEST_F(GameCoreTest, ClearingTheMapPaysForMoneyLeftAndKeepsFuelAndLiveMines) {
  Load();
  Scene& s = world->scene();
  auto make = [&](const char* tag, GameObject* parent = nullptr) -> GameObject& {
    GameObject& o = s.CreateGameObject(tag, parent ? &parent->transform() : nullptr);
    o.SetTag(tag);
    return o;
  };
  for (const char* tag : {"Enemy", "AmmoBox", "Bullet", "HealthBox", "GrenadeBox", "FuelCanister",
                          "Money", "Money", "Money", "Building/Mine", "Building/Mines"})
    make(tag);
  // A building with a mine left stays; one with only its other parts left goes.
  GameObject& armed = make("Building/Mine");
  make("Charge", &armed).AddComponent<Mine>();
  make("Stakes", &make("Building/Mines"));
  logic->minMoney = 5;
  logic->maxMoney = 6;  // every pickup pays exactly 5
  Run(1.6);             // the day begins and clears
  for (const char* gone : {"Enemy", "AmmoBox", "Bullet", "HealthBox", "Money", "Building/Mines"})
    EXPECT_TRUE(s.FindGameObjectsWithTag(gone).empty()) << gone;
  EXPECT_EQ(s.FindGameObjectsWithTag("Building/Mine").size(), 1u);
  EXPECT_EQ(s.FindGameObjectsWithTag("GrenadeBox").size(), 1u);
  EXPECT_EQ(s.FindGameObjectsWithTag("FuelCanister").size(), 1u);
  EXPECT_EQ(logic->money, 15);
  EXPECT_EQ(world->app.settings().GetInt("Money"), 15);
  EXPECT_EQ(Label("UI/Money"), "15");
}

TEST_F(GameCoreTest, DamageKillsAtZeroOnceAndDeadZombiesIgnoreHits) {
  Load();
  Run(1.6);
  logic->StartNight();  // the pill counts kills by night
  spawner->SpawnWave();
  spawner->waveState = WaveState::Complete;  // one zombie is enough
  world->Frames(1);                          // its start-up
  EnemyStats& z = *world->scene().FindWithTag("Enemy")->GetComponent<EnemyStats>();
  z.TakeDamage(-20);  // no clamping
  EXPECT_FLOAT_EQ(z.currentHealth, 120);
  z.TakeDamage(120);  // exactly 0 kills
  EXPECT_TRUE(z.isDead);
  z.TakeDamage(50);
  EXPECT_FLOAT_EQ(z.currentHealth, 0);
  EXPECT_EQ(logic->killedZombies, 1);
  EXPECT_EQ(Label("UI/Night"), "1");
  world->Frames(1);
  EXPECT_EQ(Zombies(), 0);
  // The sure entry dropped at ground height; the empty range never does.
  const auto cash = world->scene().FindGameObjectsWithTag("Money");
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_FLOAT_EQ(cash[0]->transform().position().y, 0);
  EXPECT_TRUE(world->scene().FindGameObjectsWithTag("FuelCanister").empty());
}

TEST_F(GameCoreTest, BurningsTickEachSecondAndOverlappingBurningsBothCount) {
  Load();
  Run(1.6);
  spawner->SpawnWave();
  spawner->waveState = WaveState::Complete;
  world->Frames(1);
  EnemyStats& z = *world->scene().FindWithTag("Enemy")->GetComponent<EnemyStats>();
  z.Burning(10);  // at 0, 1 and 2 seconds
  EXPECT_FLOAT_EQ(z.currentHealth, 90);
  Run(0.5);
  z.Burning(5);  // at 0.5, 1.5 and 2.5 seconds
  EXPECT_FLOAT_EQ(z.currentHealth, 85);
  Run(3);
  EXPECT_FLOAT_EQ(z.currentHealth, 100 - 30 - 15);
  EXPECT_FALSE(z.isDead);
  z.burningTime = 0;  // shown and hidden at once, no damage
  z.Burning(99);
  EXPECT_FLOAT_EQ(z.currentHealth, 55);
  z.burningTime = 3;
  const Ref<EnemyStats> alive = &z;
  z.Burning(30);  // 55 -> 25 at once, then dead at the second tick
  EXPECT_FLOAT_EQ(z.currentHealth, 25);
  Run(1.02);
  EXPECT_TRUE(z.isDead);
  EXPECT_EQ(logic->killedZombies, 1);  // counted the moment it died
  Run(1.7);
  EXPECT_FALSE(alive);  // its body gone once it has fallen and faded
}

TEST_F(GameCoreTest, DamageThatIsNoFiniteNumberIsIgnored) {
  Load();
  Run(1.6);
  spawner->SpawnWave();
  spawner->StopSpawning();
  world->Frames(1);
  EnemyStats& z = *world->scene().FindWithTag("Enemy")->GetComponent<EnemyStats>();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    z.TakeDamage(bad);
    z.Burning(bad);
  }
  Run(3);
  EXPECT_FLOAT_EQ(z.currentHealth, 100);
  z.TakeDamage(100);  // and the zombie can still be killed
  EXPECT_TRUE(z.isDead);
  EXPECT_EQ(logic->killedZombies, 1);
}

TEST_F(GameCoreTest, MoneyFuelAndTheNightCountStopAtTheEndsOfTheirRange) {
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  constexpr int kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int start, add, money;
  } cases[] = {{kMax - 5, 10, kMax}, {kMax, kMax, kMax}, {kMin + 5, -10, kMin}, {100, -30, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.add);
    Load();
    logic->money = c.start;
    logic->GetMoney(c.add);
    EXPECT_EQ(logic->money, c.money);
    EXPECT_EQ(world->app.settings().GetInt("Money"), c.money);
    EXPECT_EQ(Label("UI/Money"), std::to_string(c.money));
  }
  world->app.settings().SetInt("FuelCanister", kMax);
  logic->GetFuel();
  EXPECT_EQ(world->app.settings().GetInt("FuelCanister"), kMax);

  // A night survived at the largest count stays there.
  Run(1.6);
  logic->night = kMax;
  logic->StartNight();
  Run(3.0 + 2.1);
  KillAll();
  Run(1.1);
  EXPECT_EQ(logic->night, kMax);
}

TEST_F(GameCoreTest, ANightStartsOnlyByDayAndOnlyOnce) {
  Load();
  logic->StartNight();  // the first day is still coming
  EXPECT_EQ(logic->statusMode, StatusMode::Play);
  Run(1.6);
  EXPECT_EQ(logic->statusMode, StatusMode::Build);
  Run(3.5);
  EXPECT_EQ(Zombies(), 0);

  logic->StartNight();
  Run(0.5);
  logic->StartNight();  // a second press while the night runs starts nothing more
  Run(2.7);             // 3.2 s after the first press
  EXPECT_EQ(Zombies(), 2);
  Run(2);
  EXPECT_EQ(Zombies(), 10);
  EXPECT_FLOAT_EQ(world->scene().Find("Sun")->GetComponent<Light>()->intensity, 0);

  // Game over: no day follows even when the last zombie falls after the survivor.
  logic->GameOver();
  KillAll();
  Run(1.1);
  EXPECT_EQ(logic->night, 0);
  Run(2);
  EXPECT_EQ(logic->statusMode, StatusMode::Waiting);
  logic->StartNight();
  Run(4);
  EXPECT_EQ(logic->statusMode, StatusMode::Waiting);
  EXPECT_EQ(Zombies(), 0);
}

// Each required reference of the map's behaviours, left out or null, fails the load and names
// the file, the object and the field; an optional one may be left out.
TEST_F(GameCoreTest, AMapWithoutARequiredReferenceDoesNotLoad) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* error;  // empty: loads
  } cases[] = {
      {"no grid", R"("mapGrid": "@Grid", )", "", R"(object "Core", field "GameLogic.mapGrid")"},
      {"a null label", R"("nightText": "@UI/Night:Text")", R"("nightText": null)",
       R"(field "GameLogic.nightText")"},
      {"no spawn points", R"("spawnPos": ["@SpawnA", "@SpawnB"])", R"("spawnPos": [])",
       R"(field "WaveSpawner.spawnPos")"},
      {"a null spawn point", R"("spawnPos": ["@SpawnA", "@SpawnB"])",
       R"("spawnPos": ["@SpawnA", null])", R"(field "WaveSpawner.spawnPos")"},
      {"no zombie templates", R"("zombies": ["@Templates/Zombie"], )", "",
       R"(field "WaveSpawner.zombies")"},
      {"a drop without its item", R"("item": "@Templates/Fuel", )", "",
       R"(object "Templates/Zombie", field "EnemyStats.itemsDrop[1].item")"},
      {"no joystick (optional)", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string scene = kMap;
    if (*c.from) {
      const size_t at = scene.find(c.from);
      ASSERT_NE(at, std::string::npos);
      scene.replace(at, std::strlen(c.from), c.to);
    }
    WriteFile(assets / "Resources/Materials/Fog.json", R"({ "shader": "Fog" })");
    WriteFile(assets / "scenes/Map_3.json", scene);
    world = GameWorld(assets);
    std::string error;
    const bool loaded = world->app.LoadSceneNow("Map_3", &error);
    if (!*c.error) {
      EXPECT_TRUE(loaded) << error;
      continue;
    }
    EXPECT_FALSE(loaded);
    EXPECT_THAT(error, testing::HasSubstr("Map_3.json: "));
    EXPECT_THAT(error, testing::HasSubstr(c.error));
    EXPECT_THAT(error, testing::HasSubstr("required"));
  }
}

}  // namespace
}  // namespace nf::test

namespace nf::test {
namespace {

TEST_F(GameCoreTest, MoneyPaidFloatsUpAsGoldPlusNAndIsGoneAfterItsTime) {
  Load();
  Run(1.6);
  logic->GetMoney(-10);  // spending shows nothing
  EXPECT_EQ(world->scene().Find("UI/Money/MoneyGain"), nullptr);
  logic->GetMoney(37);
  GameObject* gain = world->scene().Find("UI/Money/MoneyGain");
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->GetComponent<Text>()->text, "+37");
  const float startY = gain->GetComponent<RectTransform>()->anchoredPosition.y;
  Run(0.5);
  EXPECT_GT(gain->GetComponent<RectTransform>()->anchoredPosition.y, startY);
  EXPECT_LT(gain->GetComponent<Text>()->color.a, 1);
  Run(0.32);
  EXPECT_EQ(world->scene().Find("UI/Money/MoneyGain"), nullptr);

  // The dawn's pay-out of two pickups reads as one sum.
  for (int i = 0; i < 2; ++i)
    world->scene().Instantiate(*world->scene().Find("Templates/Cash"), Vec3(0), IdentityQuat());
  world->Frames(1);
  const int before = logic->money;
  logic->StartDay();
  Run(1.6);
  const int paid = logic->money - before;
  ASSERT_GT(paid, 0);
  Transform& pill = world->scene().Find("UI/Money")->transform();
  ASSERT_EQ(pill.childCount(), 1);
  EXPECT_EQ(pill.GetChild(0)->gameObject().GetComponent<Text>()->text, "+" + std::to_string(paid));
}

}  // namespace
}  // namespace nf::test
