// A night on the phone played with two thumbs at once: one on the movement joystick, the other
// on the aiming joystick or the shoot button. Each finger drives only the control it came down
// on, whatever the other one does.

#include "ScriptedGame.h"

#include "character/CircleJoystick.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

#include <cmath>

namespace nf::test {
namespace {

class TwoFingers : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Run("scene Map_0");
    game.Run("wait 1.6");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 1");
    move = Centre("UI/Joystick");
  }
  Vec2 Centre(const std::string& path) {
    const Json where = game.Run("where " + path);
    return {where["centreX"].get<float>(), where["centreY"].get<float>()};
  }
  Input& input() { return *game.app.system<Input>(); }
  Vec2 Moving() {
    return {game.Value("get UI/Joystick:FixedJoystick.horizontal").get<float>(),
            game.Value("get UI/Joystick:FixedJoystick.vertical").get<float>()};
  }
  Vec2 Aiming() {
    const Json v = game.Value("get UI/NightPanel/RotateJoystick:CircleJoystick.input");
    return {v[0].get<float>(), v[1].get<float>()};
  }
  bool AimHeld() {
    return game.Value("get UI/NightPanel/RotateJoystick:CircleJoystick.isPressed").get<bool>();
  }

  ScriptedGame game{[](ApplicationConfig& c) { c.platform = Platform::Touch; }};
  Vec2 move{0, 0};
  static constexpr int kLeft = 1, kRight = 2;
};

// The console's `where` tells where a finger must go for an element: its rectangle on screen.
TEST_F(TwoFingers, WhereTellsTheRectangleOnScreenAndRefusesWhatNoFingerCanReach) {
  const Json where = game.Run("where UI/Joystick");
  const Rect r = game.scene().Find("UI/Joystick")->GetComponent<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(where["x"].get<float>(), r.min.x);
  EXPECT_FLOAT_EQ(where["y"].get<float>(), r.min.y);
  EXPECT_FLOAT_EQ(where["width"].get<float>(), r.size.x);
  EXPECT_FLOAT_EQ(where["height"].get<float>(), r.size.y);
  EXPECT_EQ(move, r.center());
  EXPECT_EQ(where["screenWidth"], 1280);
  EXPECT_EQ(where["screenHeight"], 720);
  EXPECT_GT(r.size.x, 0);
  for (const char* line :
       {"where UI/NoSuchThing", "where UI/DayPanel/NightButton", "where #GameLogic", "where"}) {
    const Json answer = game.Answer(line);
    EXPECT_FALSE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
  }
}

TEST_F(TwoFingers, EachThumbDrivesItsOwnJoystick) {
  const Vec2 aim = Centre("UI/NightPanel/RotateJoystick");
  // Past the aiming joystick's rim, which reports a full deflection there.
  const float far = game.Run("where UI/NightPanel/RotateJoystick")["width"].get<float>();
  input().PointerDown(kLeft, move);
  input().PointerDown(kRight, aim);
  game.Run("step 1");
  input().PointerMove(kLeft, move + Vec2(0, 60));   // up
  input().PointerMove(kRight, aim + Vec2(far, 0));  // right
  game.Run("step 3");
  EXPECT_NEAR(Moving().x, 0, 0.01);
  EXPECT_GT(Moving().y, 0.5);
  EXPECT_NEAR(Aiming().x, 1, 0.01);
  EXPECT_NEAR(Aiming().y, 0, 0.01);
  EXPECT_TRUE(AimHeld());
  EXPECT_NEAR(game.Value("get Survivor:Transform.rotation")[1].get<float>(), 90, 0.01);

  // The left thumb turns to the left: the aim stays where the right one holds it.
  input().PointerMove(kLeft, move + Vec2(-60, 0));
  game.Run("step 2");
  EXPECT_LT(Moving().x, -0.5);
  EXPECT_NEAR(Moving().y, 0, 0.01);
  EXPECT_NEAR(Aiming().x, 1, 0.01);
  EXPECT_TRUE(AimHeld());

  // The right thumb lifts: the aim lets go, the left thumb still steers.
  input().PointerUp(kRight, aim + Vec2(far, 0));
  game.Run("step 2");
  EXPECT_FALSE(AimHeld());
  EXPECT_LT(Moving().x, -0.5);
  input().PointerMove(kLeft, move + Vec2(0, -60));
  game.Run("step 2");
  EXPECT_NEAR(Moving().x, 0, 0.01);
  EXPECT_LT(Moving().y, -0.5);

  input().PointerUp(kLeft, move + Vec2(0, -60));
  game.Run("step 2");
  EXPECT_EQ(Moving(), Vec2(0, 0));
}

TEST_F(TwoFingers, TheShootButtonHeldWhileTheOtherThumbWalks) {
  game.Run("pref set Control 1");  // automatic aim: the shoot button instead of the aiming stick
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 1");
  const Vec2 shoot = Centre("UI/NightPanel/ShootButton");
  const Json start = game.Value("get Survivor:Transform.position");
  input().PointerDown(kRight, shoot);
  input().PointerDown(kLeft, move);
  game.Run("step 1");
  input().PointerMove(kLeft, move + Vec2(60, 0));
  game.Run("wait 1");
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.isShooting"), true);
  EXPECT_GT(Moving().x, 0.5);
  const Json now = game.Value("get Survivor:Transform.position");
  EXPECT_GT(std::hypot(now[0].get<float>() - start[0].get<float>(),
                       now[2].get<float>() - start[2].get<float>()),
            0.5f);  // it walked

  // The walking thumb lifts: the gun keeps firing under the other.
  input().PointerUp(kLeft, move + Vec2(60, 0));
  game.Run("step 2");
  EXPECT_EQ(Moving(), Vec2(0, 0));
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.isShooting"), true);
  input().PointerUp(kRight, shoot);
  game.Run("step 2");
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.isShooting"), false);
}

}  // namespace
}  // namespace nf::test
