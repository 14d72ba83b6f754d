#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "character/CircleJoystick.h"
#include "game/GameTypes.h"
#include "platform/ui/UI.h"

#include <cmath>

namespace nf::test {
namespace {

// The aiming joystick on a canvas of the 1280x720 reference size: its background, a disc of
// radius 100 centred at (1000, 200) once the set-up has moved its pivot from the corner to the
// middle, and the handle inside it, whose anchors and pivot the set-up also centres.
constexpr const char* kScene = R"({ "objects": [
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Aim", "tag": "RotateJoystick", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [1000, 200], "sizeDelta": [200, 200] },
          { "type": "CircleJoystick", "background": "@UI/Aim/Background:RectTransform",
            "handle": "@UI/Aim/Background/Handle:RectTransform" JOYSTICK } ],
        "children": [
          { "name": "Background", "components": [
              { "type": "RectTransform", "pivot": [0, 0], "sizeDelta": [200, 200] },
              { "type": "Image", "cornerRadius": 100 } ],
            "children": [
              { "name": "Handle", "components": [
                  { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                    "pivot": [1, 0], "sizeDelta": [80, 80] },
                  { "type": "Image", "cornerRadius": 40, "raycastTarget": false } ] } ] } ] } ] } ] })";

// Turns degrees into the radians that sine and cosine take: 22.5 becomes about 0.3927.
constexpr float kDegrees = 3.14159265358979323846f / 180;

class CircleJoystickTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  // These point into the loaded scene and own nothing; they are null until Load fills them.
  CircleJoystick* stick = nullptr;
  RectTransform* handle = nullptr;
  RectTransform* background = nullptr;

  /// The scene with extra joystick fields (",\"deadZone\": 0.2"), and its parent `UI` made a
  /// plain element when `inCanvas` is false.
  void Load(const std::string& fields = "", bool inCanvas = true) {
    std::string scene = kScene;
    // The template is not valid JSON until the marker is replaced, if only by nothing. The search
    // is case-sensitive, so it passes over RotateJoystick and CircleJoystick. The canvas text
    // includes its comma, so that the component list stays valid once it is cut out.
    const std::string marker = "JOYSTICK", canvas = R"({ "type": "Canvas" }, )";
    scene.replace(scene.find(marker), marker.size(), fields);
    if (!inCanvas) scene.replace(scene.find(canvas), canvas.size(), "");
    WriteFile(assets / "scenes/Aim.json", scene);
    world = GameWorld(assets);
    // ASSERT returns without a value, so Load has to be void; on a failure here the pointers stay
    // null.
    ASSERT_TRUE(LoadScene(*world, "Aim"));
    stick = world->scene().Find("UI/Aim")->GetComponent<CircleJoystick>();
    background = world->scene().Find("UI/Aim/Background")->GetComponent<RectTransform>();
    handle = world->scene().Find("UI/Aim/Background/Handle")->GetComponent<RectTransform>();
  }
  UiSystem& ui() { return *world->app.system<UiSystem>(); }
  /// A press at the background's centre, then a drag to `radii` radii from it.
  void PressAndDragTo(const Vec2& radii, const Vec2& centre = {1000, 200}, float radius = 100) {
    ui().Press(0, centre);
    // With the defaults, radii of (0.3, -0.4) put the finger at (1030, 160). Pointer 0 stays down,
    // so a caller that wants another press releases it first.
    ui().Drag(0, centre + radii * radius);
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }
};

// The default tolerance suits directions, which are around one in size. Handle positions run to
// 200 units, where float rounding is coarser, so callers pass 1e-3 for them.
void ExpectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(CircleJoystickTest, UntouchedItPointsUpWithTheHandleAbove) {
  Load();
  world->Frames(2);
  EXPECT_EQ(stick->Direction(), Vec2(0, 1));
  EXPECT_EQ(stick->Horizontal(), 0);
  EXPECT_EQ(stick->Vertical(), 1);
  EXPECT_FALSE(stick->isPressed);
  // At the top inside the rim: the radius (100) less half the handle (40), so that it lies
  // within the control's rectangle, which the controls around keep clear of.
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 60));
  EXPECT_EQ(handle->anchorMin, Vec2(0.5f, 0.5f));
  EXPECT_EQ(handle->anchorMax, Vec2(0.5f, 0.5f));
  EXPECT_EQ(handle->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(background->pivot, Vec2(0.5f, 0.5f));
  EXPECT_TRUE(Errors().empty());
}

// Each case on a fresh press: the joystick's options, where the finger goes (in radii from the
// centre), and what the joystick then reports and where its handle stands (in canvas units).
TEST_F(CircleJoystickTest, APressAndADragReportTheDeflectionAsTheOptionsShapeIt) {
  Load();
  struct Options {
    float handleRange = 1, deadZone = 0;
    AxisOptions axes = AxisOptions::Both;
    bool snapX = false, snapY = false;
  };
  struct Case {
    const char* what;
    Options options;
    // The direction is taken after snapping and the handle before it. At 22.5 degrees the finger
    // is at about (0.191, 0.462): snapping x reports (1, 0.462), yet the handle stands at (19.1,
    // 46.2).
    Vec2 finger, direction, handleAt;
  };
  // A point half a radius out, `degrees` clockwise from up.
  auto at = [](float degrees) {
    // The angle starts at up, so sine gives x and cosine gives y: 160 degrees is about (0.171,
    // -0.470).
    return Vec2(std::sin(degrees * kDegrees), std::cos(degrees * kDegrees)) * 0.5f;
  };
  auto with = [](Vec2 v, int axis, float value) {
    v[axis] = value;
    return v;
  };
  // The angles lie on both sides of where snapping changes its answer: x becomes a whole step at
  // 22.5 degrees from up but zero at 20, and y a whole step at 67.5 but zero at 70. At 160 degrees
  // the finger is 20 from down, which also zeroes x.
  const Vec2 up = at(22.5f), left = at(-22.5f), in = at(20), down = at(160);
  const Vec2 side = at(67.5f), near = at(70);
  // With one axis the angle no longer decides: (-0.05, 0.9) is about 3 degrees off up, yet x still
  // becomes -1.
  const Options oneAxis{.axes = AxisOptions::Horizontal, .snapX = true};
  // A finger inside the dead zone, its edge included, is pushed out to full deflection, not to
  // zero. The axis limit comes before the clamp to the rim: (1.5, 0.8) becomes (1.5, 0) and then
  // (1, 0), whereas clamping first would leave x at about 0.88.
  const Case cases[] = {
      {"inside the rim, as measured", {}, {0.3f, -0.4f}, {0.3f, -0.4f}, {30, -40}},
      {"far beyond the rim: on the rim", {}, {3, 4}, {0.6f, 0.8f}, {60, 80}},
      {"beyond, half the travel", {.handleRange = 0.5f}, {-3, -4}, {-0.6f, -0.8f}, {-30, -40}},
      {"at the very centre", {}, {0, 0}, {0, 0}, {0, 0}},
      {"a tenth out, dead zone 0.2", {.deadZone = 0.2f}, {0.1f, 0}, {1, 0}, {100, 0}},
      {"on the dead zone's edge", {.deadZone = 0.25f}, {0, -0.25f}, {0, -1}, {0, -100}},
      {"half out, dead zone 0.2", {.deadZone = 0.2f}, {0.5f, 0}, {0.5f, 0}, {50, 0}},
      {"horizontal only", {.axes = AxisOptions::Horizontal}, {0.5f, 0.8f}, {0.5f, 0}, {50, 0}},
      {"horizontal, beyond", {.axes = AxisOptions::Horizontal}, {1.5f, 0.8f}, {1, 0}, {100, 0}},
      {"vertical only", {.axes = AxisOptions::Vertical}, {0.5f, -0.8f}, {0, -0.8f}, {0, -80}},
      {"x at 22.5 degrees", {.snapX = true}, up, with(up, 0, 1), up * 100.0f},
      {"x at -22.5 degrees", {.snapX = true}, left, with(left, 0, -1), left * 100.0f},
      {"x at 20 degrees: zero", {.snapX = true}, in, with(in, 0, 0), in * 100.0f},
      {"x at 160 degrees: zero", {.snapX = true}, down, with(down, 0, 0), down * 100.0f},
      {"y at 67.5 degrees", {.snapY = true}, side, with(side, 1, 1), side * 100.0f},
      {"y at 70 degrees: zero", {.snapY = true}, near, with(near, 1, 0), near * 100.0f},
      {"y snapped down", {.snapY = true}, {0.1f, -0.6f}, {0.1f, -1}, {10, -60}},
      {"x, one axis: a whole step", oneAxis, {-0.05f, 0.9f}, {-1, 0}, {-5, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // All five options are written for each case, so none carries over from the case before.
    stick->SetHandleRange(k.options.handleRange);
    stick->SetDeadZone(k.options.deadZone);
    stick->SetAxisOptions(k.options.axes);
    stick->SetSnapX(k.options.snapX);
    stick->SetSnapY(k.options.snapY);
    PressAndDragTo(k.finger);
    ExpectNear(stick->Direction(), k.direction);
    ExpectNear(handle->anchoredPosition, k.handleAt, 1e-3f);
    EXPECT_TRUE(stick->isPressed);
    ui().Release(0, Vec2(1000, 200) + k.finger * 100.0f);
  }
}

TEST_F(CircleJoystickTest, APressAloneMeasuresTheFingerAndTheReleaseKeepsTheLastDirection) {
  Load();
  ui().Press(0, {1000, 150});  // half a radius down
  ExpectNear(stick->Direction(), {0, -0.5f});
  EXPECT_TRUE(stick->isPressed);
  // The offset (80, 60) is exactly 100 long, so the finger is on the rim and the direction is
  // (0.8, 0.6).
  ui().Drag(0, {1080, 260});
  ui().Release(0, {1300, 900});  // the release's position changes nothing
  EXPECT_FALSE(stick->isPressed);
  ExpectNear(stick->Direction(), {0.8f, 0.6f});
  ExpectNear(handle->anchoredPosition, {80, 60}, 1e-3f);
  // Later frames must not spring the stick back to its resting (0, 1).
  world->Frames(3);
  ExpectNear(stick->Direction(), {0.8f, 0.6f});
  EXPECT_FALSE(stick->isPressed);
}

TEST_F(CircleJoystickTest, ADragNeverSetsThePressThatAResetCleared) {
  Load();
  ui().Press(0, {1000, 250});
  EXPECT_TRUE(stick->isPressed);
  stick->isPressed = false;  // the survivor died with the finger still down
  // The drag still measures, 50 of 100 to the right, but it leaves the flag down until the next
  // press.
  ui().Drag(0, {1050, 200});
  EXPECT_FALSE(stick->isPressed);
  ExpectNear(stick->Direction(), {0.5f, 0});
  ui().Release(0, {1050, 200});
  ui().Press(0, {1050, 200});
  EXPECT_TRUE(stick->isPressed);
}

TEST_F(CircleJoystickTest, NegativeTravelAndDeadZoneFromDataOrWritersAreStoredAsTheirSize) {
  Load(R"(, "handleRange": -0.5, "deadZone": -0.2)");
  EXPECT_FLOAT_EQ(stick->HandleRange(), 0.5f);
  EXPECT_FLOAT_EQ(stick->DeadZone(), 0.2f);
  stick->SetDeadZone(-0.3f);
  EXPECT_FLOAT_EQ(stick->DeadZone(), 0.3f);
  stick->SetHandleRange(-2);
  EXPECT_FLOAT_EQ(stick->HandleRange(), 2);
  // The stored dead zone is what a drag uses: a quarter out lies within 0.3.
  PressAndDragTo({-0.25f, 0});
  ExpectNear(stick->Direction(), {-1, 0});
  // The direction -1 times the range 2 times the radius 100: a range above one carries the handle
  // past the rim.
  ExpectNear(handle->anchoredPosition, {-200, 0}, 1e-3f);
}

TEST_F(CircleJoystickTest, DataOptionsShapeTheInput) {
  Load(R"(, "axisOptions": "Vertical", "snapY": true)");
  EXPECT_EQ(stick->GetAxisOptions(), AxisOptions::Vertical);
  EXPECT_TRUE(stick->SnapY());
  EXPECT_FALSE(stick->SnapX());
  // The axis limit leaves (0, 0.2), and snapping makes that a whole step up. The handle keeps the
  // unsnapped 0.2 of 100, which is 20.
  PressAndDragTo({0.7f, 0.2f});
  ExpectNear(stick->Direction(), {0, 1});
  ExpectNear(handle->anchoredPosition, {0, 20}, 1e-3f);
}

TEST_F(CircleJoystickTest, OnAScaledCanvasTheFingerIsMeasuredInScreenPixels) {
  Load();
  // Twice the reference size: every canvas unit covers two pixels, the centre is at
  // (2000, 400) and the radius 200 pixels.
  world->app.SetScreenSize(2560, 1440);
  // The pixel positions below hold only for this factor; 2560/1280 and 1440/720 both give 2.
  ASSERT_FLOAT_EQ(world->scene().Find("UI")->GetComponent<Canvas>()->scaleFactor(), 2);
  PressAndDragTo({0.5f, 0}, {2000, 400}, 200);
  ExpectNear(stick->Direction(), {0.5f, 0});
  ExpectNear(handle->anchoredPosition, {50, 0}, 1e-3f);
  // The offset (-120, 160) over 200 pixels gives (-0.6, 0.8), while the handle moves in canvas
  // units, to (-60, 80) and not (-120, 160).
  ui().Drag(0, {2000 - 120, 400 + 160});
  ExpectNear(stick->Direction(), {-0.6f, 0.8f});
  ExpectNear(handle->anchoredPosition, {-60, 80}, 1e-3f);
}

TEST_F(CircleJoystickTest, OutsideACanvasTheSetUpSaysSoAndPointersDoNotBreakIt) {
  Load("", false);
  EXPECT_THAT(Errors(), ::testing::ElementsAre("The Joystick is not placed inside a canvas"));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 60));
  PointerEvent e;
  e.pointerId = 0;
  e.position = {40, 70};
  stick->OnPointerDown(e);
  EXPECT_TRUE(stick->isPressed);
  EXPECT_TRUE(std::isfinite(stick->Horizontal()) && std::isfinite(stick->Vertical()));
  EXPECT_LE(glm::length(stick->Direction()), 1 + 1e-6f);
  stick->OnPointerUp(e);
  EXPECT_FALSE(stick->isPressed);
  world->Frames(2);
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace nf::test
