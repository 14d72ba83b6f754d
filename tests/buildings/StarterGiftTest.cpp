// A new player's gift on a small map: given once on the first start, never again (not on a new
// start of the map, not after a game over), and bad gift data named field by field.

#include "BuildingFixture.h"

#include "core/Vocabulary.h"

namespace nf::test {
namespace {

class StarterGiftTest : public BuildingFixture {
 protected:
  void Reload() {
    std::string error;
    ASSERT_TRUE(app->LoadSceneNow("Map_0", &error)) << error;
    GameObject* core = app->scene().Find("Core");
    logic = core->GetComponent<GameLogic>();
    builder = core->GetComponent<BuildAndDemolish>();
    Frames(2);
  }
};

TEST_F(StarterGiftTest, AFreshInstallGetsItOnceAndAGameOverGivesNothingAgain) {
  extraCore =
      R"(, { "type": "StarterGift", "money": 30, "stock": [ { "name": "Mine", "amount": 2 } ] })";
  Load(kTwoKinds);
  Frames(2);
  EXPECT_EQ(logic->money, 30);
  EXPECT_EQ(builder->buildingList[1].amount, 2);
  EXPECT_EQ(EntryLabel("ShopList", 1, 2), "2");
  EXPECT_EQ(EntryLabel("BuildList", 1, 2), "2");
  EXPECT_EQ(Stored("Money"), 30);
  EXPECT_EQ(Stored("Mine"), 2);
  EXPECT_EQ(Stored(std::string(vocab::kStarterGift)), 1);
  EXPECT_TRUE(LogTexts(Log::Level::Error).empty()) << LogTexts(Log::Level::Error).front();

  // Spent and started again: what was bought stays, and the gift does not come back.
  Tap("ShopList", 0);
  EXPECT_EQ(logic->money, 18);
  Reload();
  EXPECT_EQ(logic->money, 18);
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  EXPECT_EQ(builder->buildingList[1].amount, 2);

  // A game over empties the run's stock labels and keeps the stored stock; the next run has
  // the same stock and money, with no gift on top.
  logic->GameOver();
  Frames(200);
  EXPECT_EQ(Stored("Mine"), 2);
  Reload();
  EXPECT_EQ(logic->money, 18);
  EXPECT_EQ(builder->buildingList[1].amount, 2);
  EXPECT_EQ(Stored("Mine"), 2);
}

TEST_F(StarterGiftTest, BadGiftDataIsNamedAndTheRestIsGiven) {
  extraCore = R"(, { "type": "StarterGift", "money": -5, "stock": [
      { "name": "Tower", "amount": 1 }, { "name": "Wall", "amount": -2 }, { "name": "Mine", "amount": 3 } ] })";
  Load(kTwoKinds, {{"Money", 7}});
  Frames(2);
  const std::vector<std::string> errors = LogTexts(Log::Level::Error);
  const char* named[] = {
      "StarterGift on \"Core\": stock[0].name \"Tower\" is no building kind of the catalogue",
      "StarterGift on \"Core\": stock[1].amount -2 is below 0",
      "StarterGift on \"Core\": money -5 is below 0",
  };
  ASSERT_EQ(errors.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(errors[i].find(named[i]), std::string::npos) << errors[i];
  EXPECT_EQ(logic->money, 7);
  EXPECT_EQ(builder->buildingList[0].amount, 0);
  EXPECT_EQ(builder->buildingList[1].amount, 3);
  EXPECT_EQ(Stored(std::string(vocab::kStarterGift)), 1);
}

}  // namespace
}  // namespace nf::test
