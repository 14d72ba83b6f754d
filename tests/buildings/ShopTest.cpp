#include "BuildingFixture.h"

namespace nf::test {
namespace {

class ShopTest : public BuildingFixture {
 protected:
  // Reads the object's own active flag, not its parents'. The path must exist, since the result of
  // Find is used unchecked.
  bool Shown(const char* path) { return app->scene().Find(path)->activeSelf(); }
};

TEST_F(ShopTest, TheListShowsEachKindWithPictureNamePriceAndStock) {
  Load(kTwoKinds, {{"Mine", 3}});
  EXPECT_EQ(shop->buildAndDemolish.get(), builder);
  EXPECT_EQ(shop->gameLogic.get(), logic);
  ASSERT_EQ(app->scene().Find("Hud/ShopList")->transform().childCount(), 2);
  const char* names[] = {"Wall", "Mine"};
  const char* prices[] = {"12", "5"};
  const char* amounts[] = {"0", "3"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    GameObject* entry = Entry("ShopList", k);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(
        entry->transform().GetChild(0)->GetChild(0)->gameObject().GetComponent<Image>()->sprite,
        builder->buildingList[static_cast<size_t>(k)].image);
    EXPECT_EQ(EntryLabel("ShopList", k, 1), names[k]);
    EXPECT_EQ(EntryLabel("ShopList", k, 2), amounts[k]);
    EXPECT_EQ(EntryLabel("ShopList", k, 3), prices[k]);
    // Compares the label itself, not its text: the kind must hold this very Text for a purchase to
    // update the right entry.
    EXPECT_EQ(builder->buildingList[static_cast<size_t>(k)].amountTextShopList.get(),
              entry->transform().GetChild(0)->GetChild(2)->gameObject().GetComponent<Text>());
  }
}

// What each entry says its kind does comes from the catalogue's fifth field: one without it
// shows no line and no complaint, a line too long for the entry is cut at a word and named with
// its file and line, and fields past it are named and ignored.
TEST_F(ShopTest, EachEntrySaysWhatItsKindDoesFromTheCatalogue) {
  const std::string longText =
      "Stops every zombie that walks into it and cuts it, then it stands again";
  struct Case {
    const char* name;
    std::string line;
    std::string shown;
    std::string complaint;  // in the warning, or empty for none
  };
  const Case cases[] = {
      {"described", "Wall\tWall\t12\t1\t Stops zombies ", "Stops zombies", ""},
      {"without one", "Wall\tWall\t12\t1", "", ""},
      {"empty", "Wall\tWall\t12\t1\t", "", ""},
      {"too long", "Wall\tWall\t12\t1\t" + longText,
       "Stops every zombie that walks into it and cuts\xE2\x80\xA6",
       "Buildings.txt:2: the description of \"Wall\" is longer than 48 characters"},
      {"extra field", "Wall\tWall\t12\t1\tStops zombies\tred", "Stops zombies",
       "Buildings.txt:2: \"Wall\" has 6 fields; those after the fifth (the description) are "
       "ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("Name\tFile\tCost\tSize\tDescription\n" + c.line);
    ASSERT_EQ(builder->buildingList.size(), 1u);
    EXPECT_EQ(builder->buildingList[0].description, c.shown);
    EXPECT_EQ(EntryLabel("ShopList", 0, 4), c.shown);
    // The entry's other parts are as ever.
    EXPECT_EQ(EntryLabel("ShopList", 0, 1), "Wall");
    EXPECT_EQ(EntryLabel("ShopList", 0, 3), "12");
    const std::vector<std::string> warnings = LogTexts(Log::Level::Warning);
    if (c.complaint.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.complaint), std::string::npos) << warnings[0];
    }
    EXPECT_TRUE(LogTexts(Log::Level::Error).empty());
  }
}

TEST_F(ShopTest, ADescriptionIsCutByCharactersNotBytes) {
  // 46 two-byte letters, a space and one more make 48 characters and fit; one letter more is
  // cut at the space, and a word too long for the entry is cut inside it rather than dropped.
  std::string letters;
  for (int i = 0; i < 46; ++i)
    letters += "\xC3\xA9";
  EXPECT_EQ(BuildAndDemolish::ShownDescription(letters + " \xC3\xA9"), letters + " \xC3\xA9");
  bool cut = false;
  EXPECT_EQ(BuildAndDemolish::ShownDescription(letters + " \xC3\xA9\xC3\xA9", &cut),
            letters + "\xE2\x80\xA6");
  EXPECT_TRUE(cut);
  const std::string word(60, 'z');
  EXPECT_EQ(BuildAndDemolish::ShownDescription(word, &cut), std::string(48, 'z') + "\xE2\x80\xA6");
  EXPECT_TRUE(cut);
}

// The boundary case: 12 is enough for a price of 12. Money falls to 0 and the stock rises from 2
// to 3, on the labels and in storage alike.
TEST_F(ShopTest, MoneyEqualToThePriceBuysOneAndLeavesNothing) {
  Load(kTwoKinds, {{"Money", 12}, {"Wall", 2}});
  Tap("ShopList", 0);
  EXPECT_EQ(logic->money, 0);
  EXPECT_EQ(builder->buildingList[0].amount, 3);
  EXPECT_EQ(EntryLabel("ShopList", 0, 2), "3");
  EXPECT_EQ(EntryLabel("BuildList", 0, 2), "3");
  EXPECT_EQ(Label("Hud/ShopMoney"), "0");
  EXPECT_EQ(Label("Hud/GameMoney"), "0");
  EXPECT_EQ(Stored("Money"), 0);
  EXPECT_EQ(Stored("Wall"), 3);
  EXPECT_FALSE(Shown("Hud/NotEnough"));
  // The other kind is untouched.
  EXPECT_EQ(builder->buildingList[1].amount, 0);
}

TEST_F(ShopTest, MoneyOneShortOpensThePanelAndChangesNothing) {
  Load(kTwoKinds, {{"Money", 11}, {"Wall", 2}});
  shop->LoadMoney();
  Tap("ShopList", 0);
  EXPECT_TRUE(Shown("Hud/NotEnough"));
  EXPECT_EQ(logic->money, 11);
  EXPECT_EQ(builder->buildingList[0].amount, 2);
  EXPECT_EQ(EntryLabel("ShopList", 0, 2), "2");
  EXPECT_EQ(Label("Hud/ShopMoney"), "11");
  EXPECT_EQ(Stored("Money"), 11);
  EXPECT_EQ(Stored("Wall"), 2);
  shop->CloseNotEnoughtMoney();
  EXPECT_FALSE(Shown("Hud/NotEnough"));
  // The cheaper kind is still for sale.
  Tap("ShopList", 1);
  // The refusal left the money whole, so 11 - 5 = 6.
  EXPECT_EQ(logic->money, 6);
  EXPECT_EQ(Stored("Mine"), 1);
}

// The first tap leaves 20 - 12 = 8, and the other two find 8 short of 12. The price must be
// checked against the current money at every tap, as no frame passes between them.
TEST_F(ShopTest, TapsInOneFrameNeverSpendMoreThanThereIs) {
  Load(kTwoKinds, {{"Money", 20}});
  Frames(1);
  // Three taps on the same entry handled within one frame.
  GameObject* entry = Entry("ShopList", 0);
  // Click does not select the entry here, and BuyBuilding looks at the selection to know what is
  // bought.
  ui().SetSelectedGameObject(entry);
  for (int tap = 0; tap < 3; ++tap)
    entry->GetComponent<Button>()->Click();
  EXPECT_EQ(logic->money, 8);
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  EXPECT_TRUE(Shown("Hud/NotEnough"));
  Frames(1);
  EXPECT_EQ(Stored("Money"), 8);
  EXPECT_EQ(Stored("Wall"), 1);
}

TEST_F(ShopTest, AFreeKindIsBoughtWithNoMoneyAndAnUnknownEntryIsIgnored) {
  // A single kind with a cost of 0 and no saved values, so money of 0 still meets the price.
  Load("Name\tFile\tCost\tSize\nCrate\tWall\t0\t1", {});
  Tap("ShopList", 0);
  EXPECT_EQ(logic->money, 0);
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  // A tap whose selection is no shop entry changes nothing.
  ui().SetSelectedGameObject(app->scene().Find("Hud/Button"));
  shop->BuyBuilding();
  EXPECT_EQ(builder->buildingList[0].amount, 1);
  // Exactly one error in the log, naming the object that was selected.
  EXPECT_THAT(LogTexts(Log::Level::Error), testing::ElementsAre(testing::HasSubstr("\"Button\"")));
}

TEST_F(ShopTest, ThePanelsOpenAndCloseAndOpeningTheShopShowsTheMoney) {
  Load(kTwoKinds, {{"Money", 40}});
  logic->money = 55;  // changed without GetMoney: the labels lag behind
  shop->OpenShop();
  EXPECT_TRUE(Shown("Hud/ShopPanel"));
  EXPECT_EQ(Label("Hud/ShopMoney"), "55");
  EXPECT_EQ(Label("Hud/GameMoney"), "55");
  shop->OpenMoneyShop();
  EXPECT_TRUE(Shown("Hud/MoneyShopPanel"));
  // The money shop opens on top of the shop, and closing it must leave the shop open.
  shop->CloseMoneyShop();
  EXPECT_FALSE(Shown("Hud/MoneyShopPanel"));
  EXPECT_TRUE(Shown("Hud/ShopPanel"));
  shop->CloseShop();
  EXPECT_FALSE(Shown("Hud/ShopPanel"));
}

// With the shop started first, the kinds must still be read once: two in the list and two entries
// in each panel, not none and not four.
TEST_F(ShopTest, TheShopFindsTheKindsWhicheverComponentStartsFirst) {
  Load(kTwoKinds, {{"Wall", 6}}, Platform::Desktop, /*shopFirst=*/true);
  ASSERT_EQ(app->scene().Find("Hud/ShopList")->transform().childCount(), 2);
  EXPECT_EQ(app->scene().Find("Hud/BuildList")->transform().childCount(), 2);
  EXPECT_EQ(builder->buildingList.size(), 2u);
  EXPECT_EQ(EntryLabel("ShopList", 0, 2), "6");
}

}  // namespace
}  // namespace nf::test
