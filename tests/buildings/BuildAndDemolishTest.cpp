/*
 * Drives the building catalogue, placing and demolishing through whole frames of a loaded scene. A
 * test calls Load first, because `builder` and `logic` are null until then, and mostly Day next,
 * because picks made before the first day are ignored. Tap runs a list entry's click handlers at
 * once, while Press and PressAt feed the input system and run frames so that the press takes
 * effect. The stock of a kind shows in its amount, its labels in the build and shop lists, and the
 * setting stored under its name, and the tests check that these stay in step.
 */
#include "BuildingFixture.h"

#include "core/Vocabulary.h"

#include <cmath>

namespace nf::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr Color kWhite{1, 1, 1, 1};
// The demolish button's tint while demolishing by day; the button is white otherwise.
constexpr Color kLightBlue{0, 157.0f / 255.0f, 1, 1};

class BuildAndDemolishTest : public BuildingFixture {
 protected:
  // Has to match the path in the loader's error texts, which is followed there by ":line: ".
  std::string File() { return (assets / "Resources/Buildings.txt").string(); }
  // Counts the info lines that read exactly "hit". The count runs from the start of the log, so a
  // later check that expects 1 again means no new hit.
  int Hits() {
    int n = 0;
    for (const std::string& line : LogTexts(Log::Level::Info))
      n += line == "hit";
    return n;
  }
};

TEST_F(BuildAndDemolishTest, TheCatalogueGivesEachKindItsValuesStockAndListEntry) {
  // The numbers cover the accepted spellings: blanks around 12, a leading plus, and an exponent,
  // where 2.5e-1 is 0.25. Only the wall has a stored stock.
  Load("Name\tFile\tCost\tSize\nWall\tWall\t 12 \t1.5\nMine\tMine\t+3\t2.5e-1", {{"Wall", 4}});
  ASSERT_EQ(builder->buildingList.size(), 2u);
  const BuildingList& wall = builder->buildingList[0];
  const BuildingList& mine = builder->buildingList[1];
  EXPECT_EQ(wall.name, "Wall");
  EXPECT_EQ(wall.amount, 4);
  EXPECT_EQ(wall.cost, 12);
  EXPECT_FLOAT_EQ(wall.size, 1.5f);
  ASSERT_TRUE(wall.image);
  EXPECT_EQ(wall.buildingTemplate->name(), "Wall");
  // The mine's stock was never stored, and its picture is missing: loading goes on without it.
  EXPECT_EQ(mine.amount, 0);
  EXPECT_EQ(mine.cost, 3);
  EXPECT_FLOAT_EQ(mine.size, 0.25f);
  EXPECT_FALSE(mine.image);
  EXPECT_EQ(mine.buildingTemplate->name(), "Mine");
  // Neither a missing picture nor a missing stock counts as an error.
  EXPECT_TRUE(LogTexts(Log::Level::Error).empty());
  // The building list: one entry a kind, named with its index, with picture, name and stock.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    GameObject* entry = Entry("BuildList", k);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(builder->buildingList[static_cast<size_t>(k)].buildingListObject.get(), entry);
    // Entries are read by child position: child 0 is the content, and its children 0, 1 and 2 are
    // picture, name and amount. Reordering the entry template breaks these lookups and EntryLabel.
    EXPECT_EQ(
        entry->transform().GetChild(0)->GetChild(0)->gameObject().GetComponent<Image>()->sprite,
        builder->buildingList[static_cast<size_t>(k)].image);
    EXPECT_EQ(EntryLabel("BuildList", k, 1), builder->buildingList[static_cast<size_t>(k)].name);
    // The catalogue must hold the label of this entry's own copy; the template's label would never
    // show a change of stock.
    EXPECT_EQ(builder->buildingList[static_cast<size_t>(k)].amountTextBuildList.get(),
              entry->transform().GetChild(0)->GetChild(2)->gameObject().GetComponent<Text>());
  }
  EXPECT_EQ(EntryLabel("BuildList", 0, 2), "4");
  EXPECT_EQ(EntryLabel("BuildList", 1, 2), "0");
  EXPECT_EQ(app->scene().Find("Hud/BuildList")->transform().childCount(), 2);
  EXPECT_EQ(builder->gameLogic.get(), logic);
  // The starting mode is already Placing although nothing is picked, so a press has to check the
  // pick as well as the mode.
  EXPECT_EQ(builder->buildMode, BuildMode::Placing);
  EXPECT_EQ(builder->pickedBuilding, -1);
}

TEST_F(BuildAndDemolishTest, AHeaderAloneMakesNoKindsAndPressesDoNothing) {
  Load("Name\tFile\tCost\tSize");
  Day();
  EXPECT_TRUE(builder->buildingList.empty());
  EXPECT_EQ(app->scene().Find("Hud/BuildList")->transform().childCount(), 0);
  EXPECT_EQ(app->scene().Find("Hud/ShopList")->transform().childCount(), 0);
  Press({1, 0, 1});
  builder->PickDemolish();
  Press({1, 0, 1});
  EXPECT_TRUE(Placed().empty());
  // The whole log is empty, so the presses leave no "hit" and a catalogue without kinds is no
  // error.
  EXPECT_TRUE(app->log().lines().empty());
}

TEST_F(BuildAndDemolishTest, MalformedLinesAndTheGameOwnKeysAreSkippedWithTheirFileAndLine) {
  Load(
      "Name\tFile\tCost\tSize\n"
      "Wall\tWall\t5\t1\n"               // 2
      "Short\tWall\t5\n"                 // 3
      "BadCost\tWall\tfive\t1\n"         // 4
      "BadSize\tWall\t5\t1,5\n"          // 5
      "Money\tWall\t5\t1\n"              // 6
      "Map_0\tWall\t5\t1\n"              // 7
      "Map_2_Score_Horde\tWall\t5\t1\n"  // 8
      "Free\tWall\t-5\t1\n"              // 9
      "Tower\tWall\t7\t2\textra\n"       // 10
      "Map_Tower\tWall\t8\t1\r\n"        // 11
      "Option.LeftHanded\tWall\t5\t1\n"  // 12
      "",                                // 13: after the last line feed
      {{"Money", 77}, {"Map_0", 1}, {"Option.LeftHanded", 1}});
  std::vector<std::string> names;
  for (const BuildingList& kind : builder->buildingList)
    names.push_back(kind.name);
  EXPECT_THAT(names, ElementsAre("Wall", "Tower", "Map_Tower"));
  EXPECT_FLOAT_EQ(builder->buildingList[2].size, 1);  // the carriage return is white space
  const std::string file = File();
  // ElementsAre also fixes count and order: one error for each refused line, from the top down.
  EXPECT_THAT(LogTexts(Log::Level::Error),
              ElementsAre(AllOf(HasSubstr(file + ":3: "), HasSubstr("four")),
                          AllOf(HasSubstr(file + ":4: "), HasSubstr("\"five\"")),
                          AllOf(HasSubstr(file + ":5: "), HasSubstr("\"1,5\"")),
                          AllOf(HasSubstr(file + ":6: "), HasSubstr("\"Money\"")),
                          AllOf(HasSubstr(file + ":7: "), HasSubstr("\"Map_0\"")),
                          AllOf(HasSubstr(file + ":8: "), HasSubstr("\"Map_2_Score_Horde\"")),
                          AllOf(HasSubstr(file + ":9: "), HasSubstr("below 0")),
                          AllOf(HasSubstr(file + ":12: "), HasSubstr("\"Option.LeftHanded\"")),
                          AllOf(HasSubstr(file + ":13: "), HasSubstr("empty line"))));
  // A refused kind never reads or writes the game's own values.
  EXPECT_EQ(Stored("Money"), 77);
  EXPECT_EQ(Stored("Map_0"), 1);
  EXPECT_EQ(Stored("Option.LeftHanded"), 1);
  EXPECT_EQ(logic->money, 77);
}

TEST_F(BuildAndDemolishTest, TheGameOwnKeysAreKnownAsSuch) {
  // A map key is "Map_" with a number that ends the key or is followed by an underscore. "Option."
  // claims whatever starts with it, even with nothing after the dot.
  for (const char* key : {"Money", "FuelCanister", "ModType", "Control", "News", "Map_0", "Map_12",
                          "Map_3_Score", "Map_3_Score_Horde", "Outpost_Score_LongNight", "Shadows",
                          "Option.", "Option.MusicVolume", "Option.Anything"})
    EXPECT_TRUE(vocab::IsGameStoredKey(key)) << key;
  // Near misses: case counts, a fixed key must match whole ("Moneybag" is free), digits must not
  // run into letters ("Map_1a"), and "Option." must stand at the start.
  for (const char* key : {"Wall", "money", "Map_", "Map_X", "Map_1a", "Score", "Moneybag", "Option",
                          "option.MusicVolume", "Options", "MyOption.X"})
    EXPECT_FALSE(vocab::IsGameStoredKey(key)) << key;
}

TEST_F(BuildAndDemolishTest, NumbersOfTheCatalogueReadTheSameWhateverTheLanguage) {
  // An empty optional means the text is refused. A cost must be a whole number that fits 32 bits,
  // so 99999999999 works only as a size, while 1e99 is too large even for a float. Parsing accepts
  // -3; the catalogue refuses negative costs in a separate step.
  struct Case {
    const char* text;
    std::optional<int32_t> cost;
    std::optional<float> size;
  } cases[] = {{"12", 12, 12},
               {" +7 ", 7, 7},
               {"-3", -3, -3},
               {"1.5", std::nullopt, 1.5f},
               {"2.5e1", std::nullopt, 25},
               {"1,5", std::nullopt, std::nullopt},
               {"", std::nullopt, std::nullopt},
               {"+-1", std::nullopt, std::nullopt},
               {"99999999999", std::nullopt, 99999999999.0f},
               {"1e99", std::nullopt, std::nullopt},
               {"nan", std::nullopt, std::nullopt},
               {"3 4", std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BuildAndDemolish::ParseCost(c.text), c.cost);
    EXPECT_EQ(BuildAndDemolish::ParseSize(c.text), c.size);
  }
}

TEST_F(BuildAndDemolishTest, ThePointSnapsToWholeUnitsWithHalvesToTheEvenNeighbour) {
  // Ordinary rounding would turn 2.5 into 3 and 4.5 into 5; here they become 2 and 4, while 3.5
  // becomes 4. A result of minus zero passes too, since it compares equal to 0.
  struct Case {
    float v, snapped;
  } cases[] = {{2.5f, 2},  {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2}, {0.49f, 0},
               {0.51f, 1}, {-2.6f, -3}, {7, 7},     {-0.2f, 0},  {4.5f, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(BuildAndDemolish::RoundHalfToEven(c.v), c.snapped) << c.v;
}

TEST_F(BuildAndDemolishTest, APlacementCopiesThePickedKindAtTheSnappedPointAndTakesOneFromStock) {
  Load(kTwoKinds, {{"Wall", 2}});
  Day();
  Tap("BuildList", 0);
  // Snaps to x 3 and z -2.
  Press({3.3f, 0, -1.8f});
  std::vector<GameObject*> placed = Placed();
  ASSERT_EQ(placed.size(), 1u);
  // A copy is named with its kind's index, which is how demolishing later finds the stock to
  // refill.
  EXPECT_EQ(placed[0]->name(), "0");
  EXPECT_EQ(placed[0]->transform().position(), Vec3(3, 0, -2));
  EXPECT_EQ(placed[0]->transform().rotation(), IdentityQuat());
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  EXPECT_EQ(EntryLabel("BuildList", 0, 2), "1");
  EXPECT_EQ(EntryLabel("ShopList", 0, 2), "1");
  EXPECT_EQ(Stored("Wall"), 1);
  // The same spot is taken: "hit", and nothing else changes.
  Press({2.9f, 0, -2.2f});
  // 2.9 and -2.2 snap to the same 3 and -2.
  EXPECT_EQ(Hits(), 1);
  EXPECT_EQ(Placed().size(), 1u);
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  EXPECT_EQ(Stored("Wall"), 1);
  // The last one, a little further off; the kind stays picked with nothing left to place.
  Press({5.2f, 0, -2.1f});
  EXPECT_EQ(Placed().size(), 2u);
  EXPECT_EQ(builder->buildingList[0].amount, 0);
  EXPECT_EQ(builder->pickedBuilding, 0);
  EXPECT_EQ(EntryLabel("ShopList", 0, 2), "0");
  EXPECT_EQ(Stored("Wall"), 0);
  // This spot is free, so only the empty stock stops the placement, and it does so without a
  // "hit".
  Press({-6, 0, 6});
  EXPECT_EQ(Placed().size(), 2u);
  EXPECT_EQ(Hits(), 1);
}

TEST_F(BuildAndDemolishTest, OnlyTheGridTakesBuildings) {
  Load(kTwoKinds, {{"Wall", 3}});
  Day();
  Press({1, 0, 1});  // nothing picked yet
  Tap("BuildList", 0);
  // The rock's box spans x from -32 to -28, so this press lands on it.
  Press({-29, 0, 0});  // the rock on the ground layer is not the grid
  Press({60, 0, 0});   // beside everything
  EXPECT_TRUE(Placed().empty());
  EXPECT_EQ(builder->buildingList[0].amount, 3);
  // The same pick succeeds here, so the earlier refusals came from where the presses landed.
  Press({9.4f, 0, 9.4f});
  EXPECT_EQ(Placed().size(), 1u);
}

TEST_F(BuildAndDemolishTest, DemolishingPutsTheBuildingBackIntoStockWithBothLabelsAndTheStore) {
  Load(kTwoKinds, {{"Wall", 1}, {"Mine", 1}});
  Day();
  Tap("BuildList", 0);
  Press({2, 0, 2});
  Tap("BuildList", 1);
  Press({-3, 0, 4});
  ASSERT_EQ(Placed().size(), 2u);
  // Kept to show that demolishing gives back stock and no money.
  const int money = logic->money;
  builder->PickDemolish();
  // Off the centre but still on the wall, whose box spans 1.5 to 2.5 both ways.
  Press({2.2f, 0, 1.9f});
  Press({-3, 0, 4});  // a mine's tag holds the word too
  EXPECT_TRUE(Placed().empty());
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(builder->buildingList[static_cast<size_t>(k)].amount, 1);
    EXPECT_EQ(EntryLabel("BuildList", k, 2), "1");
    EXPECT_EQ(EntryLabel("ShopList", k, 2), "1");
  }
  EXPECT_EQ(Stored("Wall"), 1);
  EXPECT_EQ(Stored("Mine"), 1);
  EXPECT_EQ(logic->money, money);
  // The mode outlasts each removal, so one pick of the button served both presses.
  EXPECT_EQ(builder->buildMode, BuildMode::Removing);
}

// While the game is paused the presses are the pause window's: one on its buttons takes down
// nothing under them, and the same press after the pause does.
TEST_F(BuildAndDemolishTest, APressWhilePausedDemolishesNothing) {
  Load(kTwoKinds, {{"Wall", 1}});
  Day();
  Tap("BuildList", 0);
  Press({2, 0, 2});
  ASSERT_EQ(Placed().size(), 1u);
  builder->PickDemolish();
  app->time().SetTimeScale(0);
  // PressAt runs its frames at time scale 0 too, so the press is made in full and has to be
  // ignored.
  Press({2, 0, 2});
  EXPECT_EQ(Placed().size(), 1u);
  app->time().SetTimeScale(1);
  Press({2, 0, 2});
  EXPECT_TRUE(Placed().empty());
}

TEST_F(BuildAndDemolishTest, ABuildingNotNamedWithAKindIsLoggedAndLeftStanding) {
  Load(kTwoKinds, {{"Mine", 1}});
  Day();
  // Made directly, this copy takes nothing from stock and gets no index for a name until the test
  // names it.
  GameObject& renamed = app->scene().Instantiate(*builder->buildingList[0].buildingTemplate,
                                                 {4, 0, 4}, IdentityQuat());
  renamed.SetName("Watchtower");
  GameObject& far = app->scene().Instantiate(*builder->buildingList[0].buildingTemplate, {-4, 0, 4},
                                             IdentityQuat());
  // A number, but beyond the two kinds' indexes 0 and 1.
  far.SetName("7");
  // A mine's lid is a child collider 3 units beside the mine, named like no kind.
  Tap("BuildList", 1);
  Press({6, 0, -6});
  ASSERT_EQ(Placed().size(), 3u);
  builder->PickDemolish();
  Press({4, 0, 4});
  Press({-4, 0, 4});
  // The lid lies at z -6 + 3 = -3. The name looked up is that of the collider hit, not of the mine
  // above it.
  Press({6, 0, -3});
  EXPECT_EQ(Placed().size(), 3u);
  EXPECT_EQ(builder->buildingList[0].amount, 0);
  EXPECT_EQ(builder->buildingList[1].amount, 0);
  EXPECT_THAT(LogTexts(Log::Level::Error),
              ElementsAre(HasSubstr("\"Watchtower\""), HasSubstr("\"7\""), HasSubstr("\"Lid\"")));
}

TEST_F(BuildAndDemolishTest, PickingAndDemolishingFollowTheStateTable) {
  // No stock is stored here: a kind can be picked with none left.
  Load();
  // Before the first day begins nothing can be picked; demolishing only clears the pick.
  Tap("BuildList", 1);
  EXPECT_EQ(builder->pickedBuilding, -1);
  builder->PickDemolish();
  EXPECT_EQ(builder->buildMode, BuildMode::Placing);
  Day();
  // Each step starts from the state the one before left, so the order matters: the second tap on
  // entry 0 un-picks it only because the first had picked it.
  struct Step {
    const char* what;
    int tap;  // an entry, or -1 for the demolish button
    BuildMode mode;
    int picked;
    Color demolish;
  } steps[] = {{"pick the mine", 1, BuildMode::Placing, 1, kWhite},
               {"pick the wall", 0, BuildMode::Placing, 0, kWhite},
               {"un-pick the wall", 0, BuildMode::None, -1, kWhite},
               {"demolish", -1, BuildMode::Removing, -1, kLightBlue},
               {"pick while demolishing", 1, BuildMode::Placing, 1, kWhite},
               {"demolish again", -1, BuildMode::Removing, -1, kLightBlue},
               {"stop demolishing", -1, BuildMode::None, -1, kWhite},
               {"pick the wall", 0, BuildMode::Placing, 0, kWhite}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.tap >= 0)
      Tap("BuildList", s.tap);
    else
      builder->PickDemolish();
    EXPECT_EQ(builder->buildMode, s.mode);
    EXPECT_EQ(builder->pickedBuilding, s.picked);
    EXPECT_EQ(DemolishColor(), s.demolish);
    EXPECT_EQ(Highlighted(0), s.picked == 0);
    EXPECT_EQ(Highlighted(1), s.picked == 1);
    // The pick tells by a shape as well as by the ring's colour.
    EXPECT_EQ(Ticked(0), s.picked == 0);
    EXPECT_EQ(Ticked(1), s.picked == 1);
    EXPECT_EQ(DemolishMarked(), s.mode == BuildMode::Removing);
  }
  // The night keeps the pick but shows nothing; demolishing then only clears the pick.
  logic->StartNight();
  // The mode is cleared but the index stays, so the two can disagree at night.
  EXPECT_EQ(builder->buildMode, BuildMode::None);
  EXPECT_EQ(builder->pickedBuilding, 0);
  EXPECT_FALSE(Highlighted(0));
  EXPECT_FALSE(Ticked(0));
  builder->PickDemolish();
  EXPECT_EQ(builder->buildMode, BuildMode::None);
  EXPECT_EQ(builder->pickedBuilding, -1);
  EXPECT_EQ(DemolishColor(), kWhite);
  // Setting the mode directly works at night, yet the button keeps its daytime tint off.
  builder->SetBuildMode(BuildMode::Removing);
  EXPECT_EQ(builder->buildMode, BuildMode::Removing);
  EXPECT_EQ(DemolishColor(), kWhite);
}

TEST_F(BuildAndDemolishTest, TheKindPickedBeforeTheNightIsUnpickedByItsFirstTapNextDay) {
  Load();
  Day();
  Tap("BuildList", 1);
  logic->StartNight();
  logic->statusMode = StatusMode::Build;  // the next day, without sending a wave
  // The pick survived the night unseen, so this tap counts as the second one on the mine and
  // clears it; the next tap picks it afresh.
  Tap("BuildList", 1);
  EXPECT_EQ(builder->buildMode, BuildMode::None);
  EXPECT_EQ(builder->pickedBuilding, -1);
  EXPECT_FALSE(Highlighted(1));
  EXPECT_FALSE(Ticked(1));
  Tap("BuildList", 1);
  EXPECT_EQ(builder->pickedBuilding, 1);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_TRUE(Ticked(1));
}

TEST_F(BuildAndDemolishTest, ATapOnASelectedControlPlacesNothingButOneOnAPlainPictureDoes) {
  Load(kTwoKinds, {{"Wall", 5}}, Platform::Touch);
  Day();
  Tap("BuildList", 0);
  // The middle of the button, which covers 0 to 200 by 0 to 100.
  const Vec2 onButton{100, 50};
  // The middle of the badge, an image without a button, so it never takes the selection.
  const Vec2 onBadge{1180, 670};
  PressAt(onButton);
  EXPECT_TRUE(Placed().empty());
  PressAt(onBadge);
  ASSERT_EQ(Placed().size(), 1u);
  EXPECT_EQ(builder->buildingList[0].amount, 4);
  // Nor does a tap on the button take down what stands beneath it.
  const Ray ray = Camera::main(*app)->ScreenPointToRay(onButton);
  // Solves origin.y + t * direction.y = 0 for t, the distance along the ray to the ground. The
  // camera looks down, so direction.y is negative and t positive.
  const Vec3 under = ray.GetPoint(-ray.origin.y / ray.direction.y);
  // Named "0" like a real wall, so that only the tap on the button can be what spares it.
  app->scene()
      .Instantiate(*builder->buildingList[0].buildingTemplate, under, IdentityQuat())
      .SetName("0");
  builder->PickDemolish();
  PressAt(onButton);
  EXPECT_EQ(ui().currentSelectedGameObject(), app->scene().Find("Hud/Button"));
  EXPECT_EQ(Placed().size(), 2u);
  EXPECT_EQ(builder->buildingList[0].amount, 4);
}

TEST_F(BuildAndDemolishTest, TheMouseMakesTheFingersInterfaceTest) {
  Load(kTwoKinds, {{"Wall", 5}});
  Day();
  Tap("BuildList", 0);
  PressAt({100, 50});  // on the button
  EXPECT_TRUE(Placed().empty());
  PressAt({1180, 670});  // on a plain picture
  EXPECT_EQ(Placed().size(), 1u);
  // Touches mean nothing on the desktop.
  input().PointerDown(3, {640, 200});
  Frames(1);
  input().PointerUp(3, {640, 200});
  Frames(1);
  EXPECT_EQ(Placed().size(), 1u);
}

}  // namespace
}  // namespace nf::test
