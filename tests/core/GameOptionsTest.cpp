// The player's options: their keys and defaults, values read back from the store brought into
// range, the old shadows key moved once, the volumes and the interface's size applied, and the
// left-handed layout trading the sides of its elements, upright places included.

#include "../platform/TestSupport.h"

#include "core/GameOptions.h"
#include "core/Vocabulary.h"
#include "game/GameTypes.h"
#include "hud/LeftHandedLayout.h"
#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <climits>
#include <string>
#include <string_view>

namespace nf::test {
namespace {

// Exercises GameOptions against an in-memory trip through Settings first, then against a running
// World, and last against a small scene laid out in both hands and both screen orientations. The
// first tests need only a store: they write integers under the option keys and compare what Read
// makes of them. The later ones change the world's own settings and look at the renderer, audio
// and canvas that take their values from there. The key list below drives the loops of the first
// two tests, so a key absent from it goes unchecked there.
const std::string_view kAllKeys[] = {vocab::kOptionMusicVolume,    vocab::kOptionEffectsVolume,
                                     vocab::kOptionVibration,      vocab::kOptionLeftHanded,
                                     vocab::kOptionInterfaceScale, vocab::kOptionScreenShake,
                                     vocab::kOptionShadows};

TEST(GameOptions, AbsentKeysGiveTheDefaultsAndEveryKeyIsAnOptionNoBuildingCanTake) {
  Settings store;
  const GameOptions o = GameOptions::Read(store);
  EXPECT_EQ(o.musicVolume, 70);
  EXPECT_EQ(o.effectsVolume, 100);
  EXPECT_TRUE(o.vibration);
  EXPECT_FALSE(o.leftHanded);
  EXPECT_EQ(o.interfaceScale, 100);
  EXPECT_TRUE(o.screenShake);
  EXPECT_EQ(o.shadows, Renderer::kShadowsAuto);
  for (std::string_view key : kAllKeys) {
    SCOPED_TRACE(std::string(key));
    // substr clamps its length, so a key shorter than the prefix fails the comparison instead of
    // throwing.
    EXPECT_EQ(key.substr(0, vocab::kOptionPrefix.size()), vocab::kOptionPrefix);
    EXPECT_TRUE(vocab::IsGameStoredKey(key));
    // Read has already run on this store, so this also shows that reading defaults does not write
    // them back.
    EXPECT_FALSE(store.HasKey(key));
  }
  // Written, every option is stored, and read back the same.
  GameOptions changed;
  // Each value differs from its default, so a field that Write or Read skipped would show up
  // below. 110 is also a size that Read leaves as it is.
  changed.musicVolume = 20;
  changed.effectsVolume = 0;
  changed.vibration = false;
  changed.leftHanded = true;
  changed.interfaceScale = 110;
  changed.screenShake = false;
  changed.shadows = Renderer::kShadowsOff;
  changed.Write(store);
  for (std::string_view key : kAllKeys)
    EXPECT_TRUE(store.HasKey(key)) << key;
  const GameOptions back = GameOptions::Read(store);
  EXPECT_EQ(back.musicVolume, 20);
  EXPECT_EQ(back.effectsVolume, 0);
  EXPECT_FALSE(back.vibration);
  EXPECT_TRUE(back.leftHanded);
  EXPECT_EQ(back.interfaceScale, 110);
  EXPECT_FALSE(back.screenShake);
  EXPECT_EQ(back.shadows, Renderer::kShadowsOff);
  // Flags are kept as integers, which is why the later tests can switch this one with SetInt.
  EXPECT_EQ(store.GetInt(vocab::kOptionLeftHanded), 1);
}

TEST(GameOptions, StoredValuesOutOfRangeAreBroughtIntoItNotTrusted) {
  // One stored number and what each kind of option makes of it. Volumes are clamped to 0..100. The
  // interface size is clamped to 80..150 and rounded to the nearest ten, halves up: 94 gives 90,
  // 96 gives 100, 105 gives 110. A shadows value other than 0, 1 or 2 becomes 0, and any nonzero
  // number, negatives included, counts as a set flag. The two INT32 rows catch arithmetic that
  // would overflow before the clamp.
  struct Case {
    int32_t stored;
    int volume, scale, shadows;
    bool flag;
  } cases[] = {
      {999, 100, 150, 0, true},
      {-5, 0, 80, 0, true},
      {55, 55, 80, 0, true},
      {0, 0, 80, 0, false},
      {1, 1, 80, 1, true},
      {2, 2, 80, 2, true},
      {94, 94, 90, 0, true},
      {96, 96, 100, 0, true},
      {105, 100, 110, 0, true},
      {144, 100, 140, 0, true},
      {INT32_MAX, 100, 150, 0, true},
      {INT32_MIN, 0, 80, 0, true},
      {-1, 0, 80, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Settings store;
    // The same number goes under every key, so one row checks all seven options at once.
    for (std::string_view key : kAllKeys)
      store.SetInt(key, c.stored);
    const GameOptions o = GameOptions::Read(store);
    EXPECT_EQ(o.musicVolume, c.volume);
    EXPECT_EQ(o.effectsVolume, c.volume);
    EXPECT_EQ(o.interfaceScale, c.scale);
    EXPECT_EQ(o.shadows, c.shadows);
    EXPECT_EQ(o.vibration, c.flag);
    EXPECT_EQ(o.leftHanded, c.flag);
    EXPECT_EQ(o.screenShake, c.flag);
  }
}

TEST(GameOptions, TheOldShadowsKeyMovesOnceAndAChoiceUnderTheNewOneIsKept) {
  Settings store;
  store.SetInt(Renderer::kLegacyShadowsKey, Renderer::kShadowsOff);
  GameOptions::MoveLegacyKeys(store);
  EXPECT_FALSE(store.HasKey(Renderer::kLegacyShadowsKey));
  EXPECT_EQ(store.GetInt(vocab::kOptionShadows), Renderer::kShadowsOff);
  EXPECT_EQ(GameOptions::Read(store).shadows, Renderer::kShadowsOff);
  // Both present: the option stands, the old key goes all the same.
  store.SetInt(Renderer::kLegacyShadowsKey, Renderer::kShadowsOn);
  // The store now holds Off under the new key and On under the old one; Off must survive, since it
  // is the player's later choice.
  GameOptions::MoveLegacyKeys(store);
  EXPECT_FALSE(store.HasKey(Renderer::kLegacyShadowsKey));
  EXPECT_EQ(store.GetInt(vocab::kOptionShadows), Renderer::kShadowsOff);
  // A nonsense old value becomes automatic.
  Settings other;
  // 44 is no shadows mode, so the move has to check the value and not just copy it.
  other.SetInt(Renderer::kLegacyShadowsKey, 44);
  GameOptions::MoveLegacyKeys(other);
  EXPECT_EQ(other.GetInt(vocab::kOptionShadows), Renderer::kShadowsAuto);
}

TEST(GameOptions, TheRendererReadsTheMovedKey) {
  World w;
  w.app.settings().SetInt(Renderer::kLegacyShadowsKey, Renderer::kShadowsOn);
  GameOptions::Load(w.app);
  EXPECT_TRUE(w.app.system<Renderer>()->shadows());
  // No second Load and no frame follows, so the renderer has to answer from the current setting
  // and not from a copy taken at load.
  w.app.settings().SetInt(vocab::kOptionShadows, Renderer::kShadowsOff);
  EXPECT_FALSE(w.app.system<Renderer>()->shadows());
}

TEST(GameOptions, LoadingGivesTheVolumesToTheAudioAndTheSizeToEveryCanvas) {
  World w;
  w.app.settings().SetInt(vocab::kOptionMusicVolume, 30);
  // Above the range on purpose: 250 is clamped to 100 and reaches the audio as 1.0.
  w.app.settings().SetInt(vocab::kOptionEffectsVolume, 250);
  w.app.settings().SetInt(vocab::kOptionInterfaceScale, 110);
  GameObject& root = w.scene().NewUnbuilt("UI", nullptr);
  auto& canvas = static_cast<Canvas&>(w.scene().AddUnbuilt(root, TypeOf<Canvas>()));
  w.scene().FinishBuilding(root);
  // Taken before Load, so the check below compares the factor with itself times 1.1. The canvas
  // already exists by then, which shows that Load reaches canvases built earlier.
  const float before = canvas.scaleFactor();
  GameOptions::Load(w.app);
  const Audio& audio = *w.app.system<Audio>();
  EXPECT_FLOAT_EQ(audio.musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(audio.effectsVolume, 1.0f);
  EXPECT_FLOAT_EQ(audio.GroupVolume(AudioGroup::Music), 0.3f);
  EXPECT_FLOAT_EQ(w.app.system<UiSystem>()->interfaceScale(), 1.1f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), before * 1.1f);
  // The canvas shows less of itself at a larger size: its rectangle shrinks in canvas units.
  EXPECT_NEAR(canvas.rect().size.x, 1280 / 1.1f, 1e-2f);
}

// A canvas with the movement joystick lower left, the fire button lower right (upright: higher
// up, still at the right) and a picture that is not listed.
constexpr const char* kHudScene = R"({ "objects": [
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Stick", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [140, 140], "sizeDelta": [190, 190] } ] },
      { "name": "Fire", "components": [
          { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
            "anchoredPosition": [-24, 300], "sizeDelta": [200, 90] },
          { "type": "PortraitLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
            "anchoredPosition": [-40, 500], "sizeDelta": [200, 90] } ] },
      { "name": "Badge", "components": [
          { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
            "anchoredPosition": [-50, -50], "sizeDelta": [60, 60] } ] },
      { "name": "Sides", "components": [
          { "type": "LeftHandedLayout",
            "elements": [ "@UI/Stick:RectTransform", "@UI/Fire:RectTransform" ] } ] } ] } ] })";

class LeftHanded : public ::testing::Test {
 protected:
  // Builds a fresh world on the HUD scene. The option is stored before the scene loads, so the
  // layout starts out on the requested side. It returns void because ASSERT_TRUE leaves the
  // enclosing function with a plain return.
  void Load(bool leftHanded) {
    const auto assets = FreshDir("lefthanded");
    WriteFile(assets / "scenes/Hud.json", kHudScene);
    world = std::make_unique<World>(assets);
    RegisterGameTypes(world->app.types());
    world->app.settings().SetInt(vocab::kOptionLeftHanded, leftHanded ? 1 : 0);
    std::string error;
    ASSERT_TRUE(world->app.LoadSceneNow("Hud", &error)) << error;
    world->Frames(1);
  }
  // The path must name an object that has a RectTransform, as neither lookup is checked for null.
  Rect RectOf(const std::string& path) {
    return world->scene().Find(path)->GetComponent<RectTransform>()->rect();
  }
  // The frame after the resize gives the layout its chance to take up the new orientation before a
  // rectangle is read.
  void Turn(int width, int height) {
    world->app.SetScreenSize(width, height);
    world->Frames(1);
  }
  // Null until Load runs, so each test calls Load first.
  std::unique_ptr<World> world;
};

TEST_F(LeftHanded, TheListedElementsTradeSidesAndComeBackWhenTheOptionGoesOff) {
  Load(false);
  // The stick has no pivot of its own and is placed by its centre: 140 less half of 190 gives 45.
  // The button hangs by its lower right corner, so its left edge is 1280 - 24 - 200 = 1056.
  EXPECT_EQ(RectOf("UI/Stick").min, Vec2(45, 45));
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(1280 - 24 - 200, 300));
  EXPECT_EQ(RectOf("UI/Badge").min, Vec2(1280 - 80, 720 - 80));

  // Only the stored setting changes; the layout has to notice it within one frame, without the
  // scene being reloaded.
  world->app.settings().SetInt(vocab::kOptionLeftHanded, 1);
  world->Frames(1);
  // Mirrored across the middle: the stick's left edge 45 from the right, the button's right
  // edge 24 from the left; the picture not listed stays.
  EXPECT_EQ(RectOf("UI/Stick").min, Vec2(1280 - 45 - 190, 45));
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(24, 300));
  EXPECT_EQ(RectOf("UI/Badge").min, Vec2(1280 - 80, 720 - 80));

  world->app.settings().SetInt(vocab::kOptionLeftHanded, 0);
  world->Frames(1);
  // Back at the exact starting numbers, so switching twice leaves no offset behind.
  EXPECT_EQ(RectOf("UI/Stick").min, Vec2(45, 45));
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(1280 - 24 - 200, 300));
}

TEST_F(LeftHanded, UprightPlacesTradeSidesTooWhicheverWayTheScreenTurnsFirst) {
  // Left-handed from the start, then turned upright and back.
  Load(true);
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(24, 300));
  Turn(720, 1280);
  // The upright place sits 40 from the right edge, so mirrored it starts 40 from the left, at its
  // own height of 500.
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(40, 500));
  // The stick has no upright place, so its one place is mirrored across the new width: 720 - 45 -
  // 190 = 485.
  EXPECT_EQ(RectOf("UI/Stick").min, Vec2(720 - 45 - 190, 45));
  Turn(1280, 720);
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(24, 300));

  // Switched while upright: both places change sides, the one shown and the one kept aside.
  Turn(720, 1280);
  world->app.settings().SetInt(vocab::kOptionLeftHanded, 0);
  world->Frames(1);
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(720 - 40 - 200, 500));
  // Turning back brings out the place that was hidden during the switch; had only the visible one
  // been mirrored, the button would still be at 24.
  Turn(1280, 720);
  EXPECT_EQ(RectOf("UI/Fire").min, Vec2(1280 - 24 - 200, 300));
  EXPECT_EQ(RectOf("UI/Stick").min, Vec2(45, 45));
}

}  // namespace
}  // namespace nf::test
