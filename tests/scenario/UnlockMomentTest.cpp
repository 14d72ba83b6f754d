// The moment of a map unlocked with fuel canisters, on the real menu: once the unlock window
// closes, the map's card pops "Unlocked" with its chime on the map's own page, once; it goes by
// itself, and neither a later visit to the menu nor a new start of it shows it again.

#include "ScriptedGame.h"

#include "menu/MainMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>

namespace nf::test {
namespace {

class UnlockMoment : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Run("pref set News 1");
    game.Run("pref set FuelCanister 9");
  }
  void OpenMenu() {
    game.Run("scene MainMenu");
    game.Run("step 2");
  }
  MainMenu& Menu() { return *game.scene().Find("Menu")->GetComponent<MainMenu>(); }
  /// Map n's moment, on whichever page the map is.
  GameObject& Moment(int n) {
    Transform* card = Menu().allMaps().at(static_cast<size_t>(n)).obj.get();
    EXPECT_TRUE(card);
    Transform* moment = card ? card->Find("Unlocked") : nullptr;
    EXPECT_TRUE(moment);
    return moment->gameObject();
  }
  /// The maps whose moment shows now.
  std::vector<int> Showing() {
    std::vector<int> out;
    for (size_t n = 0; n < Menu().allMaps().size(); ++n)
      if (Moment(static_cast<int>(n)).activeInHierarchy()) out.push_back(static_cast<int>(n));
    return out;
  }
  ScriptedGame game;
};

const std::string kCard = "UI/Maps/Content/MapPage/Map_1";

TEST_F(UnlockMoment, ShowsOnceAfterTheUnlockAndNotOnTheNextVisit) {
  OpenMenu();
  EXPECT_TRUE(Showing().empty());
  game.Run("tap " + kCard);
  game.Run("tap UI/UnlockPanel/Window/UnlockButton");
  ASSERT_EQ(game.Value("pref get Map_1"), 1);
  EXPECT_FALSE(game.Shown("UI/UnlockPanel"));

  EXPECT_EQ(Showing(), std::vector<int>{1});
  EXPECT_EQ(game.Value("get " + kCard + "/Unlocked/Label:Text.text"), "Unlocked");
  EXPECT_EQ(game.Value("get " + kCard + "/Unlocked:AudioSource.isPlaying"), true);
  EXPECT_LT(game.Value("get " + kCard + "/Unlocked:MomentPop.scale").get<float>(), 0.8f);
  // Told: nothing is left to show on a later visit.
  EXPECT_EQ(game.Value("pref get UnlockToTell"), 0);
  game.Run("wait 1");
  EXPECT_EQ(game.Value("get " + kCard + "/Unlocked:MomentPop.scale"), 1);
  // It takes no press: the card under it still opens its modes. Then it goes by itself.
  game.Run("tap " + kCard);
  EXPECT_TRUE(game.Shown(kCard + "/Modes"));
  game.Run("wait 2");
  EXPECT_TRUE(Showing().empty());

  // A run on the new map, and back to the menu: no moment.
  game.Run("tap " + kCard + "/Modes/Classic");
  game.Run("wait 1");
  ASSERT_EQ(game.scene().name(), "Map_1");
  game.Run("call GameLogic:GameButtons.ToMenu");
  game.Run("wait 1");
  ASSERT_EQ(game.scene().name(), "MainMenu");
  EXPECT_TRUE(Showing().empty());
  EXPECT_EQ(game.Value("get " + kCard + "/Unlocked:MomentPop.shows"), 0);
  const std::vector<std::string> complaints = game.Complaints();
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(UnlockMoment, AnUnlockNotYetShownShowsOnItsPageAtTheNextStartOnce) {
  // The game closed as the map was unlocked: the stored setting still names it (map 3, on the
  // second page of maps).
  game.Run("pref set Map_3 1");
  game.Run("pref set UnlockToTell 4");
  OpenMenu();
  EXPECT_EQ(Showing(), std::vector<int>{3});
  EXPECT_EQ(game.Value("get UI/Maps:PagedScrollView.currentPage"), 2);
  EXPECT_EQ(game.Value("pref get UnlockToTell"), 0);

  OpenMenu();
  EXPECT_TRUE(Showing().empty());
  EXPECT_EQ(game.Value("get UI/Maps:PagedScrollView.currentPage"), 1);
}

TEST_F(UnlockMoment, AStoredUnlockOfNoMapIsNamedAndForgotten) {
  struct Case {
    const char* stored;
    bool complaint;
  } cases[] = {{"99", true}, {"-4", true}, {"3", false}};  // 3: map 2, still locked
  // The complaints so far that name the setting and its value.
  auto Naming = [&](const std::string& value) {
    int n = 0;
    for (const std::string& line : game.Complaints())
      if (line.find("\"UnlockToTell\" is " + value + ",") != std::string::npos) ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const int before = Naming(c.stored);
    game.Run(std::string("pref set UnlockToTell ") + c.stored);
    game.Run("pref set Map_2 0");
    OpenMenu();
    EXPECT_TRUE(Showing().empty());
    EXPECT_EQ(game.Value("pref get UnlockToTell"), 0);
    EXPECT_EQ(Naming(c.stored) - before, c.complaint ? 1 : 0);
  }
}

}  // namespace
}  // namespace nf::test
