// The music and the mix as a player hears them, through --audio-out's recording of the real
// game: the menu plays its theme at the music volume, a loud night never clips and its effects
// stand above its music, and the music follows the run (day, night layers, dawn, game over).

#include "ScriptedGame.h"

#include "../platform/WavFile.h"
#include "core/GameOptions.h"
#include "core/Soundtrack.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cstdio>
#include <string>

namespace nf::test {
namespace {

class MusicMix : public ::testing::Test {
 protected:
  // The player's volumes, as the settings panel stores and applies them.
  void Volumes(int music, int effects) {
    game().Run("pref set Option.MusicVolume " + std::to_string(music));
    game().Run("pref set Option.EffectsVolume " + std::to_string(effects));
    GameOptions::Load(game().app);
  }
  Audio& audio() { return *game().app.system<Audio>(); }
  void Record(const std::string& name) {
    file_ = FreshDir(name) / "mix.wav";
    std::string error;
    ASSERT_TRUE(audio().RecordTo(file_, &error)) << error;
  }
  WavFile Heard() {
    std::string error;
    EXPECT_TRUE(audio().EndRecording(&error)) << error;
    WavFile w = WavFile::Read(file_);
    EXPECT_EQ(w.problem, "");
    EXPECT_EQ(w.rate, 48000);
    EXPECT_EQ(w.channels, 2);
    return w;
  }
  Soundtrack& music() {
    GameObject* o = game().scene().Find("Music");
    EXPECT_TRUE(o);
    return *o->GetComponent<Soundtrack>();
  }
  // A night of 100 zombies, which come at once, and a grenade a second among them.
  void LoudNight() {
    game().Run("scene Map_0");
    game().Run("wait 2");
    game().Run("set #GameLogic:WaveSpawner.startSpawnSize 100");
    game().Run("set #GameLogic:WaveSpawner.spawnRate 20");
    game().Run("tap UI/DayPanel/NightButton");
    game().Run("wait 8");
    game().Run("set #Character:CharacterShooting.grenadeList[0].currentGrenadeAmount 20");
    for (int i = 0; i < 4; ++i) {
      game().Run("call #Character:CharacterShooting.ThrowGrenade");
      game().Run("wait 1");
    }
  }

  ScriptedGame& game() { return *game_; }
  // A new run of the game, as a new start of the program.
  void Restart() { game_ = std::make_unique<ScriptedGame>(); }

  std::unique_ptr<ScriptedGame> game_ = std::make_unique<ScriptedGame>();
  std::filesystem::path file_;
};

TEST_F(MusicMix, TheMenuPlaysItsThemeAtTheMusicVolumeAndIsSilentAtZero) {
  struct Case {
    int music;
    bool heard;
  };
  for (const Case& c : {Case{70, true}, Case{100, true}, Case{0, false}}) {
    SCOPED_TRACE(c.music);
    Restart();
    Volumes(c.music, 100);
    Record("menu" + std::to_string(c.music));
    game().Run("scene MainMenu");
    game().Run("wait 4");
    const WavFile w = Heard();
    EXPECT_NEAR(w.seconds(), 4, 0.05);
    if (c.heard) {
      EXPECT_GT(WavFile::Db(w.Rms()), -40) << "the theme is heard";
      EXPECT_LT(WavFile::Db(w.Peak()), -3) << "and leaves the effects room";
    } else {
      EXPECT_EQ(w.Peak(), 0);
    }
    EXPECT_EQ(music().mood, SoundtrackMood::Menu);
  }
}

TEST_F(MusicMix, TheSameRunRecordsTheSameMix) {
  std::vector<int16_t> first;
  for (int run = 0; run < 2; ++run) {
    Restart();
    Record("run" + std::to_string(run));
    game().Run("scene Map_0");
    game().Run("wait 3");
    game().Run("tap UI/DayPanel/NightButton");
    game().Run("wait 5");
    const WavFile w = Heard();
    ASSERT_GT(w.Peak(), 0);
    if (run == 0)
      first = w.samples;
    else
      EXPECT_TRUE(first == w.samples) << "two runs of one script differ";
  }
}

TEST_F(MusicMix, ALoudNightNeverClipsAndItsEffectsStandAboveItsMusic) {
  Record("all");
  LoudNight();
  EXPECT_GE(game().Value("count Enemy").get<int>(), 50);
  const WavFile all = Heard();
  EXPECT_LT(all.Peak(), 32767.0 / 32768) << "the sum clips";
  // The mix has headroom of its own: the limiter catches a rare peak, it does not carry the night.
  size_t loud = 0;
  for (int16_t s : all.samples)
    loud += std::abs(static_cast<int>(s)) > 29000;  // about -1 dBFS
  EXPECT_LT(static_cast<double>(loud) / static_cast<double>(all.samples.size()), 0.01);

  double rms[2] = {};  // music only, effects only
  for (int only = 0; only < 2; ++only) {
    Restart();
    Volumes(only == 0 ? 100 : 0, only == 0 ? 0 : 100);
    Record(only == 0 ? "music" : "effects");
    LoudNight();
    rms[only] = Heard().Rms();
  }
  EXPECT_GT(rms[0], 0) << "the night's music is heard";
  EXPECT_GT(WavFile::Db(rms[1]), WavFile::Db(rms[0]) + 6)
      << "effects " << WavFile::Db(rms[1]) << " dBFS, music " << WavFile::Db(rms[0]) << " dBFS";
}

}  // namespace
}  // namespace nf::test
