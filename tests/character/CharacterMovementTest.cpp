/*
 * Runs the survivor's walking and aiming component in a small world loaded from JSON and checks
 * its effect on the body, the model and the animator. A test writes the scene through the fixture,
 * loads it, feeds input through joysticks, touches or keys, steps frames and reads back velocity,
 * heading and target. The stored "Control" number splits the tests in two: 0 or no key means the
 * aiming joystick turns the model, while the other values tried make the survivor itself turn to
 * zombies. That number has to be stored before the scene loads. Expected turns and distances
 * assume frames of 0.02 s.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "character/CharacterMovement.h"
#include "character/CircleJoystick.h"
#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <optional>

namespace nf::test {
namespace {

// The survivor first (it finds the joysticks made after it): a weightless body, and a model
// that carries the animation controller and that manual aiming turns. The canvas holds the
// movement joystick (centre (200, 200), radius 100) and the aiming joystick (centre
// (1000, 200), radius 100).
constexpr const char* kScene = R"({ "objects": [
  { "name": "Survivor", "tag": "Character", "components": [
      { "type": "Rigidbody", "useGravity": false },
      { "type": "SphereCollider" },
      { "type": "CharacterMovement", "character": "@Survivor/Model" MOVEMENT } ],
    "children": [ { "name": "Model", "transform": { "rotation": [0, 33, 0] },
                    "components": [ { "type": "Animator", "controller": "Animations/Walker" } ] } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Move", "tag": "Joystick", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [200, 200], "sizeDelta": [200, 200] },
          { "type": "Image" },
          { "type": "FixedJoystick", "handle": "@UI/Move/Handle:RectTransform" } ],
        "children": [ { "name": "Handle", "components": [
            { "type": "RectTransform", "sizeDelta": [60, 60] },
            { "type": "Image", "raycastTarget": false } ] } ] },
      { "name": "Aim", "tag": "RotateJoystick", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [1000, 200], "sizeDelta": [200, 200] },
          { "type": "CircleJoystick", "background": "@UI/Aim/Background:RectTransform",
            "handle": "@UI/Aim/Background/Handle:RectTransform" } ],
        "children": [ { "name": "Background", "components": [
            { "type": "RectTransform", "sizeDelta": [200, 200] }, { "type": "Image" } ],
          "children": [ { "name": "Handle", "components": [
              { "type": "RectTransform", "sizeDelta": [60, 60] },
              { "type": "Image", "raycastTarget": false } ] } ] } ] } ] } ] })";

// A survivor with nothing to find: no body, no model, no joysticks.
constexpr const char* kBareScene = R"({ "objects": [
  { "name": "Survivor", "tag": "Character", "components": [
      { "type": "CharacterMovement", "character": "@Survivor" } ] } ] })";

// These two centres must match the anchoredPosition values in kScene, because touches are placed
// relative to them. If a joystick moves in the scene but not here, the fingers miss it.
constexpr Vec2 kMoveCentre{200, 200};
constexpr Vec2 kAimCentre{1000, 200};

// Holds one world and raw pointers into it. Load replaces the world, so pointers and references
// taken from an earlier load must not be used after the next one. The model, animator and joystick
// pointers stay null in a test that loads only the bare scene.
class CharacterMovementTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  CharacterMovement* movement = nullptr;
  Transform* survivor = nullptr;
  Transform* model = nullptr;
  Rigidbody* body = nullptr;
  Animator* anim = nullptr;
  FixedJoystick* moveStick = nullptr;
  CircleJoystick* aimStick = nullptr;

  /// The scene with extra movement fields (",\"moveSpeed\": 5") and, when given, "Control"
  /// stored beforehand.
  void Load(std::optional<int> control, const std::string& fields = "",
            const char* scene = kScene) {
    // The clip has no tracks, so playing it moves no transform. A heading read from the model
    // therefore comes from aiming or from its parent, not from the animation.
    WriteFile(assets / "Resources/Animations/Stand.json",
              R"({ "length": 1, "loop": true, "tracks": [] })");
    // The controller declares the two float parameters that the component writes and the tests
    // read back. Its entry state gives the animator something to play.
    WriteFile(
        assets / "Resources/Animations/Walker.controller.json",
        R"({ "parameters": { "JoystickHorizontal": 0, "JoystickVertical": 0 }, "entry": "Stand",
             "states": [ { "name": "Stand", "clip": "Animations/Stand" } ] })");
    std::string text = scene;
    const std::string marker = "MOVEMENT";
    // The marker has to go even when there are no extra fields, since the bare word would not be
    // valid JSON. The fields follow an existing property, so they must begin with a comma. The
    // bare scene has no marker and is written unchanged.
    if (const size_t at = text.find(marker); at != std::string::npos)
      text.replace(at, marker.size(), fields);
    WriteFile(assets / "scenes/Field.json", text);
    world = GameWorld(assets);
    // Stored before the scene loads so that the component meets the value as it starts. Passing
    // nullopt leaves the key absent, which is a different case from storing 0.
    if (control) world->app.settings().SetInt("Control", *control);
    ASSERT_TRUE(LoadScene(*world, "Field"));
    GameObject* s = world->scene().Find("Survivor");
    movement = s->GetComponent<CharacterMovement>();
    survivor = &s->transform();
    body = s->GetComponent<Rigidbody>();
    // The bare scene has neither a model nor joysticks, so these lookups may find nothing and are
    // guarded.
    if (GameObject* m = world->scene().Find("Survivor/Model")) {
      model = &m->transform();
      anim = m->GetComponent<Animator>();
    }
    if (GameObject* j = world->scene().Find("UI/Move"))
      moveStick = j->GetComponent<FixedJoystick>();
    if (GameObject* j = world->scene().Find("UI/Aim")) aimStick = j->GetComponent<CircleJoystick>();
  }
  UiSystem& ui() { return *world->app.system<UiSystem>(); }
  /// A zombie: an object tagged "Enemy" at `at`.
  GameObject& Zombie(const std::string& name, const Vec3& at) {
    GameObject& z = world->scene().CreateGameObject(name);
    z.SetTag("Enemy");
    z.transform().SetPosition(at);
    return z;
  }
  /// A finger pressed on the aiming joystick at `radii` radii from its centre, and lifted.
  void Aim(const Vec2& radii) {
    // The aiming joystick is 200 wide, so one radius is 100 units: {0.5, 0.5} presses at (1050,
    // 250). The finger is lifted at the same spot, and the tests rely on the joystick keeping its
    // last direction after that.
    const Vec2 at = kAimCentre + radii * 100.0f;
    ui().Press(3, at);
    ui().Release(3, at);
  }
  // Degrees about the vertical in world space: 0 faces +z, 90 faces +x, and facing left reads 270
  // rather than -90.
  float Heading(const Transform& t) { return t.eulerAngles().y; }
};

// Only 0 or a missing key gives manual aiming. The raw number is kept in control, so 2 stays 2 and
// -1 stays -1 even though both aim automatically, and in that mode the aiming joystick is not even
// looked up.
TEST_F(CharacterMovementTest, TheStoredControlSchemeChoosesManualOrAutomaticAiming) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    bool manual;
  } cases[] = {
      {"no key stored", std::nullopt, true},
      {"0", 0, true},
      {"1", 1, false},
      {"2 acts as 1", 2, false},
      {"-1", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.stored);
    ASSERT_NE(moveStick, nullptr);
    EXPECT_EQ(movement->moveJoystick.get(), moveStick);
    EXPECT_EQ(movement->rb.get(), body);
    EXPECT_EQ(movement->anim.get(), anim);
    EXPECT_EQ(movement->control, c.stored.value_or(0));
    EXPECT_EQ(movement->rotateJoystick.get(), c.manual ? aimStick : nullptr);
    // A zombie in reach and the aiming joystick pushed right: the model follows the joystick
    // by hand, and the survivor itself turns to the zombie otherwise.
    GameObject& z = Zombie("Z", {0, 0, -10});
    Aim({1, 0});
    // 200 frames are 4 s, long enough for the gradual automatic turn to settle within the
    // tolerance. Manual aiming would need just one.
    world->Frames(200);
    if (c.manual) {
      EXPECT_EQ(movement->target.get(), nullptr);
      // The model ends at 90, not 90 + 33: manual aiming replaces its starting rotation instead of
      // adding to it.
      EXPECT_NEAR(Heading(*model), 90, 1e-3f);
      EXPECT_NEAR(Heading(*survivor), 0, 1e-3f);
    } else {
      EXPECT_EQ(movement->target.get(), &z.transform());
      EXPECT_NEAR(Heading(*survivor), 180, 1e-2f);
      EXPECT_NEAR(Heading(*model), 180 + 33, 1e-2f);  // carried round by its parent
    }
  }
}

// The heading is measured clockwise from the joystick's up direction, so {-0.3, -0.3} gives 225,
// and how far the finger is from the centre makes no difference. One frame is enough for each case
// because nothing is smoothed. The {0, 0} case comes after one that left the model at 180, which
// shows that a touch on the exact centre means up and does not keep the old heading.
TEST_F(CharacterMovementTest, ManualAimingFacesTheAimingJoystickAtOnce) {
  Load(std::nullopt);
  EXPECT_NEAR(Heading(*model), 33, 1e-3f);
  world->Frames(1);  // never touched: the joystick points up
  EXPECT_NEAR(Heading(*model), 0, 1e-3f);
  struct Case {
    Vec2 finger;
    float heading;
  } cases[] = {{{0, 1}, 0}, {{1, 0}, 90},       {{-1, 0}, 270},       {{0, -1}, 180},
               {{0, 0}, 0}, {{0.5f, 0.5f}, 45}, {{-0.3f, -0.3f}, 225}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.finger.x << ", " << c.finger.y);
    Aim(c.finger);
    world->Frames(1);
    EXPECT_NEAR(Heading(*model), c.heading, 1e-3f);
    EXPECT_NEAR(model->eulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(model->eulerAngles().z, 0, 1e-3f);
  }
}

// The survivor stands at the origin, so each position is also the offset to it. The limit is
// inclusive and measured in three dimensions: (18, 24, 0) is at the root of 324 + 576, exactly 30,
// while a height of 24.5 makes it about 30.4 and puts it out of reach. In the tie, three zombies
// stand at 9 and the one created first wins, although a farther one was created before it.
TEST_F(CharacterMovementTest, TheNearestZombieWithinThirtyIsTakenAndTheFirstFoundOfATie) {
  struct Case {
    const char* what;
    std::vector<Vec3> zombies;  // in creation order
    int expected;               // index into zombies, -1 none
  } cases[] = {
      {"the nearest", {{12, 0, 0}, {0, 0, -8}, {20, 0, 5}}, 1},
      {"a tie: the first found", {{0, 0, 15}, {9, 0, 0}, {-9, 0, 0}, {0, 0, 9}}, 1},
      {"exactly 30", {{30, 0, 0}}, 0},
      {"exactly 30, the height included", {{18, 24, 0}}, 0},
      {"30.01", {{30.01f, 0, 0}}, -1},
      {"30 across but higher", {{18, 24.5f, 0}}, -1},
      {"none", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(1);
    std::vector<GameObject*> made;
    // Creation order matters here, because the tie case depends on which zombie the search meets
    // first.
    for (size_t i = 0; i < c.zombies.size(); ++i)
      made.push_back(&Zombie("Z" + std::to_string(i), c.zombies[i]));
    world->Frames(1);
    EXPECT_EQ(movement->target.get(), c.expected < 0 ? nullptr : &made[c.expected]->transform());
  }
}

TEST_F(CharacterMovementTest, ATargetStaysUntilItsObjectIsRemovedThenTheSearchRunsAgain) {
  Load(1);
  GameObject& first = Zombie("First", {10, 0, 0});
  world->Frames(1);
  ASSERT_EQ(movement->target.get(), &first.transform());
  // 50 is beyond the 30 limit and a nearer zombie now exists, yet the target is kept: distance
  // counts when a target is chosen, not while it is held.
  first.transform().SetPosition({50, 0, 0});  // walked out of reach
  GameObject& nearer = Zombie("Nearer", {0, 0, 5});
  world->Frames(10);
  EXPECT_EQ(movement->target.get(), &first.transform());
  world->scene().Destroy(first);
  world->Frames(1);  // removed at the frame's end
  EXPECT_EQ(movement->target.get(), nullptr);
  // The removal came after the component's work for that frame, so the target reads null for one
  // frame and the next search finds the other zombie.
  world->Frames(1);
  EXPECT_EQ(movement->target.get(), &nearer.transform());

  // A zombie that has fallen is let go of at once, though its body still lies there.
  GameObject& last = Zombie("Last", {0, 0, 20});
  // The retagged zombie is at 5 and the other at 20, so distance alone would favour the old one;
  // only the tag rules it out. Unlike the removal above, letting go and choosing again happen
  // within the same frame.
  nearer.SetTag("Corpse");
  world->Frames(1);
  EXPECT_EQ(movement->target.get(), &last.transform());
}

TEST_F(CharacterMovementTest, AutomaticAimingTurnsSmoothlyAndOnlyAboutTheVertical) {
  Load(1);
  Zombie("Level", {10, 0, 0});
  world->Frames(1);  // a sixth of the way: 8 per second over 0.02 s
  // 8 × 0.02 = 0.16 of the remaining angle is covered in a frame, so the first one turns 90 × 0.16
  // = 14.4 degrees.
  EXPECT_NEAR(Heading(*survivor), 90 * 0.16f, 1e-3f);
  world->Seconds(2);
  EXPECT_NEAR(Heading(*survivor), 90, 1e-2f);

  // A zombie high above and behind: the survivor turns round but never leans back.
  Load(1);
  Zombie("Above", {0, 20, -10});
  // Checked after each frame, because a lean in the middle of the turn could be gone by the time
  // the survivor faces the zombie.
  for (int frame = 0; frame < 100; ++frame) {
    world->Frames(1);
    ASSERT_NEAR(survivor->eulerAngles().x, 0, 1e-3f) << frame;
    ASSERT_NEAR(survivor->eulerAngles().z, 0, 1e-3f) << frame;
  }
  EXPECT_NEAR(Heading(*survivor), 180, 1e-2f);
}

TEST_F(CharacterMovementTest, WithoutATargetTheSurvivorTurnsAlongItsWalkAndHoldsStillOtherwise) {
  Load(1);
  // With no zombie in the scene the walking direction sets the heading: straight down on the
  // joystick is -z, which is 180.
  moveStick->Hold({0, -1});
  world->Seconds(2);
  EXPECT_NEAR(Heading(*survivor), 180, 1e-2f);

  moveStick->Hold({0, 0});
  survivor->SetEulerAngles({0, 40, 0});
  // A spin such as a collision might leave behind. The component has to cancel it while the
  // survivor stands still, or the heading would keep drifting.
  body->SetAngularVelocity({0, 3, 0});
  world->Frames(1);
  EXPECT_EQ(body->angularVelocity(), Vec3(0, 0, 0));
  const float heading = Heading(*survivor);
  for (int frame = 0; frame < 20; ++frame) {
    world->Frames(1);
    EXPECT_EQ(body->angularVelocity(), Vec3(0, 0, 0));
  }
  EXPECT_NEAR(Heading(*survivor), heading, 1e-4f);
  // 3 radians a second for 0.02 s is 0.06 radians, about 3.44 degrees, so the heading rests near
  // 43.4.
  EXPECT_NEAR(heading, 40 + 3 * 0.02f * 180 / 3.14159265f, 0.5f);  // one physics step's spin
}

// Joystick x and y become world x and z, scaled by the speed. A push longer than 1 is cut to
// length 1: {3, 4} has length 5 and gives (0.6, 0.8) × 3 = (1.8, 2.4). Shorter pushes are not
// stretched, so {-0.5, 0} walks at half speed.
TEST_F(CharacterMovementTest, TheMovementJoystickSetsAFlatVelocityNoFasterThanMoveSpeed) {
  struct Case {
    Vec2 hold;
    Vec3 velocity;
  } cases[] = {
      {{1, 0}, {3, 0, 0}},
      {{0, -1}, {0, 0, -3}},
      {{0.6f, 0.8f}, {1.8f, 0, 2.4f}},
      {{-0.5f, 0}, {-1.5f, 0, 0}},
      {{3, 4}, {1.8f, 0, 2.4f}},
      {{0, 0}, {0, 0, 0}},
      {{-0.70710678f, 0.70710678f}, {-2.12132034f, 0, 2.12132034f}},
  };
  Load(1);
  // The scene sets no speed here, so this is the component's own default, on which the table's
  // velocities rest.
  EXPECT_FLOAT_EQ(movement->moveSpeed, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hold.x << ", " << c.hold.y);
    body->SetVelocity({0, 5, 0});  // thrown upward: the walk holds it level
    moveStick->Hold(c.hold);
    world->Frames(1);
    const Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
    EXPECT_EQ(v.y, 0);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-5f);
    EXPECT_LE(glm::length(v), 3 * (1 + 1e-6f));
    EXPECT_FLOAT_EQ(anim->GetFloat("JoystickHorizontal"), moveStick->Horizontal());
    EXPECT_FLOAT_EQ(anim->GetFloat("JoystickVertical"), moveStick->Vertical());
  }
  // A second of walking right at 3 units a second.
  moveStick->Hold({1, 0});
  const Vec3 from = survivor->position();
  world->Seconds(1);
  // The tolerance of 0.05 is less than the 0.06 covered in one frame, so a frame without walking
  // would show.
  EXPECT_NEAR(survivor->position().x - from.x, 3, 0.05f);
  EXPECT_NEAR(survivor->position().y, from.y, 1e-4f);
}

TEST_F(CharacterMovementTest, TheSceneSetsTheSpeedAndTheDesktopKeysWalkToo) {
  Load(std::nullopt, R"(, "moveSpeed": 4.5)");
  world->app.system<Input>()->KeyDown("a");
  world->Frames(2);  // the keys reach the joystick in one frame's work, the body in the next
  EXPECT_NEAR(body->velocity().x, -4.5f, 1e-5f);
  EXPECT_FLOAT_EQ(anim->GetFloat("JoystickHorizontal"), -1);
  world->app.system<Input>()->KeyDown("w");
  world->Frames(2);
  // Both keys together still make a direction of length 1, so each axis gets 4.5 × 0.7071, about
  // 3.18, and the diagonal is no faster than a straight walk.
  EXPECT_NEAR(body->velocity().x, -4.5f * 0.70710678f, 1e-4f);
  EXPECT_NEAR(body->velocity().z, 4.5f * 0.70710678f, 1e-4f);
  EXPECT_LE(glm::length(body->velocity()), 4.5f * (1 + 1e-6f));
}

TEST_F(CharacterMovementTest, ResetMovementLetsGoOfTheMovementJoystick) {
  Load(1);
  // (60, 80) is 100 from the centre, right on the rim, so the direction is (0.6, 0.8) and the x
  // velocity 3 × 0.6 = 1.8. The finger is not lifted in this test, so the release has to come from
  // ResetMovement.
  ui().Press(5, kMoveCentre + Vec2(60, 80));
  ASSERT_TRUE(moveStick->pressed());
  ASSERT_NEAR(moveStick->Horizontal(), 0.6f, 1e-5f);
  world->Frames(1);
  EXPECT_NEAR(body->velocity().x, 1.8f, 1e-5f);
  movement->ResetMovement();
  EXPECT_FALSE(moveStick->pressed());
  EXPECT_EQ(moveStick->Direction(), Vec2(0, 0));
  EXPECT_EQ(world->scene().Find("UI/Move/Handle")->GetComponent<RectTransform>()->anchoredPosition,
            Vec2(0, 0));
  // The reset clears the joystick at once, but the body and the animator follow when the component
  // next runs.
  world->Frames(1);
  EXPECT_EQ(body->velocity(), Vec3(0, 0, 0));
  EXPECT_EQ(anim->GetFloat("JoystickVertical"), 0);
}

TEST_F(CharacterMovementTest, SwitchedOffItNeitherMovesNorTurnsTheSurvivor) {
  for (int control : {0, 1}) {
    SCOPED_TRACE(control);
    Load(control);
    world->Frames(1);
    movement->SetEnabled(false);
    moveStick->Hold({1, 0});
    Aim({-1, 0});
    Zombie("Z", {0, 0, -10});
    // A velocity the component would overwrite if it ran. The body is weightless, so the value
    // should survive all 20 frames.
    body->SetVelocity({0, 0, -1});
    const float modelHeading = Heading(*model);
    world->Frames(20);
    EXPECT_NEAR(body->velocity().z, -1, 1e-5f);
    EXPECT_NEAR(body->velocity().x, 0, 1e-5f);
    EXPECT_EQ(anim->GetFloat("JoystickHorizontal"), 0);
    EXPECT_NEAR(Heading(*model), modelHeading, 1e-4f);
    EXPECT_NEAR(Heading(*survivor), 0, 1e-4f);
    EXPECT_EQ(movement->target.get(), nullptr);
    // The joystick is still held, so a single frame after switching on is enough to walk at full
    // speed.
    movement->SetEnabled(true);
    world->Frames(1);
    EXPECT_NEAR(body->velocity().x, 3, 1e-5f);
    EXPECT_EQ(anim->GetFloat("JoystickHorizontal"), 1);
  }
}

// Missing partners are left null and must not stop the rest. Here the turned transform is the
// survivor itself: without an aiming joystick manual mode leaves it at 0, while automatic mode
// turns it to the zombie on its left at 270. ResetMovement is also called with no joystick to
// release.
TEST_F(CharacterMovementTest, WithNothingToFindItStillAimsAtZombies) {
  for (int control : {0, 1}) {
    SCOPED_TRACE(control);
    Load(control, "", kBareScene);
    EXPECT_EQ(movement->rb.get(), nullptr);
    EXPECT_EQ(movement->anim.get(), nullptr);
    EXPECT_EQ(movement->moveJoystick.get(), nullptr);
    EXPECT_EQ(movement->rotateJoystick.get(), nullptr);
    GameObject& z = Zombie("Z", {-5, 0, 0});
    world->Frames(100);
    movement->ResetMovement();
    EXPECT_EQ(movement->target.get(), control ? &z.transform() : nullptr);
    EXPECT_NEAR(Heading(*survivor), control ? 270 : 0, 1e-2f);
  }
}

TEST_F(CharacterMovementTest, ASceneWithoutTheTurnedTransformDoesNotLoad) {
  WriteFile(assets / "scenes/Field.json", R"({ "objects": [
    { "name": "Survivor", "components": [ { "type": "CharacterMovement" } ] } ] })");
  // Built by hand because Load asserts that loading succeeds. The game types are registered first,
  // so the failure is about the absent field and not about an unknown component; the message has
  // to name both the field and the object.
  World w(assets);
  RegisterGameTypes(w.app.types());
  std::string error;
  EXPECT_FALSE(w.app.LoadSceneNow("Field", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("character"));
  EXPECT_THAT(error, ::testing::HasSubstr("Survivor"));
}

}  // namespace
}  // namespace nf::test
