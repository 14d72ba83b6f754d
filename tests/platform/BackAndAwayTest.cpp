// The back button and the trip to the background as the input service reports them to
// behaviours, and the two holds on the sound: the background's and the game's pause.

#include "TestSupport.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"

namespace nf::test {
namespace {

// Remembers what the service last told it.
class HoldingDevice final : public AudioDevice {
 public:
  bool held = false;
  const char* name() const override { return "holding"; }
  int Play(const AudioClip&, float, float, bool) override { return 1; }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
  void SetVolume(int, float) override {}
  void Pause(bool paused) override { held = paused; }
};

TEST(BackAndAway, TheBackKeyOrEscapeIsABackPressForTheFrameItGoesDown) {
  World w;
  Input& input = *w.app.system<Input>();
  struct Case {
    const char* key;
    bool back;
  };
  for (const Case& c : {Case{"ac back", true}, Case{"escape", true}, Case{"backspace", false}}) {
    SCOPED_TRACE(c.key);
    input.KeyDown(c.key);
    input.KeyUp(c.key);
    w.Frames(1);
    EXPECT_EQ(input.backPressed(), c.back);
    w.Frames(1);  // the key comes up
    EXPECT_FALSE(input.backPressed());
    w.Frames(1);
    EXPECT_FALSE(input.backPressed());
  }
}

TEST(BackAndAway, TheFrameAfterTheBackgroundAloneHearsOfIt) {
  World w;
  Input& input = *w.app.system<Input>();
  w.Frames(1);
  EXPECT_FALSE(input.cameFromBackground());
  input.WentToBackground();
  input.WentToBackground();  // away and focus lost in one trip: still one return
  EXPECT_FALSE(input.cameFromBackground());
  w.Frames(1);
  EXPECT_TRUE(input.cameFromBackground());
  w.Frames(1);
  EXPECT_FALSE(input.cameFromBackground());
}

TEST(BackAndAway, TheSoundIsHeldWhileEitherTheBackgroundOrThePauseHoldsIt) {
  World w;
  Audio& audio = *w.app.system<Audio>();
  auto device = std::make_unique<HoldingDevice>();
  HoldingDevice& d = *device;
  audio.SetDevice(std::move(device));
  struct Case {
    bool background, game, held;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                        Case{false, true, true}, Case{true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.background) + " " + std::to_string(c.game));
    audio.Pause(c.background);
    audio.PauseGame(c.game);
    EXPECT_EQ(audio.paused(), c.held);
    EXPECT_EQ(d.held, c.held);
    // The order the two are let go in makes no difference.
    audio.PauseGame(c.game);
    audio.Pause(c.background);
    EXPECT_EQ(d.held, c.held);
  }
  // A device set while the game is paused starts held.
  audio.Pause(false);
  audio.PauseGame(true);
  auto later = std::make_unique<HoldingDevice>();
  HoldingDevice& l = *later;
  audio.SetDevice(std::move(later));
  EXPECT_TRUE(l.held);
}

}  // namespace
}  // namespace nf::test
