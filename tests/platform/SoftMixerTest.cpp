// The game's own mixer and what stands on it: voices summed at 48 kHz whatever their clip's
// rate, loops that join without a click, volume changes without a step, a limiter that keeps a
// pile of loud voices under full scale, a crowd of one clip that takes turns, layers started on
// one sample, ducking, the recording of the mix, and the music files themselves.

#include "TestSupport.h"
#include "WavFile.h"

#include "platform/audio/Audio.h"
#include "platform/audio/internal/SoftMixer.h"
#include "platform/reflect/LoadContext.h"
#include "platform/resources/Resources.h"

#include <cmath>
#include <numeric>

namespace nf::test {
namespace {

std::shared_ptr<AudioClip> Tone(float hz, float seconds, int rate = 48000, int channels = 1,
                                float level = 0.5f) {
  auto clip = std::make_shared<AudioClip>();
  clip->rate = rate;
  clip->channels = channels;
  const size_t frames = static_cast<size_t>(seconds * static_cast<float>(rate));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      clip->samples.push_back(level * std::sin(2 * kPi * hz * static_cast<float>(i) / rate));
  return clip;
}

std::vector<float> Mixed(SoftMixer& m, size_t frames) {
  std::vector<float> out(2 * frames);
  m.Mix(out.data(), frames);
  return out;
}

float LargestStep(const std::vector<float>& s) {
  float step = 0;
  for (size_t i = 2; i < s.size(); ++i)
    step = std::max(step, std::abs(s[i] - s[i - 2]));
  return step;
}

TEST(SoftMixer, AClipOfAnyRatePlaysForItsOwnLength) {
  struct Case {
    int rate, channels;
    float pitch;
    size_t frames;  // at 48 kHz
  };
  for (const Case& c : {Case{48000, 1, 1, 4800}, Case{44100, 1, 1, 4800}, Case{32000, 2, 1, 4800},
                        Case{22050, 2, 2, 2400}}) {
    SCOPED_TRACE(c.rate);
    SoftMixer m;
    const int v = m.Play(Tone(300, 0.1f, c.rate, c.channels), 1, c.pitch, false);
    ASSERT_NE(v, 0);
    Mixed(m, c.frames - 2);
    EXPECT_TRUE(m.IsPlaying(v));
    Mixed(m, 4);
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_EQ(m.voiceCount(), 0u);
  }
}

TEST(SoftMixer, ALoopJoinsItselfWithoutAStep) {
  // 32 kHz, a whole number of periods: the join is as smooth as the rest of the tone.
  SoftMixer m;
  m.Play(Tone(250, 0.5f, 32000, 2), 1, 1, true);
  const std::vector<float> out = Mixed(m, 48000 * 2);  // four times round
  const float within = LargestStep(std::vector<float>(out.begin(), out.begin() + 2 * 20000));
  EXPECT_LE(LargestStep(out), within * 1.01f);
}

TEST(SoftMixer, AVolumeChangeOrAStopRampsInsteadOfStepping) {
  SoftMixer m;
  auto dc = std::make_shared<AudioClip>();
  dc->rate = 48000;
  dc->samples.assign(48000, 0.8f);
  const int v = m.Play(dc, 1, 1, true);
  Mixed(m, 100);
  m.SetVolume(v, 0);
  std::vector<float> out = Mixed(m, SoftMixer::kRampFrames);
  EXPECT_LT(LargestStep(out), 0.8f / SoftMixer::kRampFrames * 1.5f);
  EXPECT_NEAR(out[2 * (SoftMixer::kRampFrames - 1)], 0, 1e-3f);
  m.SetVolume(v, 1);
  Mixed(m, 1000);
  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));  // at once to the game
  out = Mixed(m, SoftMixer::kRampFrames + 10);
  EXPECT_LT(LargestStep(out), 0.8f / SoftMixer::kRampFrames * 1.5f);  // and softly to the ear
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(SoftMixer, TheLimiterKeepsAPileOfLoudVoicesUnderFullScale) {
  struct Case {
    int voices;
    bool limited;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{12, true}}) {
    SCOPED_TRACE(c.voices);
    SoftMixer m;
    for (int i = 0; i < c.voices; ++i)
      ASSERT_NE(m.Play(Tone(110 + 37 * static_cast<float>(i), 1, 48000, 1, 0.9f), 1, 1, false), 0);
    const std::vector<float> out = Mixed(m, 24000);
    float peak = 0;
    for (float s : out)
      peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, SoftMixer::kCeiling + 1e-6f);
    EXPECT_EQ(m.limitedFrames() > 0, c.limited);
    if (!c.limited) {
      EXPECT_NEAR(peak, 0.9f, 0.01f);  // a voice under the ceiling is left alone
    }
  }
}

TEST(SoftMixer, ANullDeviceMixesOnlyForATapAndByTheFrameTime) {
  struct Tap : AudioTap {
    size_t frames = 0;
    double energy = 0;
    void Write(const float* s, size_t n) override {
      frames += n;
      for (size_t i = 0; i < 2 * n; ++i)
        energy += static_cast<double>(s[i]) * s[i];
    }
  } tap;
  NullAudioDevice d;
  auto clip = Tone(440, 1);
  d.Play(*clip, 1, 1, true);
  d.Advance(0.5);
  d.SetTap(&tap);
  for (int i = 0; i < 3; ++i)
    d.Advance(1.0 / 60);  // 800 frames each
  EXPECT_EQ(tap.frames, 2400u);
  EXPECT_GT(tap.energy, 0);
  d.Pause(true);
  const double before = tap.energy;
  d.Advance(0.1);
  EXPECT_EQ(tap.frames, 2400u + 4800u);
  EXPECT_EQ(tap.energy, before) << "held, it is silent";
}

// Remembers the order in which the service used it.
class LoggingDevice final : public AudioDevice {
 public:
  std::vector<std::string> calls;
  const char* name() const override { return "logging"; }
  int Play(const AudioClip&, float, float, bool) override {
    calls.push_back("play");
    return static_cast<int>(calls.size());
  }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return true; }
  void SetVolume(int, float) override {}
  void Pause(bool) override {}
  void Hold(bool held) override { calls.push_back(held ? "hold" : "let go"); }
};

TEST(AudioService, LayersStartTogetherWhileTheMixWaits) {
  World w;
  auto device = std::make_unique<LoggingDevice>();
  LoggingDevice& d = *device;
  w.app.system<Audio>()->SetDevice(std::move(device));
  std::vector<AudioSource*> layers;
  for (int i = 0; i < 3; ++i) {
    auto& s = w.scene().CreateGameObject("Layer" + std::to_string(i)).AddComponent<AudioSource>();
    s.clip = Tone(100, 1);
    layers.push_back(&s);
  }
  AudioSource::PlayTogether(layers);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"hold", "play", "play", "play", "let go"}));
}

TEST(AudioService, ADuckLowersAGroupHoldsAndLetsItBackUp) {
  World w;
  Audio& a = *w.app.system<Audio>();
  a.musicVolume = 0.5f;
  a.Duck(AudioGroup::Music, 0.6f, 0.3f);
  a.Duck(AudioGroup::Music, 0.2f, 0.1f);  // a shallower one under way changes nothing
  w.Frames(5);                            // 0.1 s: past the attack
  EXPECT_NEAR(a.DuckDepth(AudioGroup::Music), 0.6f, 1e-4f);
  EXPECT_NEAR(a.GroupVolume(AudioGroup::Music), 0.5f * 0.4f, 1e-4f);
  EXPECT_EQ(a.DuckDepth(AudioGroup::Effects), 0);
  w.Frames(10);  // 0.3 s: held
  EXPECT_NEAR(a.DuckDepth(AudioGroup::Music), 0.6f, 0.05f);
  w.Frames(10);  // letting go
  EXPECT_GT(a.DuckDepth(AudioGroup::Music), 0);
  EXPECT_LT(a.DuckDepth(AudioGroup::Music), 0.6f);
  w.Frames(50);
  EXPECT_EQ(a.DuckDepth(AudioGroup::Music), 0);
  // A duck that is no number is ignored; one past the range is brought into it.
  a.Duck(AudioGroup::Music, std::nanf(""), 1);
  a.Duck(AudioGroup::Effects, 5, 1);
  w.Frames(5);
  EXPECT_EQ(a.DuckDepth(AudioGroup::Music), 0);
  EXPECT_FLOAT_EQ(a.DuckDepth(AudioGroup::Effects), 1);
}

TEST(AudioService, ARecordingIsA48kStereoWavOfWhatWasMixed) {
  World w;
  Audio& a = *w.app.system<Audio>();
  const auto file = FreshDir("rec") / "out.wav";
  std::string error;
  ASSERT_TRUE(a.RecordTo(file, &error)) << error;
  auto& s = w.scene().CreateGameObject("Speaker").AddComponent<AudioSource>();
  s.clip = Tone(440, 0.2f);
  s.Play();
  w.Frames(25);  // 0.5 s
  ASSERT_TRUE(a.EndRecording(&error)) << error;
  const WavFile wav = WavFile::Read(file);
  EXPECT_EQ(wav.problem, "");
  EXPECT_EQ(wav.rate, 48000);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.samples.size(), 2u * 24000u);
  EXPECT_NEAR(wav.Peak(), 0.5, 0.01);
  // The tone lasted 0.2 s; the rest is silence.
  for (size_t i = 2 * 9700; i < wav.samples.size(); ++i)
    ASSERT_EQ(wav.samples[i], 0) << i;

  EXPECT_FALSE(a.RecordTo(FreshDir("none") / "no" / "such" / "dir.wav", &error));
  EXPECT_NE(error.find("dir.wav: cannot be written"), std::string::npos) << error;
}

TEST(OggClip, ABrokenFileIsToldWithItsName) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const std::string real = [] {
    std::ifstream in(
        std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Resources/Music/DawnSting.ogg",
        std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_GT(real.size(), 4000u);
  // A stream whose set-up header breaks off where the decoder has already taken memory for it:
  // found by fuzzing; the memory must come back (the sanitizer's leak check tells).
  // And one whose comment header gives a length past its end, which the decoder would have
  // written through: also found by fuzzing.
  const auto data = [](const char* name) {
    std::ifstream in(std::filesystem::path(NIGHTFALL_TEST_DATA) / "audio" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string setupCut = data("SetupCutShort.ogg"), comment = data("CommentTooLong.ogg");
  ASSERT_EQ(setupCut.size(), 3000u);
  ASSERT_EQ(comment.size(), 1412u);
  for (const Case& c : {Case{"Empty", "", "not an Ogg Vorbis file"},
                        Case{"Text", "RIFF this is no sound", "not an Ogg Vorbis file"},
                        Case{"HeadersCut", real.substr(0, 200), "not an Ogg Vorbis file"},
                        Case{"SetupCut", setupCut, "not an Ogg Vorbis file"},
                        Case{"CommentTooLong", comment, "the comment header"}}) {
    SCOPED_TRACE(c.name);
    const auto dir = FreshDir(c.name);
    WriteFile(dir / "Resources/Music/Bad.ogg", c.bytes);
    World w(dir);
    std::shared_ptr<const AudioClip> clip;
    LoadContext ctx("(test)", w.app.types(), &w.app.resources());
    try {
      CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json("Music/Bad"), ctx);
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("Bad.ogg"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

class MusicFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicFiles, EachLoopJoinsItselfWithoutAClick) {
  World w;
  std::shared_ptr<const AudioClip> clip;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json(std::string("Music/") + GetParam()),
                                                   ctx);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_GT(clip->length(), 20);
  // The step from the last frame round to the first is no larger than the steps inside the
  // clip mostly are: the 99th percentile of them.
  const size_t n = clip->frames();
  for (int c = 0; c < 2; ++c) {
    std::vector<float> steps;
    for (size_t i = 1; i < n; ++i)
      steps.push_back(std::abs(clip->Sample(2 * i + c) - clip->Sample(2 * (i - 1) + c)));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float usual = steps[steps.size() * 99 / 100];
    const float join = std::abs(clip->Sample(c) - clip->Sample(2 * (n - 1) + c));
    EXPECT_LE(join, usual) << "channel " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, MusicFiles,
                         ::testing::Values("MenuTheme", "DayLoop", "NightBase", "NightDrums",
                                           "NightBass"));

TEST(MusicFilesAll, TheNightLayersAreOfOneLengthAndTheMusicIsASmallDownload) {
  World w;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  std::vector<size_t> frames;
  for (const char* layer : {"NightBase", "NightDrums", "NightBass"}) {
    std::shared_ptr<const AudioClip> clip;
    CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json(std::string("Music/") + layer),
                                                     ctx);
    ASSERT_TRUE(clip);
    frames.push_back(clip->frames());
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(frames[0], frames[2]);
  uintmax_t bytes = 0;
  for (const auto& e : std::filesystem::directory_iterator(
           std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Resources/Music"))
    bytes += e.file_size();
  EXPECT_LT(bytes, 3u << 20);
}

}  // namespace
}  // namespace nf::test
