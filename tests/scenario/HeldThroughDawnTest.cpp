// The aiming joystick held while the night's last zombie falls: dawn hides it under the finger,
// and the finger comes up on a hidden control. The press ends with the hiding, so the next night
// the gun stays quiet until the player presses the joystick again.

#include "ScriptedGame.h"

#include "platform/input/Input.h"

#include <string>

namespace nf::test {
namespace {

constexpr const char* kAim = "UI/NightPanel/RotateJoystick";

// How the player holds the aiming joystick: the console's own pointer on the desktop, or a thumb
// on the phone while the other thumb keeps the movement joystick pressed.
enum class Hand { Script, TwoThumbs };

class HeldThroughDawn : public ::testing::TestWithParam<Hand> {
 protected:
  HeldThroughDawn()
      : game([](ApplicationConfig& c) {
          if (GetParam() == Hand::TwoThumbs) c.platform = Platform::Touch;
        }) {}

  Vec2 Centre(const std::string& path) {
    const Json where = game.Run("where " + path);
    return {where["centreX"].get<float>(), where["centreY"].get<float>()};
  }
  Input& input() { return *game.app.system<Input>(); }
  bool AimHeld() {
    return game.Value("get " + std::string(kAim) + ":CircleJoystick.isPressed").get<bool>();
  }
  bool MoveHeld() { return game.Value("get UI/Joystick:FixedJoystick.pressed").get<bool>(); }
  int Rifle() {
    return game.Value("get Survivor:CharacterShooting.ammoList")[3]["currentAmmoAmount"].get<int>();
  }
  int Status() { return game.Value("get #GameLogic:GameLogic.statusMode").get<int>(); }

  void PressAim() {
    if (GetParam() == Hand::Script) {
      game.Run(std::string("press ") + kAim);
    } else {
      input().PointerDown(kMoveThumb, move);
      input().PointerDown(kAimThumb, aim);
      game.Run("step 1");
      input().PointerMove(kMoveThumb, move + Vec2(0, 60));
      game.Run("step 1");
    }
  }
  void ReleaseAim() {
    if (GetParam() == Hand::Script) {
      game.Run(std::string("release ") + kAim);
    } else {
      input().PointerUp(kAimThumb, aim);
      game.Run("step 1");
    }
  }

  ScriptedGame game;
  Vec2 move{0, 0}, aim{0, 0};
  static constexpr int kMoveThumb = 1, kAimThumb = 2;
};

TEST_P(HeldThroughDawn, TheGunDoesNotFireByItselfTheNextNight) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 12.2");  // the first night's ten zombies are all out
  ASSERT_EQ(game.Value("count Enemy"), 10);
  for (int i = 0; i < 9; ++i)
    game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
  move = Centre("UI/Joystick");
  aim = Centre(kAim);
  PressAim();
  ASSERT_TRUE(AimHeld());

  // The last zombie falls under the held joystick; dawn comes and hides the night's controls.
  game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
  for (int frame = 0; frame < 400 && Status() != 1; ++frame)
    game.Run("step 1");
  ASSERT_EQ(Status(), 1);  // Build: the day
  EXPECT_FALSE(game.Shown(kAim));
  EXPECT_FALSE(AimHeld());
  if (GetParam() == Hand::TwoThumbs) {
    EXPECT_TRUE(MoveHeld());  // the other thumb is still on it
  }

  // The finger comes up on the hidden joystick, and the day goes by.
  ReleaseAim();
  game.Run("wait 2");
  if (GetParam() == Hand::TwoThumbs) {
    EXPECT_TRUE(MoveHeld());
    EXPECT_GT(game.Value("get UI/Joystick:FixedJoystick.vertical").get<float>(), 0.5f);
    input().PointerUp(kMoveThumb, move + Vec2(0, 60));
  }

  // The next night the player picks the rifle; no finger is on the aiming joystick.
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("step 1");
  ASSERT_TRUE(game.Shown(kAim));
  game.Run("tap UI/NightPanel/AmmoPanel/Ammo3");
  ASSERT_EQ(game.Value("get Survivor:CharacterShooting.pickedAmmo"), 3);
  const int rifle = Rifle();
  const float ready = game.Value("get Survivor:CharacterShooting.nextFireGun").get<float>();
  game.Run("wait 2.5");  // before the wave's first zombie
  EXPECT_FALSE(AimHeld());
  EXPECT_EQ(Rifle(), rifle);
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.nextFireGun").get<float>(),
            ready);  // no shot
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.pickedAmmo"), 3);

  // A new press on the joystick fires again: the control works, it only forgot the old press.
  game.Run(std::string("press ") + kAim);
  game.Run("wait 0.5");
  EXPECT_TRUE(AimHeld());
  EXPECT_LT(Rifle(), rifle);
  game.Run(std::string("release ") + kAim);
  EXPECT_FALSE(AimHeld());
}

INSTANTIATE_TEST_SUITE_P(Hands, HeldThroughDawn, ::testing::Values(Hand::Script, Hand::TwoThumbs),
                         [](const ::testing::TestParamInfo<Hand>& info) {
                           return info.param == Hand::Script ? "ScriptPointer" : "TwoThumbs";
                         });

}  // namespace
}  // namespace nf::test
