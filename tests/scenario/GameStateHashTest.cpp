// The game state's hash on the first map by night: it changes with each thing that defines the
// run, and not with the order in which the scene lists the zombies.

#include "ScriptedGame.h"

#include "bot/GameStateHash.h"
#include "buildings/BuildAndDemolish.h"
#include "buildings/BuildingStats.h"
#include "character/CharacterShooting.h"
#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "enemies/EnemyStats.h"

#include <functional>
#include <utility>

namespace nf::test {
namespace {

// Brings the first map to a night with a building placed and at least two zombies out. The
// pointers belong to the scene and are good only while it stays loaded.
class GameStateHash : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Run("pref set Money 500");
    game.Run("scene Map_0");
    game.Run("wait 1.6");
    game.Run("tap UI/DayPanel/ShopButton");
    game.Run("step 1");
    game.Run("tap UI/ShopPanel/Window/List/0");
    game.Run("tap UI/ShopPanel/Window/Close");
    game.Run("tap UI/DayPanel/BuildingList/0");
    // The building bought and picked in the list above is put down by this click; the first test
    // needs it on the map.
    game.Run("click 640 330");  // the ground beside the survivor, clear of the building list
    game.Run("step 3");
    game.Run("tap UI/DayPanel/NightButton");
    // Long enough for the countdown and for more than one zombie, as they come one by one.
    game.Run("wait 5.5");
    zombies = game.scene().FindGameObjectsWithTag("Enemy");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the first
    // two zombies without asking again.
    ASSERT_GE(zombies.size(), 2u);
    logic = game.scene().Find("GameLogic")->GetComponent<GameLogic>();
    survivor = game.scene().FindWithTag("Character")->GetComponent<CharacterStats>();
    ASSERT_NE(survivor, nullptr);
  }
  // Runs no frame. Between two calls the game stands still, and a difference can come only from
  // what the test itself changed.
  uint64_t Hash() { return HashGameState(game.app); }

  ScriptedGame game;
  std::vector<GameObject*> zombies;
  GameLogic* logic = nullptr;
  CharacterStats* survivor = nullptr;
};

TEST_F(GameStateHash, ChangesWithWhatDefinesTheRunAndComesBackWithIt) {
  const uint64_t base = Hash();
  EXPECT_EQ(Hash(), base);  // looking changes nothing
  auto& z = *zombies[0];
  auto* zombieStats = z.GetComponent<EnemyStats>();
  std::vector<GameObject*> placed = game.scene().FindGameObjectsWithTag("Building");
  ASSERT_FALSE(placed.empty());
  auto* building = placed[0]->GetComponent<BuildingStats>();
  auto* shooting = survivor->GetComponent<CharacterShooting>();
  ASSERT_NE(shooting, nullptr);
  auto* stock = logic->GetComponent<BuildAndDemolish>();
  ASSERT_NE(stock, nullptr);
  // The places are kept and set again as they were, since adding an offset and taking it away may
  // not give back the same float.
  const Vec3 zombieAt = z.transform().position(), survivorAt = survivor->transform().position();
  struct Change {
    const char* what;
    std::function<void()> make, undo;
  };
  // Each entry makes one small change and takes it back, so that the entries do not pile up. A
  // draw from the random generator cannot be taken back, so its undo is empty.
  const Change changes[] = {
      {"money", [&] { logic->money += 1; }, [&] { logic->money -= 1; }},
      {"nights", [&] { logic->night += 1; }, [&] { logic->night -= 1; }},
      {"kills", [&] { logic->killedZombies += 1; }, [&] { logic->killedZombies -= 1; }},
      {"the survivor's health", [&] { survivor->currentHealth -= 0.01f; },
       [&] { survivor->currentHealth += 0.01f; }},
      {"the survivor's place",
       [&] { survivor->transform().SetPosition(survivorAt + Vec3(0.01f, 0, 0)); },
       [&] { survivor->transform().SetPosition(survivorAt); }},
      {"the ammunition", [&] { shooting->ammoList.back().currentAmmoAmount += 1; },
       [&] { shooting->ammoList.back().currentAmmoAmount -= 1; }},
      {"a zombie's health", [&] { zombieStats->currentHealth -= 0.5f; },
       [&] { zombieStats->currentHealth += 0.5f; }},
      {"a zombie's place", [&] { z.transform().SetPosition(zombieAt + Vec3(0, 0, 0.01f)); },
       [&] { z.transform().SetPosition(zombieAt); }},
      {"a building's health", [&] { building->health -= 1; }, [&] { building->health += 1; }},
      {"the stock", [&] { stock->buildingList.back().amount += 1; },
       [&] { stock->buildingList.back().amount -= 1; }},
      {"a stored setting", [&] { game.app.settings().SetInt("Map_1", 1); },
       [&] { game.app.settings().DeleteKey("Map_1"); }},
      {"the random generator", [&] { game.app.random().NextU32(); }, [] {}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Taken anew for each entry instead of using the first hash, because an undo may leave a
    // trace: the drawn random number, or a rounding error in a health.
    const uint64_t before = Hash();
    c.make();
    EXPECT_NE(Hash(), before);
    c.undo();
  }
  // Below a thousandth, a place is the same place.
  survivor->transform().SetPosition(survivorAt + Vec3(1e-5f, 0, 0));
  // The step is a hundredth of a thousandth, where the 0.01 used above must show. It is compared
  // with a hash taken after the survivor is put back, not with the one from the start, which the
  // changes above have left behind.
  const uint64_t nudged = Hash();
  survivor->transform().SetPosition(survivorAt);
  EXPECT_EQ(nudged, Hash());
}

TEST_F(GameStateHash, TheZombiesAreASetNotAList) {
  // Two zombies trading places and health leave the same state, though the scene lists them in
  // the same order as before.
  auto& a = *zombies[0];
  auto& b = *zombies[1];
  auto* sa = a.GetComponent<EnemyStats>();
  auto* sb = b.GetComponent<EnemyStats>();
  // The healths have to differ. With equal ones, trading places alone would give the same set of
  // zombies, and the last expectation could not hold.
  sb->currentHealth = sa->currentHealth + 7;
  const uint64_t before = Hash();
  // Both places are read before either zombie moves; otherwise the second would be set to where it
  // already stands.
  const Vec3 pa = a.transform().position(), pb = b.transform().position();
  a.transform().SetPosition(pb);
  b.transform().SetPosition(pa);
  std::swap(sa->currentHealth, sb->currentHealth);
  // With health h at place A and h + 7 at place B, the same two pairs exist after the trade, only
  // held by the other zombie.
  EXPECT_EQ(Hash(), before);
  // Trading only the places makes another state.
  std::swap(sa->currentHealth, sb->currentHealth);
  // The healths are back with their owners but the places are not, so h is now at B and h + 7 at
  // A: two new pairs.
  EXPECT_NE(Hash(), before);
}

}  // namespace
}  // namespace nf::test
