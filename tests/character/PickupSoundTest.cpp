/*
 * Drops each pickup on the survivor in a newly loaded map and compares how often its sound had
 * played before and after.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "core/Vocabulary.h"
#include "platform/audio/Audio.h"
#include "platform/resources/Resources.h"

#include <string>

namespace nf::test {

// On the real map, with the real survivor and pickups: each kind of pickup walked into is heard
// with its own sound, once.
TEST(PickupSound, EachKindOfPickupIsHeardWithItsSound) {
  struct Case {
    const char* pickup;
    const char* sound;
  } cases[] = {
      {"Prefabs/Pickups/HealthBox", "Sounds/PickupHealth"},
      {"Prefabs/Pickups/Money", "Sounds/Pickup"},
      {"Prefabs/Pickups/FuelCanister", "Sounds/PickupFuel"},
      {"Prefabs/AmmoBoxes/AmmoBox_1", "Sounds/PickupBox"},
      {"Prefabs/AmmoBoxes/GrenadeBox_0", "Sounds/PickupBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pickup);
    // A new world for each case keeps one pickup's effects and play counts out of the next, which
    // matters for the two boxes that share a sound.
    auto world = GameWorld(NIGHTFALL_DEFAULT_ASSETS);
    ASSERT_TRUE(LoadScene(*world, "Map_0"));
    world->Frames(5);
    GameObject* survivor = world->scene().FindWithTag(vocab::kTagCharacter);
    ASSERT_TRUE(survivor);
    GameObject* pickup = world->app.resources().LoadTemplate(c.pickup);
    ASSERT_TRUE(pickup);
    const Audio& audio = *world->app.system<Audio>();
    // Read after the map has run, so that only plays from here on count.
    const int before = audio.PlayedCount(c.sound);
    // Placed at the survivor's own position, so they overlap without either having to move.
    world->scene().Instantiate(*pickup, survivor->transform().position(), IdentityQuat());
    world->Frames(5);
    EXPECT_EQ(audio.PlayedCount(c.sound) - before, 1);
  }
}

}  // namespace nf::test
