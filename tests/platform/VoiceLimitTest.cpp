/*
 * Checks how many voices one clip may hold at once, and when a UI button makes the project's click
 * sound. The voice tests swap in a fake device, start sources through the real Audio system and
 * then compare what the device was asked to play with the limits set on Audio. Voices there end
 * only when something stops or clears them, so whatever is still in the device's map is what the
 * limiter let live. The click tests instead build a World on a freshly written asset directory and
 * read Audio's own record of played sounds.
 */
#include "TestSupport.h"

#include "platform/audio/Audio.h"
#include "platform/reflect/LoadContext.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nf::test {

namespace {

// A device that keeps each voice playing until stopped and remembers its volume.
class VoiceDevice final : public AudioDevice {
 public:
  // Voice id to the volume it was started with. SetVolume is ignored, so an entry keeps its
  // starting volume.
  std::map<int, float> playing;
  // Counts every start and never goes down, even when a voice is replaced. It also supplies the
  // ids, so the first voice is 1 and no id is reused.
  int started = 0;
  const char* name() const override { return "voices"; }
  int Play(const AudioClip&, float volume, float, bool) override {
    playing[++started] = volume;
    return started;
  }
  void Stop(int voice) override { playing.erase(voice); }
  bool IsPlaying(int voice) const override { return playing.count(voice) != 0; }
  void SetVolume(int, float) override {}
  void Pause(bool) override {}
};

// Builds the clip in memory, so no asset file is needed. The path is the name PlayedCount later
// finds it by.
std::shared_ptr<const AudioClip> Tone(World& w, const std::string& path) {
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  return AudioClip::Synthesize(
      Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "sine", "frequency": 440 } ] })"), ctx,
      path);
}

class VoiceLimitTest : public ::testing::Test {
 protected:
  // Must stay the first member: audio and both clips are initialised from it.
  World w;
  Audio& audio = *w.app.system<Audio>();
  VoiceDevice* device = nullptr;
  std::shared_ptr<const AudioClip> groan = Tone(w, "Sounds/Groan"), shot = Tone(w, "Sounds/Shot");

  void SetUp() override {
    auto d = std::make_unique<VoiceDevice>();
    // The raw pointer is taken before the move, since Audio owns the device afterwards.
    device = d.get();
    audio.SetDevice(std::move(d));
  }
  // `count` sources on their own objects, each playing `clip` this frame.
  void PlayFrom(int count, const std::shared_ptr<const AudioClip>& clip, float volume = 1) {
    for (int i = 0; i < count; ++i) {
      auto& source = w.scene().CreateGameObject("Dying").AddComponent<AudioSource>();
      source.clip = clip;
      source.volume = volume;
      source.Play();
    }
  }
  // Exact float comparison works because the tests ask for the same literals they passed to
  // PlayFrom.
  int Playing(float volume) const {
    return static_cast<int>(std::count_if(device->playing.begin(), device->playing.end(),
                                          [volume](const auto& v) { return v.second == volume; }));
  }
};

}  // namespace

TEST_F(VoiceLimitTest, ACrowdDyingInOneFrameIsVoicedAFewTimesEachClipApart) {
  PlayFrom(200, groan);
  PlayFrom(5, shot);
  EXPECT_EQ(device->started, 2 * audio.voiceLimit.startsPerFrame);
  EXPECT_EQ(audio.PlayedCount("Sounds/Groan"), audio.voiceLimit.startsPerFrame);
  // Frame after frame the crowd goes on dying: never more of one clip at once than the cap.
  for (int frame = 0; frame < 10; ++frame) {
    w.Frames(1);
    PlayFrom(200, groan);
    // The shots of the first frame never end on this device, so they add up to startsPerFrame
    // voices to the groans' own cap.
    EXPECT_LE(static_cast<int>(device->playing.size()),
              audio.voiceLimit.voicesPerClip + audio.voiceLimit.startsPerFrame);
  }
  EXPECT_LE(device->started, 2 * audio.voiceLimit.startsPerFrame + 10 * 3);
}

TEST_F(VoiceLimitTest, PastTheLimitTheLouderAndThenTheNewerSoundIsKept) {
  audio.voiceLimit.startsPerFrame = 2;
  audio.voiceLimit.voicesPerClip = 3;
  // In one frame: two quiet ones, then a loud one takes a quiet one's place, a quiet one none.
  PlayFrom(2, groan, 0.2f);
  // The voices go from {0.2, 0.2} to {0.2, 0.9}; the next 0.2 is louder than neither and is
  // refused.
  PlayFrom(1, groan, 0.9f);
  PlayFrom(1, groan, 0.2f);
  EXPECT_EQ(Playing(0.2f), 1);
  EXPECT_EQ(Playing(0.9f), 1);
  // Next frame, up to the cap and past it: a louder one replaces the quietest, a quieter none.
  w.Frames(1);
  PlayFrom(1, groan, 0.5f);
  EXPECT_EQ(device->playing.size(), 3u);
  PlayFrom(1, groan, 0.1f);
  EXPECT_EQ(Playing(0.1f), 0);
  // The cap of 3 is full with {0.2, 0.9, 0.5}; this one pushes out 0.2 and leaves {0.9, 0.5, 0.5}.
  PlayFrom(1, groan, 0.5f);
  EXPECT_EQ(device->playing.size(), 3u);
  EXPECT_EQ(Playing(0.2f), 0) << "the quietest went for a louder one";
  EXPECT_EQ(Playing(0.5f), 2);
  EXPECT_EQ(Playing(0.9f), 1);
}

TEST_F(VoiceLimitTest, VoicesThatEndedLeaveRoomForNewOnes) {
  audio.voiceLimit.startsPerFrame = 2;
  audio.voiceLimit.voicesPerClip = 2;
  PlayFrom(2, groan);
  device->playing.clear();  // both ended
  // The first two starts used up this frame's allowance of 2, so the new ones need another frame.
  w.Frames(1);
  PlayFrom(2, groan);
  EXPECT_EQ(device->playing.size(), 2u);
  EXPECT_EQ(device->started, 4);
}

TEST(ClickSound, AButtonPressedClicksWithTheProjectsSoundAndNothingElseDoes) {
  const auto assets = FreshDir("assets");
  WriteFile(assets / "Project.json", R"({ "clickSound": "Sounds/Tick" })");
  WriteFile(
      assets / "Resources/Sounds/Tick.json",
      R"({ "length": 0.05, "layers": [ { "wave": "sine", "frequency": 1500, "decay": 0.01 } ] })");
  World w(assets);
  Audio& audio = *w.app.system<Audio>();
  UiSystem& ui = *w.app.system<UiSystem>();
  GameObject& canvas = w.scene().CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>();
  GameObject& o = w.scene().CreateGameObject("Go", &canvas.transform());
  auto& r = o.AddComponent<RectTransform>();
  // With anchors and pivot at zero the button spans x 100 to 300 and y 100 to 200, so {150, 150}
  // hits it and {600, 600} misses.
  r.anchorMin = r.anchorMax = r.pivot = {0, 0};
  r.anchoredPosition = {100, 100};
  r.sizeDelta = {200, 100};
  o.AddComponent<Image>();
  auto& button = o.AddComponent<Button>();
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  w.Frames(1);
  struct Case {
    const char* what;
    Vec2 at;
    bool interactable;
    int heard;
  };
  const Case cases[] = {{"a tap on the button", {150, 150}, true, 1},
                        {"a tap beside it", {600, 600}, true, 0},
                        {"a tap on it switched off", {150, 150}, false, 0}};
  for (const Case& c : cases) {
    button.interactable = c.interactable;
    // PlayedCount adds up over the cases, so each one is judged by its difference.
    const int before = audio.PlayedCount("Sounds/Tick");
    ui.Press(-1, c.at);
    ui.Release(-1, c.at);
    w.Frames(1);
    EXPECT_EQ(audio.PlayedCount("Sounds/Tick") - before, c.heard) << c.what;
  }
  // A click made by code is no press: it is not heard.
  button.interactable = true;
  button.Click();
  EXPECT_EQ(audio.PlayedCount("Sounds/Tick"), 1);
  // One from the tap on the enabled button and one from Click(); the other two taps never reach
  // the listener.
  EXPECT_EQ(clicks, 2);
}

TEST(ClickSound, AClickSoundThatCannotLoadIsReportedOnceAndButtonsStillWork) {
  const auto assets = FreshDir("assets");
  WriteFile(assets / "Project.json", R"({ "clickSound": "Sounds/Missing" })");
  World w(assets);
  auto& ui = *w.app.system<UiSystem>();
  ui.PlayClick();
  // The second call fails the same way but must add no second report.
  ui.PlayClick();
  const auto lines = w.app.log().lines();
  const auto reports = std::count_if(lines.begin(), lines.end(), [](const Log::Line& l) {
    return l.text.find("clickSound") != std::string::npos;
  });
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(w.app.system<Audio>()->RecentlyPlayed().empty());
}

}  // namespace nf::test
