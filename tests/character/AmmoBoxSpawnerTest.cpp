/*
 * Runs a box spawner inside a loaded game world and checks when, where and which boxes fall, and
 * how its count limits them. Load writes the templates, their list and the scene, then builds a
 * new world; Night puts the game state into play, and SpawnAmmoBox must come after it, because the
 * routine ends at once in another state. Run then advances game time past the waits, which last 3
 * to 7 seconds, so 7.1 seconds always covers one try. The results are read from the scene's tagged
 * objects and from ammoBoxCounter, which a test lowers itself where it plays a pickup.
 */
#include "../core/GameFixture.h"
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "character/AmmoBoxSpawner.h"
#include "core/GameLogic.h"
#include "game/GameTypes.h"

#include <cmath>

namespace nf::test {
namespace {

// The central object with the game state and the spawner, the centre of the drop area, and what
// the game state needs to run. The box templates and their list are written by each test.
const std::string kScene = std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic + R"(,
      { "type": "AmmoBoxSpawner", "ammoBoxesTextFile": "Boxes", "spawnPos": "@Drop",
        "spawnRange": [4, 2], "maxAmmoBoxesOnGround": 2, "ammoBoxLayerMask": [8] } ] },
  { "name": "Drop", "transform": { "position": [10, 0.5, -6] } },
)" + kBareGameStateObjects + R"( ] })";

class AmmoBoxSpawnerTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // Both pointers belong to the current world, so each Load replaces them.
  GameLogic* logic = nullptr;
  AmmoBoxSpawner* spawner = nullptr;

  // The default list has three lines for two templates, so one kind appears twice. The text after
  // the tab is not part of the template's name, and there is no final newline because an empty
  // last line would be logged as an error.
  void Load(const std::string& list = "AmmoBox_1\tshells\nGrenadeBox_0\nAmmoBox_1") {
    WriteBareGameStateAssets(assets);
    for (const char* box : {"AmmoBox_1", "GrenadeBox_0"}) {
      // The first letter picks the tag: AmmoBox_1 gets AmmoBox, GrenadeBox_0 gets GrenadeBox. Both
      // lie on layer 8, the one in the scene's ammoBoxLayerMask.
      const std::string tag = box[0] == 'A' ? "AmmoBox" : "GrenadeBox";
      WriteFile(
          assets / "Resources/Prefabs/AmmoBoxes" / (std::string(box) + ".json"),
          std::string(R"({ "name": ")") + box + R"(", "tag": ")" + tag +
              R"(", "layer": 8, "components": [ { "type": "BoxCollider", "isTrigger": true } ] })");
    }
    WriteFile(assets / "Resources/Boxes.txt", list);
    WriteFile(assets / "scenes/Outpost.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Outpost"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    spawner = world->scene().Find("Core")->GetComponent<AmmoBoxSpawner>();
  }
  // Past the first day's clearing, then a night that does not end by itself.
  void Night() {
    Run(1.6);
    logic->statusMode = StatusMode::Play;
  }
  void Run(double seconds) { world->Seconds(seconds); }
  // Collects both tags, as a box of either kind counts toward the limit.
  std::vector<GameObject*> Boxes() {
    std::vector<GameObject*> boxes = world->scene().FindGameObjectsWithTag("AmmoBox");
    world->scene().FindGameObjectsWithTag("GrenadeBox", boxes);
    return boxes;
  }
  // An empty reference shows up as "(none)", so a lost template fails the comparison by name.
  std::vector<std::string> Kinds() {
    std::vector<std::string> names;
    for (const Ref<GameObject>& box : spawner->ammoBoxes)
      names.push_back(box ? box->name() : "(none)");
    return names;
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }
  Vec3 Centre() { return world->scene().Find("Drop")->transform().position(); }
};

TEST_F(AmmoBoxSpawnerTest, TheListGivesOneTemplateALineInItsOrder) {
  Load();
  EXPECT_THAT(Kinds(), testing::ElementsAre("AmmoBox_1", "GrenadeBox_0", "AmmoBox_1"));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(spawner->gameLogic, logic);
}

TEST_F(AmmoBoxSpawnerTest, EachTryDrawsTheWaitThenThePlaceThenTheKind) {
  for (uint64_t seed : {3u, 99u, 2024u}) {
    SCOPED_TRACE(seed);
    Load();
    ASSERT_EQ(Kinds().size(), 3u);
    Night();
    // Seeded after Night, so the spawner and the mirror start level whatever the first 1.6 seconds
    // drew.
    world->app.random().SetSeed(seed);
    Random mirror(seed);
    spawner->SpawnAmmoBox();
    // The mirror must draw in the spawner's own order, or every later value differs. The upper end
    // of a whole-number range is left out: 3 to 8 gives 3 to 7, and 0 to 3 gives a valid index
    // into three kinds.
    const int wait = mirror.Range(3, 8);
    const float x = mirror.Range(-4.0f, 4.0f), z = mirror.Range(-2.0f, 2.0f);
    const std::string kind = Kinds()[static_cast<size_t>(mirror.Range(0, 3))];
    // Looks 0.1 seconds before and after the expected moment. A second box cannot have fallen yet,
    // since the next wait is at least 3 seconds.
    Run(wait - 0.1);
    EXPECT_TRUE(Boxes().empty());
    Run(0.2);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->name(), kind);  // no suffix: the index after the underscore is the kind
    const Vec3 at = boxes[0]->transform().position();
    // The range reaches to both sides of the centre (10, 0.5, -6): x lies between 6 and 14, z
    // between -8 and -4.
    EXPECT_FLOAT_EQ(at.x, 10 + x);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, -6 + z);
    EXPECT_EQ(boxes[0]->transform().rotation(), IdentityQuat());
    EXPECT_EQ(spawner->ammoBoxCounter, 1);
  }
}

TEST_F(AmmoBoxSpawnerTest, WithNoRangeBoxesFallOnTheCentreAndTheOneUnitTestKeepsOthersAway) {
  struct Case {
    const char* what;
    LayerMask mask;
    // Without a mask, boxes pile up to the limit of 3; with layer 8 on it, the first box blocks
    // each later try.
    size_t boxes;
  } cases[] = {{"no mask", LayerMask::Nothing(), 3}, {"boxes on the mask", LayerMask::Of(8), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    spawner->spawnRange = {0, 0};
    spawner->ammoBoxLayerMask = c.mask;
    spawner->maxAmmoBoxesOnGround = 3;
    Night();
    spawner->SpawnAmmoBox();
    Run(40);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    for (GameObject* box : boxes)
      EXPECT_EQ(box->transform().position(), Centre());
    EXPECT_EQ(spawner->ammoBoxCounter, static_cast<int>(c.boxes));
  }
  // Once the box on the centre is picked up, the next one falls in its place.
  world->scene().Destroy(*Boxes()[0]);
  // Destroying the box does not lower the count here, so the pickup is reported by hand: 1 goes to
  // 0, and the next box makes it 1 again.
  spawner->DecreaseAmmoOnGround();
  Run(7.1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->transform().position(), Centre());
  EXPECT_EQ(spawner->ammoBoxCounter, 1);
}

TEST_F(AmmoBoxSpawnerTest, AtTheLimitNothingFallsUntilAPickupLowersTheCount) {
  // Boxes picked up that the spawner never placed let it place that many more.
  struct Case {
    // The limit is 2, so a count starting at -2 leaves room for four boxes.
    int pickedBefore;
    size_t boxes;
  } cases[] = {{0, 2}, {2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pickedBefore);
    Load();
    spawner->ammoBoxLayerMask = LayerMask::Nothing();
    for (int i = 0; i < c.pickedBefore; ++i)
      spawner->DecreaseAmmoOnGround();
    EXPECT_EQ(spawner->ammoBoxCounter, -c.pickedBefore);
    Night();
    spawner->SpawnAmmoBox();
    // Allows the longest wait for each expected box: four boxes get 28.1 seconds.
    Run(7.0 * static_cast<double>(c.boxes) + 0.1);
    EXPECT_EQ(Boxes().size(), c.boxes);
    Run(30);  // waiting on, placing nothing
    EXPECT_EQ(Boxes().size(), c.boxes);
    EXPECT_EQ(spawner->ammoBoxCounter, 2);
    spawner->DecreaseAmmoOnGround();
    Run(7.1);
    EXPECT_EQ(Boxes().size(), c.boxes + 1);
    EXPECT_EQ(spawner->ammoBoxCounter, 2);
  }
}

TEST_F(AmmoBoxSpawnerTest, TheStateIsReadBeforeEachWaitSoTheTryAfterTheLastOneStillHappens) {
  for (StatusMode after : {StatusMode::Build, StatusMode::Waiting}) {
    SCOPED_TRACE(static_cast<int>(after));
    Load();
    spawner->ammoBoxLayerMask = LayerMask::Nothing();
    Night();
    spawner->SpawnAmmoBox();
    logic->statusMode = after;  // the night ends during the first wait
    Run(7.1);
    EXPECT_EQ(Boxes().size(), 1u);
    logic->statusMode = StatusMode::Play;  // too late: the routine has ended
    Run(20);
    EXPECT_EQ(Boxes().size(), 1u);
  }
  // Started outside a night, it ends at once.
  Load();
  Run(1.6);
  spawner->SpawnAmmoBox();
  logic->statusMode = StatusMode::Play;
  Run(20);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AmmoBoxSpawnerTest, WithoutKindsOrAnAreaNothingFalls) {
  for (bool kinds : {false, true}) {
    SCOPED_TRACE(kinds ? "no area" : "no kinds");
    Load();
    if (kinds)
      spawner->spawnPos = nullptr;
    else
      spawner->ammoBoxes.clear();
    Night();
    spawner->SpawnAmmoBox();
    Run(30);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(spawner->ammoBoxCounter, 0);
  }
}

TEST_F(AmmoBoxSpawnerTest, LinesWhoseTemplateDoesNotLoadAreDataErrorsWithTheFileAndLine) {
  // Load writes just the two good templates, so this broken one stays in place.
  WriteFile(assets / "Resources/Prefabs/AmmoBoxes/Broken_0.json", R"({ "name": "Broken_0", )");
  // The final newline leaves an empty sixth line, which is reported too.
  Load("AmmoBox_1\nNoSuchBox\nGrenadeBox_0\r\nBroken_0\nAmmoBox_1\n");
  EXPECT_THAT(Kinds(), testing::ElementsAre("AmmoBox_1", "AmmoBox_1"));
  using testing::AllOf;
  using testing::HasSubstr;
  const std::string file = (assets / "Resources/Boxes.txt").string();
  EXPECT_THAT(Errors(),
              testing::ElementsAre(AllOf(HasSubstr(file + ":2: "), HasSubstr("NoSuchBox")),
                                   AllOf(HasSubstr(file + ":3: "), HasSubstr("carriage return")),
                                   AllOf(HasSubstr(file + ":4: "), HasSubstr("Broken_0.json")),
                                   AllOf(HasSubstr(file + ":6: "), HasSubstr("no box template"))));
  // The lines that load still make the list.
  spawner->ammoBoxLayerMask = LayerMask::Nothing();
  Night();
  spawner->SpawnAmmoBox();
  Run(7.1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Both entries left are AmmoBox_1, so the name is certain whichever is drawn.
  EXPECT_EQ(boxes[0]->name(), "AmmoBox_1");
}

TEST_F(AmmoBoxSpawnerTest, TheDawnClearingTakesItsAmmunitionBoxesOffTheCountSoBoxesFallAgain) {
  // Grenade boxes are not swept at dawn: they still lie there, and still count.
  struct Case {
    const char* list;
    size_t leftAtDawn;
  } cases[] = {{"AmmoBox_1", 0}, {"GrenadeBox_0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Load(c.list);
    spawner->ammoBoxLayerMask = LayerMask::Nothing();
    spawner->maxAmmoBoxesOnGround = 1;
    Night();
    spawner->SpawnAmmoBox();
    Run(7.1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(spawner->ammoBoxCounter, 1);
    logic->statusMode = StatusMode::Build;  // the night's routine makes its last try and ends
    // Longer than any wait, so the old routine is over before the day starts.
    Run(8);
    logic->StartDay();
    Run(1.6);
    EXPECT_EQ(Boxes().size(), c.leftAtDawn);
    EXPECT_EQ(spawner->ammoBoxCounter, static_cast<int>(c.leftAtDawn));

    logic->statusMode = StatusMode::Play;  // the next night
    spawner->SpawnAmmoBox();
    Run(7.1);
    // Both cases end with one box: the swept one is replaced as the count fell to 0, while the
    // grenade box keeps the count at its limit of 1 and blocks another.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(spawner->ammoBoxCounter, 1);
  }
}

}  // namespace
}  // namespace nf::test
