// The music follows the run on the real map: the day's loop by day; by night the base, with the
// drums and the bass coming in as the crowd grows or the survivor's health falls; the sting at
// dawn; the phrase at game over with the loops ducked under it; explosions duck the music.

#include "ScriptedGame.h"

#include "core/Soundtrack.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf::test {
namespace {

class SoundtrackFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Run("scene Map_0");
    game.Run("wait 3");
  }
  Soundtrack& music() { return *game.scene().Find("Music")->GetComponent<Soundtrack>(); }
  float Level(int piece) { return music().Level(piece); }
  bool Playing(const char* child) {
    return game.Value(std::string("get Music/") + child + ":AudioSource.isPlaying").get<bool>();
  }
  void Night() {
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 2.5");
  }
  ScriptedGame game;
};

TEST_F(SoundtrackFlow, TheDayLoopPlaysByDayAndGivesWayToTheNightBase) {
  EXPECT_EQ(music().mood, SoundtrackMood::Day);
  EXPECT_FLOAT_EQ(Level(Soundtrack::DayLoop), 1);
  EXPECT_TRUE(Playing("Day"));
  EXPECT_FALSE(Playing("NightBase"));
  Night();
  EXPECT_EQ(music().mood, SoundtrackMood::Night);
  EXPECT_FLOAT_EQ(Level(Soundtrack::NightBase), 1);
  EXPECT_FLOAT_EQ(Level(Soundtrack::DayLoop), 0);
  EXPECT_FALSE(Playing("Day"));
  // The quiet layers play along, silent, so that they come in on the beat.
  for (const char* layer : {"NightBase", "NightDrums", "NightBass"})
    EXPECT_TRUE(Playing(layer)) << layer;
  EXPECT_FLOAT_EQ(Level(Soundtrack::NightDrums), 0);
  EXPECT_FLOAT_EQ(Level(Soundtrack::NightBass), 0);
}

TEST_F(SoundtrackFlow, TheDrumsAndTheBassComeInWithTheCrowdOrAsHealthFalls) {
  struct Case {
    const char* name;
    int crowd;     // zombies that make the night as dangerous as it gets
    float damage;  // to the survivor
    bool drums, bass;
  };
  // Ten zombies come; at 8 for a full crowd that is all of the danger, at 30 a third of it.
  for (const Case& c : {Case{"calm", 1000, 0, false, false}, Case{"crowd", 8, 0, true, true},
                        Case{"some crowd", 30, 0, true, false}, Case{"hurt", 1000, 70, true, true},
                        Case{"scratched", 1000, 30, true, false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    game.Run("set #GameLogic:WaveSpawner.startSpawnSize 10");
    game.Run("set #GameLogic:WaveSpawner.spawnRate 20");
    game.Run("set Music:Soundtrack.fullCrowd " + std::to_string(c.crowd));
    Night();
    if (c.damage > 0)
      game.Run("call #Character:CharacterStats.TakeDamage " + std::to_string(c.damage) + " false");
    game.Run("wait 2.5");  // the zombies are out, and a fade has had its time
    EXPECT_EQ(Level(Soundtrack::NightDrums) > 0.5f, c.drums) << Level(Soundtrack::NightDrums);
    EXPECT_EQ(Level(Soundtrack::NightBass) > 0.5f, c.bass) << Level(Soundtrack::NightBass);
    EXPECT_FLOAT_EQ(Level(Soundtrack::NightBase), 1);
  }
}

TEST_F(SoundtrackFlow, DawnPlaysTheStingAndTheDayLoopFollows) {
  Night();
  game.Run("call #GameLogic:GameLogic.NightSurvived");
  game.Run("step 1");
  EXPECT_EQ(music().mood, SoundtrackMood::Dawn);
  EXPECT_TRUE(Playing("Dawn"));
  game.Run("wait 1.4");  // the light still rising
  EXPECT_LT(Level(Soundtrack::NightBase), 0.5f);
  EXPECT_FALSE(Playing("Day"));
  game.Run("wait 0.5");
  EXPECT_EQ(music().mood, SoundtrackMood::Day);
  EXPECT_TRUE(Playing("Day"));
  game.Run("wait 3");
  EXPECT_FLOAT_EQ(Level(Soundtrack::DayLoop), 1);
  EXPECT_FALSE(Playing("NightBase"));
}

TEST_F(SoundtrackFlow, TheGameOverPhraseDucksTheLoopsAwayAndPlaysAlone) {
  Night();
  game.Run("call #GameLogic:GameLogic.GameOver");
  game.Run("wait 0.5");
  EXPECT_EQ(music().mood, SoundtrackMood::Over);
  EXPECT_TRUE(Playing("GameOver"));
  EXPECT_LE(Level(Soundtrack::NightBase), 0.2f + 1e-4f);
  EXPECT_GT(Level(Soundtrack::NightBase), 0);
  game.Run("wait 14");  // the phrase has ended, and the day that the game-over panel brings is none
  EXPECT_FALSE(Playing("GameOver"));
  for (const char* piece : {"Day", "NightBase", "NightDrums", "NightBass"})
    EXPECT_FALSE(Playing(piece)) << piece;
}

TEST_F(SoundtrackFlow, AnExplosionDucksTheMusicAndItComesBack) {
  Audio& audio = *game.app.system<Audio>();
  Night();
  game.Run("set #Character:CharacterShooting.grenadeList[0].currentGrenadeAmount 2");
  game.Run("call #Character:CharacterShooting.ThrowGrenade");
  float deepest = 0;
  for (int i = 0; i < 150 && deepest < 0.5f; ++i) {
    game.Run("step 1");
    deepest = std::max(deepest, audio.DuckDepth(AudioGroup::Music));
  }
  EXPECT_GT(deepest, 0.5f);
  EXPECT_LT(audio.GroupVolume(AudioGroup::Music), audio.musicVolume * 0.5f);
  EXPECT_EQ(audio.DuckDepth(AudioGroup::Effects), 0) << "the blast itself is not ducked";
  game.Run("wait 2");
  EXPECT_EQ(audio.DuckDepth(AudioGroup::Music), 0);
}

}  // namespace
}  // namespace nf::test
