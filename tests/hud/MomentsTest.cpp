// The pieces of the game's moments: a badge that pops in with its glow and sound each time it
// shows and leaves its own sizes as they were, and the time survived as minutes and seconds.

#include "../core/GameFixture.h"
#include "../platform/CountingAudio.h"
#include "../platform/TestSupport.h"

#include "hud/MomentPop.h"
#include "hud/RunSummary.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <limits>

namespace nf::test {
namespace {

// A badge of 200 x 50 with a label, a plate and a glow under it, shown for 1 s.
constexpr const char* kScene = R"({ "objects": [
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
    { "name": "Badge", "active": false, "components": [
        { "type": "RectTransform", "anchoredPosition": [30, -40], "sizeDelta": [200, 50] },
        { "type": "AudioSource", "clip": "Sounds/Chime" },
        { "type": "MomentPop", "glow": "@UI/Badge/Glow:Image", "sound": "@UI/Badge:AudioSource",
          "popTime": 0.4, "startScale": 0.5, "overshoot": 1.2, "showTime": 1 } ],
      "children": [
        { "name": "Glow", "components": [ { "type": "RectTransform", "sizeDelta": [260, 80] },
            { "type": "Image", "cornerRadius": 40, "color": [1, 0.8, 0.2, 0.5] } ] },
        { "name": "Plate", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-4, -4] },
            { "type": "Image", "cornerRadius": 20 } ] },
        { "name": "Label", "components": [
            { "type": "RectTransform", "anchoredPosition": [10, 0], "sizeDelta": [180, 40] },
            { "type": "Text", "text": "New best", "fontSize": 30 } ] } ] } ] } ] })";

// Loads the badge while it is hidden, so each test decides when it is first shown, and counts
// sounds through a device that stands in for the real one.
class MomentPopTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // Borrowed: the audio system owns the device, and the pointer is good for as long as it keeps
  // it.
  CountingDevice* sounds = nullptr;
  GameObject* badge = nullptr;
  MomentPop* pop = nullptr;

  void SetUp() override {
    WriteFile(assets / "Resources/Sounds/Chime.json",
              R"({ "length": 0.3, "peak": 0.5, "layers": [ { "wave": "sine", "decay": 0.1 } ] })");
    WriteFile(assets / "scenes/Badge.json", kScene);
    world = GameWorld(assets);
    auto device = std::make_unique<CountingDevice>();
    // Taken before the move, which leaves the local pointer empty. The device goes in before the
    // scene loads, so no sound of the scene can escape the count.
    sounds = device.get();
    world->app.system<Audio>()->SetDevice(std::move(device));
    ASSERT_TRUE(LoadScene(*world, "Badge"));
    world->Frames(1);
    // The badge is inactive at this point, so the lookup by path has to reach hidden objects too.
    badge = world->scene().Find("UI/Badge");
    pop = badge->GetComponent<MomentPop>();
  }
  RectTransform& Rect(const char* path) {
    return *world->scene().Find(path)->GetComponent<RectTransform>();
  }
  float FontSize() { return world->scene().Find("UI/Badge/Label")->GetComponent<Text>()->fontSize; }
  float GlowAlpha() { return world->scene().Find("UI/Badge/Glow")->GetComponent<Image>()->color.a; }
  // Whether every size of the badge is its own again.
  void ExpectOwnSizes() {
    // These numbers repeat the scene's text above; a change to one needs the other. The plate is
    // stretched between its parent's edges, so its -4 is a difference from the badge's size and
    // not a size itself.
    EXPECT_EQ(Rect("UI/Badge").sizeDelta, Vec2(200, 50));
    EXPECT_EQ(Rect("UI/Badge").anchoredPosition, Vec2(30, -40));
    EXPECT_EQ(Rect("UI/Badge/Label").sizeDelta, Vec2(180, 40));
    EXPECT_EQ(Rect("UI/Badge/Label").anchoredPosition, Vec2(10, 0));
    EXPECT_EQ(Rect("UI/Badge/Plate").sizeDelta, Vec2(-4, -4));
    EXPECT_EQ(Rect("UI/Badge/Glow").sizeDelta, Vec2(260, 80));
    EXPECT_FLOAT_EQ(FontSize(), 30);
    EXPECT_FLOAT_EQ(world->scene().Find("UI/Badge/Plate")->GetComponent<Image>()->cornerRadius, 20);
  }
};

TEST_F(MomentPopTest, ShowingPopsInFromSmallPastItsSizeAndSettlesWithItsSound) {
  badge->SetActive(true);
  // Checked without running a frame: the sound and the small starting size must come with the
  // activation itself, or the badge would be drawn once at full size.
  EXPECT_EQ(sounds->plays, 1);
  EXPECT_FLOAT_EQ(pop->scale, 0.5f);
  // Half of 200 x 50. The label's offset of 10 and its font size of 30 are halved in the same way
  // below.
  EXPECT_EQ(Rect("UI/Badge").sizeDelta, Vec2(100, 25));
  // The place of the badge holds; what is inside it draws in about its middle.
  EXPECT_EQ(Rect("UI/Badge").anchoredPosition, Vec2(30, -40));
  EXPECT_EQ(Rect("UI/Badge/Label").anchoredPosition, Vec2(5, 0));
  EXPECT_FLOAT_EQ(FontSize(), 15);
  EXPECT_FLOAT_EQ(GlowAlpha(), 0.5f);
  float most = 0;
  // Enough frames to finish the pop of 0.4 s, yet short of the 1 s after which the badge hides.
  for (int i = 0; i < 20; ++i) {
    world->Frames(1);
    most = std::max(most, pop->scale);
  }
  // The scale is read once a frame, so the true peak of 1.2 may fall between two readings; the
  // tolerance allows for that.
  EXPECT_NEAR(most, 1.2f, 0.026f);
  EXPECT_FLOAT_EQ(pop->scale, 1);
  ExpectOwnSizes();
  // Settled, the glow breathes below its flare.
  float dimmest = 1;
  for (int i = 0; i < 20; ++i) {
    world->Frames(1);
    dimmest = std::min(dimmest, GlowAlpha());
  }
  EXPECT_LT(dimmest, 0.4f);
  // Still one: neither settling nor the breathing glow plays the sound again.
  EXPECT_EQ(sounds->plays, 1);
}

TEST_F(MomentPopTest, HidesItselfAfterItsTimeWithItsOwnSizesAndStartsOverWhenShownAgain) {
  badge->SetActive(true);
  // Just past the showTime of 1 s, so the badge has to hide without a call from the test.
  world->Seconds(1.02);
  EXPECT_FALSE(badge->activeSelf());
  ExpectOwnSizes();
  EXPECT_FLOAT_EQ(GlowAlpha(), 0.5f);

  badge->SetActive(true);
  EXPECT_EQ(sounds->plays, 2);
  EXPECT_EQ(pop->shows, 2);
  EXPECT_FLOAT_EQ(pop->scale, 0.5f);
  // Hidden halfway through its pop, it keeps nothing of it.
  world->Frames(5);
  // Hidden from outside this time, in mid-pop. Sizes left scaled here would be taken for the
  // badge's own at the next showing, and it would shrink a little each time.
  badge->SetActive(false);
  ExpectOwnSizes();
}

// Seconds are cut, not rounded: 59.99 stays 0:59. 754 is 12 x 60 + 34, so 12:34, and 6000 shows
// that minutes run past 59 without turning into hours. Negative, NaN and infinite times all read
// 0:00.
TEST(RunSummaryTime, IsWholeMinutesAndTwoDigitSeconds) {
  struct Case {
    float seconds;
    const char* shown;
  } cases[] = {{0, "0:00"},
               {5.99f, "0:05"},
               {59.99f, "0:59"},
               {60, "1:00"},
               {65.5f, "1:05"},
               {754, "12:34"},
               {6000, "100:00"},
               {-3, "0:00"},
               {std::numeric_limits<float>::quiet_NaN(), "0:00"},
               {std::numeric_limits<float>::infinity(), "0:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(RunSummary::MinutesAndSeconds(c.seconds), c.shown);
  }
}

}  // namespace
}  // namespace nf::test
