/*
 * Drives the survivor's gun and grenades through a small scene and checks what they spawn, count,
 * show on the labels and buttons, and write to the log. The fixture builds a fresh world before
 * each test; a test then sets amounts and rates directly on the loaded component, presses or taps
 * through its methods, runs frames and finds the spawned objects by tag. Shots and throws share
 * one ready time, nextFireGun, so many tests count frames of 0.02 s against the rates in the
 * scene. Holding fire takes effect in the next frame, while a throw with the gun ready spawns its
 * grenade inside the call.
 */
#include "../core/GameFixture.h"
#include "../platform/CountingAudio.h"
#include "../platform/TestSupport.h"

#include "character/AmmoBoxSpawner.h"
#include "character/BulletStats.h"
#include "character/CharacterShooting.h"
#include "character/CircleJoystick.h"
#include "character/GrenadeStats.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <cmath>

namespace nf::test {
namespace {

// The survivor with its gun: a default kind, an explosive kind with one shot left and a shotgun
// kind with none; a frag grenade kind with one left and a fire grenade kind with none. The two
// panels with a marker on each button (the fire grenade's bound to its selection), the labels,
// the aiming joystick, the grenade button with its icon, the shoot button, the box spawner, and
// templates.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [ { "type": "AmmoBoxSpawner" } ] },
  { "name": "Survivor", "tag": "Character", "components": [
      { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
      { "type": "CapsuleCollider" },
      { "type": "AudioSource", "clip": "Sounds/Shot" },
      { "type": "CharacterShooting", "bulletTemplate": "@Templates/Bullet",
        "grenadeTemplate": "@Templates/Grenade", "shotPos": "@Survivor/Muzzle",
        "gunSound": "@Survivor:AudioSource", "shotgunPattern": [-0.2, 0, 0.3, 5],
        "ammoPanel": "@UI/AmmoPanel", "grenadePanel": "@UI/GrenadePanel",
        "ammoList": [
          { "name": "Rounds", "pickAmmoAmount": 50, "fireRate": 0.1, "fireForce": 500,
            "damage": 10, "ammoType": "Normal", "color": [1, 1, 1, 1], "typeOfFire": "Normal",
            "currentAmmoAmount": 0, "ammoAmountText": "@UI/Ammo0:Text" },
          { "name": "Explosive", "pickAmmoAmount": 5, "fireRate": 0.5, "fireForce": 300,
            "damage": 20, "ammoType": "Explosion", "color": [1, 0, 0, 1], "typeOfFire": "Normal",
            "currentAmmoAmount": 1, "ammoAmountText": "@UI/Ammo1:Text" },
          { "name": "Shells", "pickAmmoAmount": 10, "fireRate": 0.8, "fireForce": 400,
            "damage": 8, "ammoType": "Normal", "color": [1, 1, 0, 1], "typeOfFire": "Shotgun",
            "currentAmmoAmount": 0, "ammoAmountText": "@UI/Ammo2:Text" } ],
        "grenadeList": [
          { "name": "Frag", "pickGrenadeAmount": 2, "fireRate": 2, "fireForce": 200,
            "grenadeType": "Explosion", "color": [0, 1, 0, 1], "currentGrenadeAmount": 1,
            "grenadeAmountText": "@UI/Grenade0:Text" },
          { "name": "Flame", "pickGrenadeAmount": 3, "fireRate": 1, "fireForce": 150,
            "grenadeType": "Incendiary", "color": [1, 0.5, 0, 1], "currentGrenadeAmount": 0,
            "grenadeAmountText": "@UI/Grenade1:Text" } ] } ],
    "children": [ { "name": "Muzzle", "transform": { "position": [0, 1, 1] } } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Aim", "tag": "RotateJoystick", "components": [ { "type": "RectTransform" },
          { "type": "CircleJoystick", "background": "@UI/Aim/Base:RectTransform",
            "handle": "@UI/Aim/Base/Knob:RectTransform" } ],
        "children": [ { "name": "Base", "components": [ { "type": "RectTransform" }, { "type": "Image" } ],
            "children": [ { "name": "Knob", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] } ] },
      { "name": "GrenadeButton", "tag": "GrenadeButton", "components": [ { "type": "RectTransform" },
          { "type": "Image" } ],
        "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
                      { "name": "Empty", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
      { "name": "ShootButton", "tag": "ShootButton", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
      { "name": "AmmoPanel", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Pistol", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Marker", "active": false, "components": [ { "type": "RectTransform" } ] } ] },
          { "name": "Explosive", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Marker", "active": false, "components": [ { "type": "RectTransform" } ] } ] },
          { "name": "Shells", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Marker", "active": false, "components": [ { "type": "RectTransform" } ] } ] } ] },
      { "name": "GrenadePanel", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Frag", "components": [ { "type": "RectTransform" } ], "children": [
              { "name": "Marker", "components": [ { "type": "RectTransform" } ] } ] },
          { "name": "Flame", "components": [ { "type": "RectTransform" },
              { "type": "Button", "onClick": [ { "target": "@Survivor", "component": "CharacterShooting",
                                                 "method": "ChangeGrenade", "arg": 1 } ] } ], "children": [
              { "name": "Marker", "active": false, "components": [ { "type": "RectTransform" } ] } ] } ] },
      { "name": "Ammo0", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "inf" } ] },
      { "name": "Ammo1", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "1" } ] },
      { "name": "Ammo2", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "0" } ] },
      { "name": "Grenade0", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "1" } ] },
      { "name": "Grenade1", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "0" } ] } ] },
  { "name": "Templates", "active": false, "children": [
      { "name": "Bullet", "tag": "Bullet", "components": [
          { "type": "Rigidbody", "useGravity": false },
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.1 },
          { "type": "BulletStats", "lifeTime": 3, "enemyLayerMask": [8] } ],
        "children": [ { "name": "Model", "components": [ { "type": "MeshRenderer", "mesh": "Sphere" } ] } ] },
      { "name": "Grenade", "tag": "Grenade", "components": [
          { "type": "Rigidbody", "useGravity": false },
          { "type": "SphereCollider", "radius": 0.1 },
          { "type": "MeshRenderer", "mesh": "Sphere" },
          { "type": "GrenadeStats", "lifeTime": 10, "enemyLayerMask": [8] } ] },
      { "name": "Zombie", "tag": "Enemy", "layer": 8, "components": [
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.5 },
          { "type": "EnemyStats", "health": 100 } ] } ] } ] })";

// The tint expected on both the grenade button and its icon while the kind in hand has none left.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// Holds one loaded world and shortcuts into it. A test may call Load again for a fresh start: that
// replaces the world, so object pointers, amounts, ready times and sound counts from before the
// call must not be carried over it.
class CharacterShootingTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // These three are borrowed: the scene owns the two components and the audio system owns the
  // device. Load points them at the new world each time.
  CharacterShooting* gun = nullptr;
  AmmoBoxSpawner* spawner = nullptr;
  CountingDevice* sounds = nullptr;

  void SetUp() override { Load(); }
  // Takes the value to store under the "Control" setting; a negative one leaves the key absent,
  // which is how SetUp loads.
  void Load(int control = -1) {
    // The scene's AudioSource names its clip "Sounds/Shot", so this file has to exist under
    // Resources before the scene is loaded.
    WriteFile(
        assets / "Resources/Sounds/Shot.json",
        R"({ "length": 0.1, "peak": 0.5, "layers": [ { "wave": "noise", "decay": 0.05, "gain": 1 } ] })");
    WriteFile(assets / "scenes/Range.json", kScene);
    world = GameWorld(assets);
    // Stored before the scene loads, because the component chooses between joystick and shoot
    // button at start-up.
    if (control >= 0) world->app.settings().SetInt("Control", control);
    auto device = std::make_unique<CountingDevice>();
    // The raw pointer is taken before the move below, which hands the device to the audio system
    // and leaves the local pointer empty.
    sounds = device.get();
    world->app.system<Audio>()->SetDevice(std::move(device));
    // The ASSERT macros return from the function they stand in, so Load has to return void and
    // hands its results over through the fields.
    ASSERT_TRUE(LoadScene(*world, "Range"));
    gun = world->scene().Find("Survivor")->GetComponent<CharacterShooting>();
    spawner = world->scene().Find("Core")->GetComponent<AmmoBoxSpawner>();
  }
  void Run(double seconds) { world->Seconds(seconds); }
  // The clock that nextFireGun is measured on, so the two can be compared directly.
  float Now() { return world->app.time().time(); }
  // The template carries the same tag but sits under the inactive Templates object, so it is not
  // counted: an empty result really means that nothing was fired. Grenades() relies on the same
  // arrangement.
  std::vector<GameObject*> Bullets() { return world->scene().FindGameObjectsWithTag("Bullet"); }
  std::vector<GameObject*> Grenades() { return world->scene().FindGameObjectsWithTag("Grenade"); }
  GameObject* Object(const std::string& path) { return world->scene().Find(path); }
  std::string Label(const std::string& name) {
    return Object("UI/" + name)->GetComponent<Text>()->text;
  }
  // Reads the marker's own switch, which is what a selection flips, whatever the state of the
  // panels above it.
  bool Marker(const std::string& button) { return Object(button + "/Marker")->activeSelf(); }
  bool AmmoMarker(const char* button) { return Marker(std::string("UI/AmmoPanel/") + button); }
  bool GrenadeMarker(const char* button) {
    return Marker(std::string("UI/GrenadePanel/") + button);
  }
  Color ButtonColour() { return Object("UI/GrenadeButton")->GetComponent<Image>()->color; }
  Color IconColour() { return Object("UI/GrenadeButton/Icon")->GetComponent<Image>()->color; }
  /// Whether the grenade button shows its struck-through mark.
  bool EmptyMark() { return Object("UI/GrenadeButton/Empty")->activeSelf(); }
  // Searches the children too, since a bullet's renderer sits on its Model child and not on the
  // tagged object itself.
  Color Tint(GameObject& o) { return o.GetComponentInChildren<MeshRenderer>()->material().color; }
  Transform& Muzzle() { return Object("Survivor/Muzzle")->transform(); }
  // A box named and tagged so, dropped where the survivor stands, and the frame that brings
  // them together.
  Ref<GameObject> Drop(const std::string& name, const char* tag) {
    // The box gets no position and the scene gives the survivor none, so both are at the origin
    // and overlap in the next frame. A test that moves the survivor away would have to move the
    // box as well.
    GameObject& box = world->scene().CreateGameObject(name);
    box.SetTag(tag);
    box.AddComponent<BoxCollider>().isTrigger = true;
    // Held as a Ref because the frame below may destroy the box; the caller then gets an empty
    // reference instead of a dangling pointer.
    const Ref<GameObject> dropped = &box;
    world->Frames(1);
    return dropped;
  }
  // Copies the text of the error lines so far, oldest first, so a test can compare counts before
  // and after a step.
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }
};

// An absent key counts as 0, the joystick. Every other value tried, 7 as well as 1, shows the
// shoot button, and exactly one of the two controls is active in each case.
TEST_F(CharacterShootingTest, StartUpFindsItsPartnersAndShowsTheControlOfTheStoredScheme) {
  struct Case {
    int control;  // -1: the key is absent
    bool joystick;
  } cases[] = {{-1, true}, {0, true}, {1, false}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Load(c.control);
    EXPECT_EQ(gun->ammoBoxSpawner, spawner);
    EXPECT_EQ(gun->circleJoystick, Object("UI/Aim")->GetComponent<CircleJoystick>());
    EXPECT_EQ(gun->grenadeButton, Object("UI/GrenadeButton"));
    EXPECT_EQ(gun->shootButton, Object("UI/ShootButton"));
    EXPECT_EQ(Object("UI/Aim")->activeSelf(), c.joystick);
    EXPECT_EQ(Object("UI/ShootButton")->activeSelf(), !c.joystick);
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(CharacterShootingTest, AShotLeavesTheMuzzleAlongItsForwardAxisAndHitsAZombieInFront) {
  // The zombie stands 4 units ahead of the muzzle, which is at (0, 1, 1). It is on layer 8, the
  // layer in the bullet template's enemyLayerMask.
  EnemyStats& zombie = *world->scene()
                            .Instantiate(*Object("Templates/Zombie"), {0, 1, 5}, IdentityQuat())
                            .GetComponent<EnemyStats>();
  world->Frames(1);
  world->Frames(1);
  // Sets the joystick's flag directly instead of sending pointer input; a held joystick fires just
  // as IsShooting(true) does. One frame of it gives one bullet.
  gun->circleJoystick->isPressed = true;  // held on the aiming joystick
  world->Frames(1);
  gun->circleJoystick->isPressed = false;
  const auto bullets = Bullets();
  ASSERT_EQ(bullets.size(), 1u);
  GameObject& bullet = *bullets[0];
  EXPECT_EQ(bullet.transform().position(), Muzzle().position());
  EXPECT_EQ(bullet.transform().rotation(), Muzzle().rotation());
  EXPECT_FLOAT_EQ(bullet.GetComponent<BulletStats>()->hitDamage, 10);
  EXPECT_EQ(bullet.GetComponent<BulletStats>()->ammoType, AmmoTypes::Normal);
  EXPECT_EQ(Tint(bullet), Color::White());
  EXPECT_EQ(sounds->plays, 1);
  // The bullet is destroyed when it hits, so this reference, unlike the plain one above, can still
  // be asked about it afterwards.
  const Ref<GameObject> flying = &bullet;
  world->Frames(1);  // the force acts for one step: 500 on a mass of 1 for 0.02 s
  EXPECT_NEAR(glm::distance(bullet.GetComponent<Rigidbody>()->velocity(), Vec3(0, 0, 10)), 0,
              1e-4f);
  // At 10 units a second the bullet needs about 0.34 s to cover the 3.4 units left between the two
  // spheres (4 less the radii 0.5 and 0.1). Half a second is enough for the hit, and far below the
  // bullet's 3 s lifetime, so its disappearance is due to the hit.
  Run(0.5);
  EXPECT_FALSE(flying);
  EXPECT_FLOAT_EQ(zombie.currentHealth, 90);
}

// Pins the comparison as strict. The shot at time t sets the ready time to t + 8/64; after eight
// more frames the clock equals it and nothing fires, and the ninth frame fires. The exact float
// comparisons below hold only because these fractions have no rounding error.
TEST_F(CharacterShootingTest, AFrameAtExactlyTheReadyTimeDoesNotFireTheNextOneDoes) {
  // Frames of 1/64 s and a rate of 8 of them keep every time exact in binary.
  gun->ammoList[0].fireRate = 0.125f;
  gun->IsShooting(true);
  world->app.RunFrame(1.0 / 64);
  ASSERT_EQ(Bullets().size(), 1u);
  const float shot = Now();
  EXPECT_EQ(gun->nextFireGun, shot + 0.125f);
  for (int frame = 1; frame <= 8; ++frame) {
    world->app.RunFrame(1.0 / 64);
    ASSERT_EQ(Bullets().size(), 1u) << "frame " << frame;
  }
  EXPECT_EQ(Now(), shot + 0.125f);
  world->app.RunFrame(1.0 / 64);
  EXPECT_EQ(Bullets().size(), 2u);
  EXPECT_EQ(sounds->plays, 2);
}

// Both directions of the shared ready time. The frag's 2 s are 100 frames: after 99 the held gun
// is still silent, after 101 it has fired once. In the second half the roles change, with the
// gun's rate raised to 1 s, or 50 frames.
TEST_F(CharacterShootingTest, AThrowBlocksTheGunAndAShotBlocksThrowing) {
  world->Frames(1);
  gun->ThrowGrenade();
  ASSERT_EQ(Grenades().size(), 1u);
  gun->IsShooting(true);
  world->Frames(99);
  EXPECT_TRUE(Bullets().empty());  // the frag's rate is 2 s
  world->Frames(2);
  EXPECT_EQ(Bullets().size(), 1u);

  Load();
  gun->ammoList[0].fireRate = 1;
  gun->grenadeList[0].currentGrenadeAmount = 5;
  gun->IsShooting(true);
  world->Frames(1);
  gun->IsShooting(false);
  ASSERT_EQ(Bullets().size(), 1u);
  // 48 frames end at 0.96 s after the shot, inside its 1 s. The taps may leave a throw waiting,
  // but they must neither spawn a grenade nor use one up.
  for (int frame = 0; frame < 48; ++frame) {
    world->Frames(1);
    gun->ThrowGrenade();
  }
  EXPECT_TRUE(Grenades().empty());
  EXPECT_EQ(gun->grenadeList[0].currentGrenadeAmount, 5);
  // Now 51 frames, 1.02 s, have passed since the shot. Whether the waiting tap or the one below
  // makes the throw, the frag's own 2 s then hold back a second, so one grenade is the right count
  // either way.
  world->Frames(3);
  gun->ThrowGrenade();
  EXPECT_EQ(Grenades().size(), 1u);
}

// The wait is a flag and not a counter: three taps during the cooldown leave one throw. With
// nothing left to throw the flag is not set at all, so a later refill would not set off an old
// tap.
TEST_F(CharacterShootingTest, AGrenadeTappedWhileTheGunIsBusyWaitsAloneUntilItIsReady) {
  struct Case {
    const char* what;
    int grenades;         // of the chosen kind
    bool resetMeanwhile;  // the survivor's reset (its fall) comes before the gun is ready
    int thrown;           // once the gun is ready
  } cases[] = {{"three taps, one throw", 5, false, 1},
               {"none left, none waits", 0, false, 0},
               {"a reset drops the waiting one", 5, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    gun->ammoList[0].fireRate = 1;
    gun->grenadeList[0].currentGrenadeAmount = c.grenades;
    gun->IsShooting(true);
    world->Frames(1);
    gun->IsShooting(false);
    ASSERT_EQ(Bullets().size(), 1u);
    // A frame between the taps makes them three separate ones, each meeting a gun that is still
    // cooling down.
    for (int tap = 0; tap < 3; ++tap) {
      world->Frames(1);
      gun->ThrowGrenade();
    }
    EXPECT_TRUE(Grenades().empty());  // still cooling down
    EXPECT_EQ(gun->grenadeQueued, c.grenades > 0);
    if (c.resetMeanwhile) gun->ResetShooting();
    // Copied before the loop, because the waiting throw moves nextFireGun on by the frag's 2 s as
    // it happens; comparing with the live field would keep the loop running past the throw.
    const float ready = gun->nextFireGun;
    while (Now() <= ready)
      world->Frames(1);
    world->Frames(1);
    EXPECT_EQ(static_cast<int>(Grenades().size()), c.thrown);
    EXPECT_EQ(gun->grenadeList[0].currentGrenadeAmount, c.grenades - c.thrown);
    EXPECT_FALSE(gun->grenadeQueued);
    // Longer than the frag's 2 s, so a second waiting tap would have been thrown by now. In the
    // first case the amount must still be 4, from 5.
    Run(3);
    EXPECT_EQ(gun->grenadeList[0].currentGrenadeAmount, c.grenades - c.thrown);
  }
}

// The survivor is turned so that the muzzle's direction and the world's axes differ. The grenade
// takes its position and its push from the muzzle but keeps the identity rotation, unlike a normal
// bullet, which takes the muzzle's rotation.
TEST_F(CharacterShootingTest, AThrowLeavesTheMuzzleUnturnedWithTheKindsColourTypeAndForce) {
  Object("Survivor")->transform().SetEulerAngles({0, 90, 0});
  world->Frames(1);
  // Selecting a kind with none left is allowed, and no frame runs before the amount is set, so the
  // order of these two lines does not matter.
  gun->ChangeGrenade(1);
  gun->grenadeList[1].currentGrenadeAmount = 2;
  const float before = gun->nextFireGun;
  gun->ThrowGrenade();
  const auto grenades = Grenades();
  ASSERT_EQ(grenades.size(), 1u);
  GameObject& grenade = *grenades[0];
  // The shared ready time moves on by the thrown kind's own rate, 1 s for this one. The clock has
  // not advanced since the throw, so the comparison can be exact.
  EXPECT_EQ(gun->nextFireGun, Now() + 1);
  EXPECT_NE(gun->nextFireGun, before);
  EXPECT_EQ(grenade.transform().position(), Muzzle().position());
  EXPECT_EQ(grenade.transform().rotation(), IdentityQuat());
  EXPECT_EQ(grenade.GetComponent<MeshRenderer>()->material().color, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(grenade.GetComponent<GrenadeStats>()->grenadeType, GrenadeTypes::Incendiary);
  EXPECT_EQ(gun->grenadeList[1].currentGrenadeAmount, 1);
  EXPECT_EQ(Label("Grenade1"), "1");
  EXPECT_EQ(sounds->plays, 0);  // throws are silent
  world->Frames(1);
  // Turned a quarter about y, the muzzle faces +x: 150 for one step of 0.02 s.
  EXPECT_NEAR(glm::distance(grenade.GetComponent<Rigidbody>()->velocity(), Vec3(3, 0, 0)), 0,
              1e-4f);
}

// The ready time has to stay untouched as well: if an empty throw set it, tapping the button
// without grenades would hold up the gun.
TEST_F(CharacterShootingTest, AThrowWithNoneLeftDoesNothingAtAll) {
  world->Frames(1);
  gun->ChangeGrenade(1);
  const float before = gun->nextFireGun;
  gun->ThrowGrenade();
  EXPECT_TRUE(Grenades().empty());
  EXPECT_EQ(gun->nextFireGun, before);
  EXPECT_EQ(gun->grenadeList[1].currentGrenadeAmount, 0);
  EXPECT_EQ(Label("Grenade1"), "0");
}

// Firing and falling back happen in different frames. The first frame uses the last round and
// keeps kind 1 in hand with its amount at 0; the next one finds it empty and selects kind 0. The
// ready time set by the last round outlives the change.
TEST_F(CharacterShootingTest, TheLastShotOfAKindFiresThenTheNextFrameFallsBackToTheDefault) {
  gun->ChangeAmmo(1);
  EXPECT_TRUE(AmmoMarker("Explosive"));
  EXPECT_FALSE(AmmoMarker("Shells"));
  gun->IsShooting(true);
  world->Frames(1);
  auto bullets = Bullets();
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_FLOAT_EQ(bullets[0]->GetComponent<BulletStats>()->hitDamage, 20);
  EXPECT_EQ(bullets[0]->GetComponent<BulletStats>()->ammoType, AmmoTypes::Explosion);
  EXPECT_EQ(Tint(*bullets[0]), (Color{1, 0, 0, 1}));
  EXPECT_EQ(gun->ammoList[1].currentAmmoAmount, 0);
  EXPECT_EQ(Label("Ammo1"), "0");
  EXPECT_EQ(gun->pickedAmmo, 1);
  world->Frames(1);
  EXPECT_EQ(gun->pickedAmmo, 0);
  EXPECT_FALSE(AmmoMarker("Explosive"));
  EXPECT_EQ(Bullets().size(), 1u);  // the explosive kind's rate still holds the gun
  // With the frame above this makes 28 frames, 0.56 s, since the explosive shot. The default kind
  // fires once its 0.5 s are over, and its own 0.1 s hold the next shot back beyond this point, so
  // there are exactly two bullets.
  Run(0.54);
  bullets = Bullets();
  ASSERT_EQ(bullets.size(), 2u);
  EXPECT_FLOAT_EQ(bullets[1]->GetComponent<BulletStats>()->hitDamage, 10);
  EXPECT_EQ(gun->ammoList[1].currentAmmoAmount, 0);
}

// The fallback comes before the shot within a frame, so the empty kind is replaced first and its
// amount does not drop below zero. The damage of 10, not the pellets' 8, shows which kind fired.
TEST_F(CharacterShootingTest, SelectingAKindWithNoneLeftFiresNoneOfIt) {
  world->Frames(1);
  gun->ChangeAmmo(2);
  EXPECT_TRUE(AmmoMarker("Shells"));
  gun->IsShooting(true);
  world->Frames(1);
  EXPECT_EQ(gun->pickedAmmo, 0);
  EXPECT_FALSE(AmmoMarker("Shells"));
  const auto bullets = Bullets();
  ASSERT_EQ(bullets.size(), 1u);  // one bullet of the default kind, not a fan of pellets
  EXPECT_FLOAT_EQ(bullets[0]->GetComponent<BulletStats>()->hitDamage, 10);
  EXPECT_EQ(gun->ammoList[2].currentAmmoAmount, 0);
  EXPECT_EQ(Label("Ammo2"), "0");
}

TEST_F(CharacterShootingTest, TheDefaultKindNeverRunsOutAndItsLabelKeepsTheScenesText) {
  gun->IsShooting(true);
  Run(1);
  const int shots = static_cast<int>(Bullets().size());
  // The rate of 0.1 s is five frames, and rounding decides whether the fifth or the sixth one
  // fires. Over 50 frames that gives ten shots (frames 1, 6, up to 46) or nine (1, 7, up to 49).
  // Bullets live for 3 s, so all of them are still there to be counted.
  EXPECT_GE(shots, 9);
  EXPECT_LE(shots, 10);
  // The amount is counted down from 0 like any other kind's, so it goes negative; for kind 0 that
  // does not trigger a fallback.
  EXPECT_EQ(gun->ammoList[0].currentAmmoAmount, -shots);
  EXPECT_EQ(Label("Ammo0"), "inf");
  EXPECT_EQ(sounds->plays, shots);
  EXPECT_EQ(gun->pickedAmmo, 0);
}

// The lists are longer than three on purpose: only their first three entries may shape the fan.
// The survivor is turned by 30 degrees so that a fan built on the world's axes would fail.
TEST_F(CharacterShootingTest, AShotgunFiresThreeUnturnedPelletsFannedByThePatternForOneShot) {
  for (std::vector<float> pattern :
       {std::vector<float>{-0.2f, 0, 0.3f, 5}, std::vector<float>{0.1f, 0.5f, -1, 0, 0, 2}}) {
    SCOPED_TRACE(pattern.size());
    Load();
    Object("Survivor")->transform().SetEulerAngles({0, 30, 0});
    gun->shotgunPattern = pattern;
    gun->ammoList[2].currentAmmoAmount = 5;
    gun->ChangeAmmo(2);
    gun->IsShooting(true);
    world->Frames(1);
    gun->IsShooting(false);
    const auto pellets = Bullets();
    ASSERT_EQ(pellets.size(), 3u);
    // Three pellets cost one round, one label change and one sound: the amount goes from 5 to 4.
    EXPECT_EQ(gun->ammoList[2].currentAmmoAmount, 4);
    EXPECT_EQ(Label("Ammo2"), "4");
    EXPECT_EQ(sounds->plays, 1);
    for (GameObject* p : pellets) {
      EXPECT_EQ(p->transform().position(), Muzzle().position());
      EXPECT_EQ(p->transform().rotation(), IdentityQuat());
      EXPECT_EQ(Tint(*p), (Color{1, 1, 0, 1}));
      EXPECT_FLOAT_EQ(p->GetComponent<BulletStats>()->hitDamage, 8);
    }
    // The push shows up in the velocity only after a physics step, so the pellets are measured one
    // frame after they appear.
    world->Frames(1);
    const Vec3 forward = Muzzle().forward(), right = Muzzle().right();
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Vec3 v = pellets[i]->GetComponent<Rigidbody>()->velocity();
      const float turned = std::atan2(glm::dot(v, right), glm::dot(v, forward));
      // Pellet i is pushed along F + p R, p being the pattern's entry i, so it is turned by
      // atan(p). For 0.3 that is about 16.7 degrees to the right, at a speed of 8 x sqrt(1.09) =
      // 8.35.
      EXPECT_NEAR(turned, std::atan(pattern[i]), 1e-5f);
      EXPECT_NEAR(glm::dot(v, Vec3(0, 1, 0)), 0, 1e-5f);
      // Not normalised: 400 for one step of 0.02 s, times the length of F + p R.
      EXPECT_NEAR(glm::length(v), 8 * std::sqrt(1 + pattern[i] * pattern[i]), 1e-4f);
    }
  }
}

TEST_F(CharacterShootingTest, AnUnknownKindOfFireMakesNothingButStillCountsLabelsAndSounds) {
  gun->ammoList[1].typeOfFire = static_cast<TypeOfFire>(4);
  // Enough rounds that two counted shots do not empty the kind, which would bring the fallback
  // into the test.
  gun->ammoList[1].currentAmmoAmount = 5;
  gun->ChangeAmmo(1);
  gun->IsShooting(true);
  world->Frames(2);  // no ready time is set: every frame counts a shot
  EXPECT_TRUE(Bullets().empty());
  EXPECT_EQ(gun->ammoList[1].currentAmmoAmount, 3);
  EXPECT_EQ(Label("Ammo1"), "3");
  EXPECT_EQ(sounds->plays, 2);
}

// The tint and the mark are refreshed by the frame, not by the throw or the selection, which is
// why a frame runs before most of the checks.
TEST_F(CharacterShootingTest, TheGrenadeButtonIsGreyExactlyWhileTheSelectedKindHasNone) {
  world->Frames(1);
  EXPECT_EQ(ButtonColour(), Color::White());
  EXPECT_EQ(IconColour(), Color::White());
  EXPECT_FALSE(EmptyMark());
  gun->ThrowGrenade();
  EXPECT_EQ(Grenades().size(), 1u);
  EXPECT_EQ(ButtonColour(), Color::White());  // until the next frame
  world->Frames(1);
  EXPECT_EQ(ButtonColour(), kGrey);
  EXPECT_EQ(IconColour(), kGrey);
  EXPECT_TRUE(EmptyMark());  // a shape tells it as well as the grey

  // Goes through the binding in the scene, so the method's name and its integer argument are
  // tested along with the selection.
  Object("UI/GrenadePanel/Flame")->GetComponent<Button>()->Click();  // bound to ChangeGrenade 1
  EXPECT_EQ(gun->pickedGrenade, 1);
  EXPECT_TRUE(GrenadeMarker("Flame"));
  EXPECT_FALSE(GrenadeMarker("Frag"));
  world->Frames(1);
  EXPECT_EQ(ButtonColour(), kGrey);
  // Drop runs a frame itself, in which the pick-up raises the amount from 0 to 3 and the button is
  // refreshed, so no further frame is needed here.
  Drop("GrenadeBox_1", "GrenadeBox");
  EXPECT_EQ(gun->grenadeList[1].currentGrenadeAmount, 3);
  EXPECT_EQ(Label("Grenade1"), "3");
  EXPECT_EQ(ButtonColour(), Color::White());
  EXPECT_EQ(IconColour(), Color::White());
  EXPECT_FALSE(EmptyMark());
  gun->ChangeGrenade(0);
  world->Frames(1);
  EXPECT_EQ(ButtonColour(), kGrey);  // the frag box is still empty
  EXPECT_TRUE(EmptyMark());
}

// The kind is the whole text between the first underscore and the next one, or the end of the
// name. It has to be a number inside the list: "1x", an empty text, -1 and a number too large for
// an int are all refused. A refused box is still consumed and still lowers the spawner's count.
TEST_F(CharacterShootingTest, BoxesRefillTheKindNamedAfterTheirFirstUnderscoreAndAllLowerTheCount) {
  struct Case {
    const char* name;
    const char* tag;
    int kind;  // -1: a data error, nothing added
  } cases[] = {{"AmmoBox_1", "AmmoBox", 1},           {"AmmoBox_2_spare", "AmmoBox", 2},
               {"AmmoBox_0", "AmmoBox", 0},           {"GrenadeBox_0", "GrenadeBox", 0},
               {"GrenadeBox_1_big", "GrenadeBox", 1}, {"AmmoBox", "AmmoBox", -1},
               {"AmmoBox_x", "AmmoBox", -1},          {"AmmoBox_", "AmmoBox", -1},
               {"AmmoBox_1x", "AmmoBox", -1},         {"AmmoBox_9", "AmmoBox", -1},
               {"AmmoBox_-1", "AmmoBox", -1},         {"GrenadeBox_2", "GrenadeBox", -1},
               {"AmmoBox_99999999999", "AmmoBox", -1}};
  world->Frames(1);
  // Followed by difference, since the tests place boxes that the spawner did not make.
  int counter = spawner->ammoBoxCounter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ammo = std::string(c.tag) == "AmmoBox";
    // The amounts of all kinds in one row, ammunition at 0 to 2 and grenades at 3 and 4. Comparing
    // the whole row at the end also catches a refill that went to the wrong kind.
    std::vector<int> before;
    for (const AmmoList& k : gun->ammoList)
      before.push_back(k.currentAmmoAmount);
    for (const GrenadeList& k : gun->grenadeList)
      before.push_back(k.currentGrenadeAmount);
    const size_t errors = Errors().size();
    for (int time = 0; time < 2; ++time) {  // the same box twice: one error in the log
      const Ref<GameObject> box = Drop(c.name, c.tag);
      EXPECT_FALSE(box);
      EXPECT_EQ(spawner->ammoBoxCounter, --counter);
    }
    std::vector<int> expected = before;
    if (c.kind >= 0) {
      // Grenade kinds come after the three ammunition kinds, so "GrenadeBox_1_big" is expected at
      // 3 + 1 = 4.
      const size_t at = ammo ? static_cast<size_t>(c.kind) : 3 + static_cast<size_t>(c.kind);
      // Two boxes are dropped for each name. For "AmmoBox_1" the amount goes from 1 to 1 + 2 x 5 =
      // 11, and the label must read the same.
      expected[at] += 2 * (ammo ? gun->ammoList[static_cast<size_t>(c.kind)].pickAmmoAmount
                                : gun->grenadeList[static_cast<size_t>(c.kind)].pickGrenadeAmount);
      const std::string label = (ammo ? "Ammo" : "Grenade") + std::to_string(c.kind);
      EXPECT_EQ(Label(label), std::to_string(expected[at]));
      EXPECT_EQ(Errors().size(), errors);
    } else {
      // One more line and not two: the second box of the same name is not reported again.
      ASSERT_EQ(Errors().size(), errors + 1);
      EXPECT_THAT(Errors().back(), testing::HasSubstr(std::string("\"") + c.name + "\""));
    }
    std::vector<int> after;
    for (const AmmoList& k : gun->ammoList)
      after.push_back(k.currentAmmoAmount);
    for (const GrenadeList& k : gun->grenadeList)
      after.push_back(k.currentGrenadeAmount);
    EXPECT_EQ(after, expected);
  }

  // A kind far down a longer list is read in full.
  gun->ammoList.resize(13);
  gun->ammoList[12].pickAmmoAmount = 7;
  // Reading just the first digit would refill kind 1. The kinds added by the resize have no label
  // bound, and the refill has to work without one.
  Drop("AmmoBox_12_extra", "AmmoBox");
  EXPECT_EQ(gun->ammoList[12].currentAmmoAmount, 7);
  EXPECT_EQ(spawner->ammoBoxCounter, counter - 1);
}

TEST_F(CharacterShootingTest, BadSelectionsAndEmptyListsAreReportedOnceAndChangeNothing) {
  world->Frames(1);
  gun->ChangeAmmo(1);
  gun->ChangeGrenade(1);
  for (int bad : {3, 3, -1, 40}) {
    gun->ChangeAmmo(bad);
    // The grenade list has two kinds and the ammunition list three, so 2 stands in for 3 here:
    // each list is tried with the first index past its end.
    gun->ChangeGrenade(bad == 3 ? 2 : bad);
  }
  EXPECT_EQ(gun->pickedAmmo, 1);
  EXPECT_EQ(gun->pickedGrenade, 1);
  EXPECT_TRUE(AmmoMarker("Explosive"));
  EXPECT_TRUE(GrenadeMarker("Flame"));
  EXPECT_EQ(Errors().size(), 6u);  // each bad value once, for each list

  // Starts the error count again from zero for the second half, where the kinds picked above no
  // longer exist.
  world->app.log().Clear();
  gun->ammoList.clear();
  gun->grenadeList.clear();
  gun->IsShooting(true);
  world->Frames(5);
  gun->ThrowGrenade();
  gun->ChangeAmmo(0);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_TRUE(Grenades().empty());
  // An empty list counts as having no grenades, so the button is greyed as for a used-up kind.
  EXPECT_EQ(ButtonColour(), kGrey);
  EXPECT_EQ(Errors().size(), 2u);  // one for each empty list, however often it is read
}

// ResetShooting releases the joystick and selects kind 0, but leaves the flag set by IsShooting
// alone. ResetAmmo, checked at the end, changes the kind and nothing else, so a joystick that is
// held stays held.
TEST_F(CharacterShootingTest, ResettingLetsGoOfTheJoystickAndGoesBackToTheDefaultKind) {
  gun->ammoList[2].currentAmmoAmount = 3;
  gun->ChangeAmmo(2);
  gun->circleJoystick->isPressed = true;
  gun->IsShooting(true);
  gun->ResetShooting();
  EXPECT_FALSE(gun->circleJoystick->isPressed);
  EXPECT_EQ(gun->pickedAmmo, 0);
  EXPECT_TRUE(gun->isShooting);
  // The marker goes with the kind in hand.
  EXPECT_FALSE(AmmoMarker("Shells"));
  EXPECT_TRUE(AmmoMarker("Pistol"));

  gun->ChangeAmmo(2);
  gun->circleJoystick->isPressed = true;
  gun->ResetAmmo();
  EXPECT_EQ(gun->pickedAmmo, 0);
  EXPECT_TRUE(gun->circleJoystick->isPressed);
}

// Selecting is a direct call and works while the component is off; firing and falling back belong
// to its frame update and wait. The held fire is remembered, so the first frame after switching on
// both falls back to kind 0 and fires it.
TEST_F(CharacterShootingTest, SwitchedOffItNeitherFiresNorFallsBack) {
  gun->SetEnabled(false);
  gun->ChangeAmmo(2);  // none left
  gun->IsShooting(true);
  world->Frames(5);
  EXPECT_TRUE(Bullets().empty());
  EXPECT_EQ(gun->pickedAmmo, 2);
  gun->SetEnabled(true);
  world->Frames(1);
  EXPECT_EQ(Bullets().size(), 1u);
  EXPECT_EQ(gun->pickedAmmo, 0);
}

// Scenes name these methods as text in a button's onClick, so renaming one or dropping it from the
// type's registration breaks such bindings without a compile error.
TEST_F(CharacterShootingTest, EveryOperationCanBeBoundToAButton) {
  const TypeInfo& type = TypeOf<CharacterShooting>();
  for (const char* name : {"ChangeAmmo", "ChangeGrenade", "ThrowGrenade", "IsShooting",
                           "ResetShooting", "ResetAmmo"}) {
    SCOPED_TRACE(name);
    const MethodInfo* method = type.FindMethod(name);
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(method->bindable());
  }
  // Two real calls, one with a bool and one with an int, check that the stored argument reaches
  // the method with its value.
  BoundCall press{Object("Survivor"), "CharacterShooting", "IsShooting", true};
  ASSERT_TRUE(press.Invoke());
  EXPECT_TRUE(gun->isShooting);
  BoundCall pick{Object("Survivor"), "CharacterShooting", "ChangeAmmo", 1};
  ASSERT_TRUE(pick.Invoke());
  EXPECT_EQ(gun->pickedAmmo, 1);
}

}  // namespace
}  // namespace nf::test
