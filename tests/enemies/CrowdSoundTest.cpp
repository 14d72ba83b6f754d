// A crowd is heard as a few voices: two hundred zombies rising or falling in one frame start at
// most a few voices of each sound, with the game's own zombies and hit effects.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "enemies/EnemyStats.h"
#include "platform/audio/Audio.h"
#include "platform/resources/Resources.h"

#include <vector>

namespace nf::test {

TEST(CrowdSound, TwoHundredZombiesComingAndDyingInOneFrameAreVoicedAFewTimes) {
  auto world = GameWorld(NIGHTFALL_DEFAULT_ASSETS);
  Audio& audio = *world->app.system<Audio>();
  const int most = audio.voiceLimit.startsPerFrame;
  GameObject* human = world->app.resources().LoadTemplate("Prefabs/Enemies/Human");
  GameObject* hit = world->app.resources().LoadTemplate("Prefabs/Effects/Hit");
  ASSERT_TRUE(human && hit);
  std::vector<EnemyStats*> crowd;
  for (int i = 0; i < 200; ++i)
    crowd.push_back(
        world->scene()
            .Instantiate(*human, Vec3(static_cast<float>(i % 20), 0, i / 20.0f), IdentityQuat())
            .GetComponent<EnemyStats>());
  world->Frames(1);
  EXPECT_GE(audio.PlayedCount("Sounds/ZombieGroan"), 1);
  EXPECT_LE(audio.PlayedCount("Sounds/ZombieGroan"), most);
  world->Frames(30);
  // All shot down at once: a hit effect on each, and each falls.
  for (EnemyStats* z : crowd) {
    world->scene().Instantiate(*hit, z->transform().position(), IdentityQuat());
    z->TakeDamage(1e6f);
  }
  world->Frames(1);
  EXPECT_GE(audio.PlayedCount("Sounds/Hit"), 1);
  EXPECT_LE(audio.PlayedCount("Sounds/Hit"), most);
}

}  // namespace nf::test
