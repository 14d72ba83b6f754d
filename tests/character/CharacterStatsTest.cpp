/*
 * Runs a small JSON scene through the real loader, physics and frame loop, and checks how the
 * survivor's health, death, parking, controls and pickups behave. The fixture writes the assets to
 * disk, loads the scene and keeps pointers into it. Tests then call the stats directly or drop a
 * trigger on the survivor, let time pass, and read the outcome from the stats, the UI images, the
 * game logic and the settings. Time matters throughout: the first day begins at 1.5 s and parks
 * the survivor, so tests it would disturb run 1.6 s first.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "character/CharacterMovement.h"
#include "character/CharacterShooting.h"
#include "character/CharacterStats.h"
#include "character/CircleJoystick.h"
#include "core/GameLogic.h"
#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <limits>

namespace nf::test {
namespace {

// The survivor with its bar, flash overlay, die sound and a model that carries the animation
// controller; the game state with what it needs to run; and pickup templates to walk into.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
      { "type": "GameLogic", "mapGrid": "@Grid", "dayLight": "@Sun:Light", "nightLight": "@Lamp",
        "fogOfWar": "@Fog:MeshRenderer", "gamePanel": "@UI/Night", "buildingListPanel": "@UI/Day",
        "moneyText": "@UI/Money:Text", "fuelText": "@UI/Fuel:Text", "nightText": "@UI/Label:Text",
        "popUpText": "@UI/Label", "gameOverPanel": "@UI/GameOver",
        "currentNights": "@UI/Label:Text", "bestNights": "@UI/Label:Text" } ] },
  { "name": "Survivor", "tag": "Character", "transform": { "position": [3, 0, -2] }, "components": [
      { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
      { "type": "CapsuleCollider" },
      { "type": "CharacterStats", "startingHealth": 100, "HealthBar": "@UI/Bar:Image",
        "damageImage": "@UI/Flash:Image", "dieSound": "@Survivor:AudioSource" },
      { "type": "CharacterMovement", "character": "@Survivor" },
      { "type": "CharacterShooting", "bulletTemplate": "@Pickups/Crate", "grenadeTemplate": "@Pickups/Crate",
        "shotPos": "@Survivor", "ammoList": [ { "name": "pistol" }, { "name": "rifle", "currentAmmoAmount": 9 } ],
        "grenadeList": [ { "name": "frag" } ], "shotgunPattern": [0, 0, 0],
        "ammoPanel": "@UI/Ammo", "grenadePanel": "@UI/Grenades" },
      { "type": "AudioSource", "clip": "Sounds/Fall" } ],
    "children": [ { "name": "Model", "components": [ { "type": "Animator", "controller": "Animations/Walker" } ] } ] },
  { "name": "Grid" },
  { "name": "Lamp" },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "Fog", "components": [ { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Fog" } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Night", "components": [ { "type": "RectTransform" } ] },
      { "name": "Day", "components": [ { "type": "RectTransform" } ] },
      { "name": "GameOver", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "Money", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Fuel", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Image", "imageType": "Filled" } ] },
      { "name": "Flash", "components": [ { "type": "RectTransform" }, { "type": "Image", "color": [0, 0, 0, 0] } ] },
      { "name": "Joystick", "tag": "Joystick", "components": [ { "type": "RectTransform" }, { "type": "Image" },
          { "type": "FixedJoystick", "handle": "@UI/Joystick/Handle:RectTransform" } ],
        "children": [ { "name": "Handle", "components": [ { "type": "RectTransform" } ] } ] },
      { "name": "Aim", "tag": "RotateJoystick", "components": [ { "type": "RectTransform" }, { "type": "Image" },
          { "type": "CircleJoystick", "background": "@UI/Aim:RectTransform", "handle": "@UI/Aim/Knob:RectTransform" } ],
        "children": [ { "name": "Knob", "components": [ { "type": "RectTransform" } ] } ] },
      { "name": "Shoot", "tag": "ShootButton", "components": [ { "type": "RectTransform" } ] },
      { "name": "Throw", "tag": "GrenadeButton", "components": [ { "type": "RectTransform" }, { "type": "Image" } ],
        "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
      { "name": "Ammo", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Pistol", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Selected", "components": [ { "type": "RectTransform" } ] } ] },
          { "name": "Rifle", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Selected", "active": false, "components": [ { "type": "RectTransform" } ] } ] } ] },
      { "name": "Grenades", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Frag", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Selected", "components": [ { "type": "RectTransform" } ] } ] } ] } ] },
  { "name": "Pickups", "active": false, "children": [
      { "name": "HealthBox", "tag": "HealthBox", "components": [ { "type": "SphereCollider", "isTrigger": true } ] },
      { "name": "Money", "tag": "Money", "components": [ { "type": "SphereCollider", "isTrigger": true } ] },
      { "name": "FuelCanister", "tag": "FuelCanister", "components": [ { "type": "SphereCollider", "isTrigger": true } ] },
      { "name": "Crate", "tag": "Crate", "components": [ { "type": "SphereCollider", "isTrigger": true } ] } ] } ] })";

class CharacterStatsTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // Borrowed from the scene that world owns, so these four are usable only while world lives. They
  // stay null until SetUp has loaded the scene.
  GameLogic* logic = nullptr;
  CharacterStats* stats = nullptr;
  Transform* survivor = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    WriteFile(assets / "Resources/Materials/Fog.json",
              R"({ "shader": "Fog", "floats": { "_FogRadius": 50 } })");
    WriteFile(assets / "Resources/Animations/Stand.json",
              R"({ "length": 1, "loop": true, "tracks": [] })");
    // Both parameters start at 0, the value StandsStill looks for. The only state has no
    // transitions and its clip no tracks, so setting the parameters changes nothing but their own
    // values.
    WriteFile(
        assets / "Resources/Animations/Walker.controller.json",
        R"({ "parameters": { "JoystickHorizontal": 0, "JoystickVertical": 0 }, "entry": "Stand",
                   "states": [ { "name": "Stand", "clip": "Animations/Stand" } ] })");
    WriteFile(assets / "Resources/Sounds/Fall.json",
              R"({ "length": 2, "peak": 0.5, "layers": [
                   { "wave": "sine", "frequency": 220, "attack": 0.01, "decay": 1.5, "gain": 1 } ] })");
    WriteFile(assets / "scenes/Outpost.json", kScene);
    world = GameWorld(assets);
    // A fatal failure here leaves SetUp before the lookups below can dereference an object that
    // was not found, and GoogleTest then skips the test body.
    ASSERT_TRUE(LoadScene(*world, "Outpost"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    stats = world->scene().Find("Survivor")->GetComponent<CharacterStats>();
    survivor = &stats->transform();
    // The animator sits on the child Model, not on the survivor itself, hence the longer path.
    anim = world->scene().Find("Survivor/Model")->GetComponent<Animator>();
  }
  void Run(double seconds) { world->Seconds(seconds); }
  // The raw fill, which may exceed 1: a health of 120 reads as 1.2.
  float Bar() { return world->scene().Find("UI/Bar")->GetComponent<Image>()->fillAmount; }
  Color Flash() { return world->scene().Find("UI/Flash")->GetComponent<Image>()->color; }
  // Writes the animator parameters directly and touches no joystick. Tests use it to leave nonzero
  // values behind, so that a later zero proves the stats cleared them.
  void Walk(float h, float v) {
    anim->SetFloat("JoystickHorizontal", h);
    anim->SetFloat("JoystickVertical", v);
  }
  // Exact comparison is right here because the parameters are expected to be set to 0 at once, not
  // eased toward it.
  bool StandsStill() {
    return anim->GetFloat("JoystickHorizontal") == 0 && anim->GetFloat("JoystickVertical") == 0;
  }
  // A pickup dropped where the survivor stands, and the physics step that brings them together.
  GameObject& Drop(const char* kind) {
    GameObject& pickup = world->scene().Instantiate(
        *world->scene().Find(std::string("Pickups/") + kind), survivor->position(), IdentityQuat());
    // Without this step the two colliders would overlap in position but no trigger contact would
    // have been reported yet.
    world->Frames(1);
    return pickup;
  }
  // The templates under the inactive Pickups object carry the same tags. The expected counts of 0
  // and 1 rely on the tag search passing over inactive objects.
  size_t Count(const char* tag) { return world->scene().FindGameObjectsWithTag(tag).size(); }
};

// The divisor is a fixed 100, not startingHealth: 150 - 30 = 120 gives 1.2, and 40 - 10 = 30 gives
// 0.3. Dividing by the starting health would show 0.8 and 0.75 instead.
TEST_F(CharacterStatsTest, TheBarShowsTheHealthOverAHundredWhateverTheStartingHealth) {
  EXPECT_FLOAT_EQ(stats->currentHealth, 100);
  // The start position is taken from the scene's transform. StopCharacter later brings the
  // survivor back to this point.
  EXPECT_EQ(stats->characterStartPos, Vec3(3, 0, -2));
  struct Case {
    float startingHealth, damage, bar;
  } cases[] = {{100, 0, 1}, {100, 35, 0.65f}, {150, 30, 1.2f}, {150, 60, 0.9f}, {40, 10, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startingHealth << " - " << c.damage);
    stats->startingHealth = c.startingHealth;
    // Copies the changed startingHealth into currentHealth and redraws the bar, so each case
    // starts afresh although all share one survivor.
    stats->ResetHealth();
    EXPECT_FLOAT_EQ(Bar(), c.startingHealth / 100);
    stats->TakeDamage(c.damage, false);
    EXPECT_FLOAT_EQ(stats->currentHealth, c.startingHealth - c.damage);
    EXPECT_FLOAT_EQ(Bar(), c.bar);
  }
}

TEST_F(CharacterStatsTest, AHitFlashesTheOverlayOnTheNextFrameAndTheFlashFades) {
  world->Frames(1);
  stats->TakeDamage(10, false);
  // TakeDamage only raises the flag. The next frame paints the overlay and lowers the flag again,
  // which is why the colour is read after a frame and not here.
  EXPECT_TRUE(stats->damaged);
  world->Frames(1);
  EXPECT_EQ(Flash(), (Color{1, 0, 0, 0.1f}));
  EXPECT_FALSE(stats->damaged);
  world->Frames(1);  // a tenth of the way (5 per second over 0.02 s) toward transparent black
  // Each channel keeps nine tenths of its value per frame, so red goes from 1 to 0.9 and alpha
  // from 0.1 to 0.09.
  EXPECT_NEAR(Flash().r, 0.9f, 1e-6f);
  EXPECT_NEAR(Flash().a, 0.09f, 1e-6f);
  // At 0.02 s a frame this is 100 more steps. 0.9 to the power 101 is about 2.4e-5, so red ends
  // near 2.4e-5 and alpha near 2.4e-6. The fade approaches zero without landing on it, hence
  // bounds instead of equality.
  Run(2);
  EXPECT_LT(Flash().a, 1e-5f);
  EXPECT_LT(Flash().r, 1e-4f);
}

TEST_F(CharacterStatsTest, AHitToExactlyZeroKillsOnceAndTheBodyIsParkedAtTheOriginLater) {
  Run(1.6);  // the first day's clearing is behind us
  // Neither the start (3, 0, -2) nor the origin, so staying put, returning to the start and being
  // parked at the origin can be told apart.
  survivor->SetPosition({5, 0, 5});
  Walk(0.7f, -0.4f);
  // Leaves 40, so the next hit lands exactly on zero and covers the boundary at which death
  // begins.
  stats->TakeDamage(60, false);
  stats->TakeDamage(40, true);  // a killing bite: its bleeding finds the survivor dead
  EXPECT_TRUE(stats->isDead);
  EXPECT_FLOAT_EQ(stats->currentHealth, 0);
  EXPECT_FLOAT_EQ(Bar(), 0);
  EXPECT_TRUE(logic->gameOver);
  EXPECT_TRUE(world->scene().Find("Survivor")->GetComponent<AudioSource>()->isPlaying());

  Run(0.5);
  // A hit on the dead must neither push health below zero nor start the game-over sequence again.
  stats->TakeDamage(25, false);
  EXPECT_FLOAT_EQ(stats->currentHealth, 0);
  EXPECT_FLOAT_EQ(Bar(), 0);
  Run(0.9);  // 1.4 s after death
  EXPECT_EQ(survivor->position(), Vec3(5, 0, 5));
  EXPECT_FALSE(StandsStill());
  // Now 1.6 s after death. Together with the check at 1.4 s this brackets the delayed parking,
  // which also stills the animation and puts the game into Waiting.
  Run(0.2);
  EXPECT_EQ(survivor->position(), Vec3(0, 0, 0));
  EXPECT_TRUE(StandsStill());
  EXPECT_EQ(logic->statusMode, StatusMode::Waiting);

  // Money dropped after the game-over clearing stays: the later hit ended no second run.
  world->scene().CreateGameObject("Coin").SetTag("Money");
  // Ends 2.6 s after death. Had the hit at 0.5 s started its own delayed clearing, that would have
  // come at about 2 s and taken the coin. The coin has no collider, so the survivor cannot collect
  // it either.
  Run(1);
  EXPECT_EQ(Count("Money"), 1u);
  EXPECT_EQ(logic->money, 0);
  EXPECT_FLOAT_EQ(stats->currentHealth, 0);
}

TEST_F(CharacterStatsTest, ABiteCostsItsDamageAndThreeAtOnceThenThreeASecondForSixSeconds) {
  stats->TakeDamage(10, true);
  // The first bleeding tick lands within the call itself: 100 - 10 - 3 = 87.
  EXPECT_FLOAT_EQ(stats->currentHealth, 87);
  // The ticks come at 0, 1, ..., 6 s and go on by day (the first day begins at 1.5 s).
  for (int second = 0; second < 10; ++second) {
    SCOPED_TRACE(second);
    // The first half second puts every sample midway between two ticks, so frame rounding cannot
    // move a tick across a check.
    Run(second == 0 ? 0.5 : 1.0);
    // Second 0 gives 90 - 3 = 87 and second 6 gives 90 - 21 = 69. From then on the minimum holds
    // at 7 ticks, so health must stay at 69.
    EXPECT_FLOAT_EQ(stats->currentHealth, 90 - 3 * std::min(7, second + 1));
  }
  // Confirms that the day really had begun during the loop, and so that it neither stopped the
  // bleeding nor restored health.
  EXPECT_EQ(logic->statusMode, StatusMode::Build);
}

TEST_F(CharacterStatsTest, TwoBitesBleedSideBySide) {
  stats->TakeDamage(5, true);  // ticks at 0, 1, ..., 6 s
  Run(0.5);
  stats->TakeDamage(5, true);  // ticks at 0.5, 1.5, ..., 6.5 s
  // Two hits of 5 and one immediate tick from each: 100 - 10 - 6 = 84. The second bite adds its
  // own bleeding and does not restart the first.
  EXPECT_FLOAT_EQ(stats->currentHealth, 84);
  Run(2.7);  // 3.2 s: four ticks of the first, three of the second
  EXPECT_FLOAT_EQ(stats->currentHealth, 100 - 10 - 3 * 7);
  // At 8.2 s both have run out, the later one at 6.5 s. Seven ticks each make 14, leaving 100 - 10
  // - 42 = 48.
  Run(5);
  EXPECT_FLOAT_EQ(stats->currentHealth, 100 - 10 - 3 * 14);
}

TEST_F(CharacterStatsTest, DamageThatIsNoFiniteNumberIsIgnored) {
  world->Frames(1);
  // Subtracting NaN would leave a health that no comparison with zero can call dead, and minus
  // infinity would make it infinite. Bleeding is requested too, to show that the whole hit is
  // dropped.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    stats->TakeDamage(bad, true);
    EXPECT_FLOAT_EQ(stats->currentHealth, 100);
    EXPECT_FLOAT_EQ(Bar(), 1);
    // Read before another frame runs, because a frame would lower the flag and hide a hit that had
    // been accepted.
    EXPECT_FALSE(stats->damaged);
    EXPECT_FALSE(stats->isDead);
  }
  Run(2);  // and no bleeding began
  EXPECT_FLOAT_EQ(stats->currentHealth, 100);
}

TEST_F(CharacterStatsTest, TheNightBringsTheDeadBackAndTheDayParksTheLivingAtTheStart) {
  Run(1.6);
  stats->TakeDamage(100, false);
  // Long enough for the delayed parking after death to finish, so the reset is tried on a survivor
  // whose death has run its full course.
  Run(2);
  stats->ResetCharacter();
  EXPECT_FALSE(stats->isDead);
  EXPECT_FLOAT_EQ(stats->currentHealth, 100);
  EXPECT_FLOAT_EQ(Bar(), 1);
  stats->TakeDamage(30, false);  // hits count again
  EXPECT_FLOAT_EQ(stats->currentHealth, 70);

  // Stopped mid-stride, it stays where it was parked.
  auto* body = survivor->gameObject().GetComponent<Rigidbody>();
  // The scene makes the body kinematic. Only a dynamic one is carried along by its velocity, so
  // without this the checks for drift would prove nothing.
  body->isKinematic = false;
  survivor->SetPosition({-6, 0, 8});
  world->Frames(1);
  body->SetVelocity({3.2f, 0, 0});
  Walk(1, 0.5f);
  stats->StopCharacter();
  EXPECT_EQ(survivor->position(), Vec3(3, 0, -2));
  EXPECT_TRUE(StandsStill());
  // A velocity left at 3.2 would carry the body about 3.2 units in this second, far beyond the
  // tolerance of a thousandth.
  Run(1);
  EXPECT_LT(glm::length(survivor->position() - Vec3(3, 0, -2)), 1e-3f);
  EXPECT_FLOAT_EQ(stats->currentHealth, 70);  // health is for the night's reset
  EXPECT_FALSE(stats->isDead);
  // Killed mid-stride, it falls where it was hit.
  stats->ResetCharacter();
  world->Frames(1);
  body->SetVelocity({3.2f, 0, 0});
  stats->TakeDamage(100, false);
  // Kept shorter than the delay of roughly 1.5 s after which the dead are moved to the origin, so
  // the position still shows where the survivor was hit.
  Run(1);
  EXPECT_LT(glm::length(survivor->position() - Vec3(3, 0, -2)), 1e-3f);
}

TEST_F(CharacterStatsTest, TheDayAndDeathSwitchTheControlsOffAndTheNightOnAgain) {
  auto* movement = survivor->gameObject().GetComponent<CharacterMovement>();
  auto* shooting = survivor->gameObject().GetComponent<CharacterShooting>();
  auto* walk = world->scene().Find("UI/Joystick")->GetComponent<FixedJoystick>();
  auto* aim = world->scene().Find("UI/Aim")->GetComponent<CircleJoystick>();
  Run(1.6);  // the first day has parked the survivor
  EXPECT_FALSE(movement->enabled());
  EXPECT_FALSE(shooting->enabled());
  stats->ResetCharacter();
  EXPECT_TRUE(movement->enabled());
  EXPECT_TRUE(shooting->enabled());

  // Puts the stick, the aim and the chosen weapon all away from their defaults, so that the checks
  // after death show each of them being reset.
  walk->Hold({1, 0});
  aim->isPressed = true;
  shooting->ChangeAmmo(1);
  world->Frames(1);
  // Makes sure the stick was really held, otherwise the zero direction expected after death would
  // hold from the start.
  ASSERT_EQ(walk->Direction(), Vec2(1, 0));
  stats->TakeDamage(100, false);
  EXPECT_FALSE(movement->enabled());
  EXPECT_FALSE(shooting->enabled());
  EXPECT_EQ(walk->Direction(), Vec2(0, 0));  // let go, as a lifted finger would
  EXPECT_FALSE(aim->isPressed);
  EXPECT_EQ(shooting->pickedAmmo, 0);

  stats->ResetCharacter();
  EXPECT_TRUE(movement->enabled());
  EXPECT_TRUE(shooting->enabled());
  // The living lose their controls too: parking by day switches off the same two components as
  // death does.
  stats->StopCharacter();
  EXPECT_FALSE(movement->enabled());
  EXPECT_FALSE(shooting->enabled());
}

TEST_F(CharacterStatsTest, AHealthBoxRestoresFullHealthAndVanishesAlsoAtFullHealth) {
  Run(1.6);
  // The first pass heals from 55. The second starts at 100 with nothing to heal, and the box must
  // still be used up.
  for (float damage : {45.0f, 0.0f}) {
    SCOPED_TRACE(damage);
    stats->TakeDamage(damage, false);
    Drop("HealthBox");
    EXPECT_FLOAT_EQ(stats->currentHealth, 100);
    EXPECT_FLOAT_EQ(Bar(), 1);
    EXPECT_EQ(Count("HealthBox"), 0u);
  }
}

TEST_F(CharacterStatsTest, MoneyPaysFiveToFortyNineAndFuelCountsOne) {
  Run(1.6);
  // Both start outside the payable range on the wrong side, so the first payment replaces them.
  int lowest = 1000, highest = 0;
  // With 45 possible amounts, equally likely, a given one is missed in 400 draws with a chance of
  // (44/45)^400, about 1 in 8000. Far fewer draws would make the exact checks on 5 and 49 fail now
  // and then.
  for (int i = 0; i < 400; ++i) {
    const int before = logic->money;
    Drop("Money");
    const int paid = logic->money - before;
    ASSERT_GE(paid, 5);
    ASSERT_LE(paid, 49);
    lowest = std::min(lowest, paid);
    highest = std::max(highest, paid);
  }
  EXPECT_EQ(lowest, 5);
  EXPECT_EQ(highest, 49);
  EXPECT_EQ(Count("Money"), 0u);
  // The running total is mirrored in the settings, so both must agree after the last payment.
  EXPECT_EQ(world->app.settings().GetInt("Money"), logic->money);

  // Starting from 2 shows that the pickup adds to the stored count: writing a plain 1 would fail
  // the next check.
  world->app.settings().SetInt("FuelCanister", 2);
  Drop("FuelCanister");
  EXPECT_EQ(world->app.settings().GetInt("FuelCanister"), 3);
  EXPECT_EQ(Count("FuelCanister"), 0u);
}

TEST_F(CharacterStatsTest, PickupsAreCollectedByTheDeadAndOtherVolumesAreLeftAlone) {
  Run(1.6);
  stats->TakeDamage(100, false);
  Drop("FuelCanister");
  // No count was stored before, so the missing entry is taken as 0 and becomes 1.
  EXPECT_EQ(world->app.settings().GetInt("FuelCanister"), 1);
  Drop("HealthBox");
  EXPECT_FLOAT_EQ(stats->currentHealth, 100);
  EXPECT_TRUE(stats->isDead);  // health is back, life is not
  const int money = logic->money;
  // Has the same kind of trigger as the other pickups and differs only in its tag, so it is the
  // tag that decides what is collected.
  Drop("Crate");
  EXPECT_EQ(Count("Crate"), 1u);
  EXPECT_EQ(logic->money, money);
}

}  // namespace
}  // namespace nf::test
