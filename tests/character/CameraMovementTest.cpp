#include "../platform/TestSupport.h"
#include "platform/engine/Engine.h"

#include "character/CameraMovement.h"
#include "core/GameLogic.h"
#include "game/GameTypes.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace nf::test {
namespace {

// The camera looks straight down through a 90-degree field of view with its near plane at 0.5:
// on the 1280x720 screen one pixel of a drag is 1/720 of a world unit on that plane, so a drag
// moves the view 40/720 units per pixel, against the drag. The game state is switched off (its
// day and night would run by themselves); each test sets its state. The canvas holds a button
// in the lower-left corner and a plain picture in the upper-right one.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
      { "type": "GameLogic", "enabled": false, "mapGrid": "@Grid", "dayLight": "@Sun:Light",
        "nightLight": "@Lamp", "fogOfWar": "@Fog:MeshRenderer", "gamePanel": "@UI/Panel",
        "buildingListPanel": "@UI/Panel", "moneyText": "@UI/Label:Text",
        "fuelText": "@UI/Label:Text", "nightText": "@UI/Label:Text", "popUpText": "@UI/Label",
        "gameOverPanel": "@UI/Panel", "currentNights": "@UI/Label:Text",
        "bestNights": "@UI/Label:Text" } ] },
  { "name": "Survivor", "tag": "Character", "transform": { "position": [2, 1, -3] } },
  { "name": "View", "tag": "MainCamera",
    "transform": { "position": [0, 6.5, -4], "rotation": [90, 0, 0] }, "components": [
      { "type": "Camera", "fieldOfView": 90, "nearClipPlane": 0.5 },
      { "type": "CameraMovement", "smoothSpeed": 1, "offset": [0, 9, -5],
        "minPos": [-20, 0, -25], "maxPos": [20, 0, 15] } ] },
  { "name": "Grid" },
  { "name": "Lamp" },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "Fog", "components": [ { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Fog" } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Panel", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] } ] },
      { "name": "Label", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
      { "name": "Shop", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [200, 100] },
          { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Badge", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [1080, 620], "sizeDelta": [200, 100] },
          { "type": "Image" } ] } ] } ] })";

constexpr float kPerPixel = 40.0f / 720;
constexpr Vec2 kOpenMap{640, 360};
constexpr Vec2 kOnShop{100, 50};
constexpr Vec2 kOnBadge{1180, 670};

class CameraMovementTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<Application> app;
  GameLogic* logic = nullptr;
  CameraMovement* movement = nullptr;
  Transform* view = nullptr;
  Transform* survivor = nullptr;

  void Load(Platform platform = Platform::Desktop, const std::string& scene = kScene) {
    WriteFile(assets / "Resources/Materials/Fog.json",
              R"({ "shader": "Fog", "floats": { "_FogRadius": 50 } })");
    WriteFile(assets / "scenes/Outpost.json", scene);
    ApplicationConfig config = World::Config(assets, 7);
    config.platform = platform;
    app = std::make_unique<Engine>(config);
    RegisterGameTypes(app->types());
    std::string error;
    ASSERT_TRUE(app->LoadSceneNow("Outpost", &error)) << error;
    logic = app->scene().Find("Core")->GetComponent<GameLogic>();
    movement = app->scene().Find("View")->GetComponent<CameraMovement>();
    view = &movement->transform();
    survivor = &app->scene().Find("Survivor")->transform();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      app->RunFrame(World::kFrame);
  }
  Input& input() { return *app->system<Input>(); }
  /// The camera placed at (x, 6.5, z) for the drags to start from.
  void Place(float x, float z) { view->SetPosition({x, 6.5f, z}); }
  void ExpectAt(float x, float z) {
    EXPECT_NEAR(view->position().x, x, 1e-3f);
    EXPECT_FLOAT_EQ(view->position().y, 6.5f);
    EXPECT_NEAR(view->position().z, z, 1e-3f);
  }
};

TEST_F(CameraMovementTest, ItFindsTheGameStateTheSurvivorAndItsCamera) {
  Load();
  EXPECT_EQ(movement->gameLogic.get(), logic);
  EXPECT_EQ(movement->player.get(), survivor);
  EXPECT_EQ(movement->cam.get(), app->scene().Find("View")->GetComponent<Camera>());
}

TEST_F(CameraMovementTest, TheCameraStaysAtTheSameHeightInEveryStateWhateverTheOffset) {
  Load();
  struct Case {
    StatusMode mode;
    float offsetY, survivorY;
  } cases[] = {{StatusMode::Play, 9, 1},     {StatusMode::Play, -30, 4},
               {StatusMode::Play, 0, -2},    {StatusMode::Build, 9, 1},
               {StatusMode::Waiting, 50, 0}, {StatusMode::Build, -3, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.offsetY);
    logic->statusMode = c.mode;
    movement->offset.y = c.offsetY;
    survivor->SetPosition({2, c.survivorY, -3});
    view->SetPosition({1, 40, 2});
    Frames(1);
    EXPECT_FLOAT_EQ(view->position().y, 6.5f);
  }
}

TEST_F(CameraMovementTest, ByNightItGlidesTowardTheSurvivorByAFixedFractionEachFrame) {
  Load();
  logic->statusMode = StatusMode::Play;
  struct Case {
    float smoothSpeed;
    double frameTime;
    Vec2 expected;  // x and z after one frame from (-8, 6.5, 12), the follow point (2, -8)
  } cases[] = {
      {1, 0.02, {2, -8}},       {1, 0.25, {2, -8}}, {0, 0.02, {-8, 12}},  {0.25f, 0.02, {-5.5f, 7}},
      {0.25f, 0.2, {-5.5f, 7}}, {3, 0.02, {2, -8}}, {-1, 0.02, {-8, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.smoothSpeed << " over " << c.frameTime << " s");
    movement->smoothSpeed = c.smoothSpeed;
    Place(-8, 12);
    app->RunFrame(c.frameTime);
    ExpectAt(c.expected.x, c.expected.y);
  }
  // With the whole way each frame it keeps up with the survivor as it walks.
  movement->smoothSpeed = 1;
  for (int step = 0; step < 5; ++step) {
    survivor->SetPosition({-3.0f + step, 0, 4.0f - 2 * step});
    Frames(1);
    ExpectAt(-3.0f + step, -1.0f - 2 * step);
  }
}

TEST_F(CameraMovementTest, TheBoundsHoldWhileFollowing) {
  Load();
  logic->statusMode = StatusMode::Play;
  struct Case {
    Vec3 survivorAt;
    Vec2 expected;
  } cases[] = {{{30, 0, 0}, {20, -5}},  {{-30, 0, 0}, {-20, -5}}, {{0, 0, 25}, {0, 15}},
               {{0, 0, -40}, {0, -25}}, {{99, 3, 99}, {20, 15}},  {{20, 0, 20}, {20, 15}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.survivorAt.x << ", " << c.survivorAt.z);
    survivor->SetPosition(c.survivorAt);
    Frames(1);
    ExpectAt(c.expected.x, c.expected.y);
  }
}

TEST_F(CameraMovementTest, ByDayAndAfterTheGameTheCameraDoesNotFollow) {
  Load();
  for (StatusMode mode : {StatusMode::Build, StatusMode::Waiting}) {
    SCOPED_TRACE(static_cast<int>(mode));
    logic->statusMode = mode;
    Place(5, 5);
    survivor->SetPosition({-10, 0, -10});
    Frames(10);
    ExpectAt(5, 5);
  }
  // The night brings it back to the survivor from wherever the day left it.
  logic->statusMode = StatusMode::Play;
  Frames(1);
  ExpectAt(-10, -15);
}

TEST_F(CameraMovementTest, TheMouseDragsTheViewAgainstTheDragByDayAndAfterTheGame) {
  Load();
  for (StatusMode mode : {StatusMode::Build, StatusMode::Waiting}) {
    SCOPED_TRACE(static_cast<int>(mode));
    logic->statusMode = mode;
    Place(1, -2);
    input().MouseDown(kOpenMap);
    Frames(1);
    ExpectAt(1, -2);
    EXPECT_EQ(movement->camPos, Vec3(1, 6.5f, -2));
    EXPECT_EQ(movement->startPos, Vec3(kOpenMap, 0));
    input().MouseMove(kOpenMap + Vec2(72, 0));  // right: the view goes left
    Frames(1);
    ExpectAt(1 - 72 * kPerPixel, -2);
    input().MouseMove(kOpenMap + Vec2(-36, -144));  // measured from where the drag began
    Frames(1);
    ExpectAt(1 + 36 * kPerPixel, -2 + 144 * kPerPixel);
    EXPECT_EQ(movement->currentPos, Vec3(kOpenMap + Vec2(-36, -144), 0));
    input().MouseUp(kOpenMap + Vec2(-36, -144));
    input().MouseMove(kOpenMap + Vec2(300, 300));  // the button is up: no drag
    Frames(2);
    ExpectAt(1 + 36 * kPerPixel, -2 + 144 * kPerPixel);
  }
}

TEST_F(CameraMovementTest, ADragPastTheBoundsStopsAtThem) {
  Load();
  logic->statusMode = StatusMode::Build;
  Place(10, 0);
  input().MouseDown(kOpenMap);
  Frames(1);
  input().MouseMove(kOpenMap + Vec2(-400, 0));  // 22.2 units to the right: past 20
  Frames(1);
  ExpectAt(20, 0);
  input().MouseMove(kOpenMap + Vec2(0, 720));  // 40 units back: past -25
  Frames(1);
  ExpectAt(10, -25);
  input().MouseUp(kOpenMap);
  Frames(1);
}

TEST_F(CameraMovementTest, ByNightNeitherTheMouseNorATouchMovesTheCamera) {
  Load();
  logic->statusMode = StatusMode::Play;
  movement->smoothSpeed = 0;
  Place(3, 3);
  input().MouseDown(kOpenMap);
  input().PointerDown(0, kOpenMap);
  Frames(1);
  input().MouseMove(kOpenMap + Vec2(200, 100));
  input().PointerMove(0, kOpenMap + Vec2(200, 100));
  Frames(3);
  ExpectAt(3, 3);
  EXPECT_EQ(movement->startPos, Vec3(0, 0, 0));
}

TEST_F(CameraMovementTest, TheMouseOverAnyElementDoesNotDrag) {
  Load();
  logic->statusMode = StatusMode::Build;
  for (Vec2 element : {kOnShop, kOnBadge}) {
    SCOPED_TRACE(element.x);
    Place(0, 0);
    input().MouseDown(element);
    Frames(1);
    input().MouseMove(element + Vec2(30, 20));  // still over it
    Frames(1);
    ExpectAt(0, 0);
    input().MouseUp(element + Vec2(30, 20));
    Frames(1);
  }
}

TEST_F(CameraMovementTest, OnTheDesktopTouchesDoNotDrag) {
  Load(Platform::Desktop);
  logic->statusMode = StatusMode::Build;
  Place(0, 0);
  input().PointerDown(2, kOpenMap);
  Frames(1);
  input().PointerMove(2, kOpenMap + Vec2(100, 100));
  Frames(2);
  ExpectAt(0, 0);
}

TEST_F(CameraMovementTest, OnThePhoneTheFirstTouchDragsAndTheOthersAreIgnored) {
  Load(Platform::Touch);
  logic->statusMode = StatusMode::Build;
  Place(-4, 2);
  input().PointerDown(7, kOpenMap);
  Frames(1);
  input().PointerDown(3, {900, 500});
  Frames(1);
  ExpectAt(-4, 2);
  input().PointerMove(3, {1000, 600});  // the second finger
  Frames(1);
  ExpectAt(-4, 2);
  input().PointerMove(7, kOpenMap + Vec2(0, 72));  // the first: up, so the view goes down
  Frames(1);
  ExpectAt(-4, 2 - 72 * kPerPixel);
  Frames(2);  // resting fingers change nothing
  ExpectAt(-4, 2 - 72 * kPerPixel);
  input().PointerUp(7, kOpenMap + Vec2(0, 72));
  Frames(1);
  // The other finger is now the first; it moved before, but only its next move counts, and
  // against the drag that began last.
  input().PointerMove(3, kOpenMap + Vec2(72, 180));
  Frames(1);
  ExpectAt(-4 - 72 * kPerPixel, 2 - 180 * kPerPixel);
}

TEST_F(CameraMovementTest, OnThePhoneTheMouseDragsOnlyAsTheFingerItStandsFor) {
  Load(Platform::Touch);
  logic->statusMode = StatusMode::Waiting;
  Place(0, 0);
  input().MouseDown(kOpenMap);
  Frames(1);
  EXPECT_FALSE(input().GetMouseButton(0));
  input().MouseMove(kOpenMap + Vec2(-72, 0));
  Frames(1);
  ExpectAt(72 * kPerPixel, 0);
}

TEST_F(CameraMovementTest, ATouchThatBeginsOnASelectedElementStartsNoDrag) {
  Load(Platform::Touch);
  logic->statusMode = StatusMode::Build;
  Place(0, 0);
  // A first drag over the open map: from (640, 360) by 72 pixels to the right.
  input().PointerDown(0, kOpenMap);
  Frames(1);
  input().PointerMove(0, kOpenMap + Vec2(72, 0));
  Frames(1);
  ExpectAt(-72 * kPerPixel, 0);
  input().PointerUp(0, kOpenMap + Vec2(72, 0));
  Frames(1);

  // A touch on the button selects it and starts nothing; its moves over the button do nothing.
  Place(5, 5);
  input().PointerDown(1, kOnShop);
  Frames(1);
  ASSERT_NE(app->system<UiSystem>()->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(movement->startPos, Vec3(kOpenMap, 0));
  input().PointerMove(1, kOnShop + Vec2(20, 10));
  Frames(1);
  ExpectAt(5, 5);
  // Off the button it drags, measured from the previous drag's start and camera position.
  input().PointerMove(1, {700, 420});
  Frames(1);
  ExpectAt(0 - 60 * kPerPixel, 0 - 60 * kPerPixel);
  input().PointerUp(1, {700, 420});
  Frames(1);

  // A picture that nothing selects does not stop a drag.
  Place(1, 1);
  input().PointerDown(2, kOnBadge);
  Frames(1);
  EXPECT_EQ(app->system<UiSystem>()->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(movement->camPos, Vec3(1, 6.5f, 1));
  input().PointerMove(2, kOnBadge + Vec2(-36, 0));
  Frames(1);
  ExpectAt(1 + 36 * kPerPixel, 1);
}

// The maps' camera (58 degrees down, 62 degrees of view, 6.5 high): a landscape screen already
// shows more than the grid across the top of the view; an upright one makes it climb, more the
// narrower the screen and the wider the grid.
TEST(CameraFit, TheFittedHeightForTheScreensShape) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    float width, fieldOfView, aspect, pitch, expected;
  } cases[] = {
      {21, 62, 16.0f / 9, 58, 6.5f},
      {21, 62, 2340.0f / 1080, 58, 6.5f},
      {21, 62, 9.0f / 16, 58, 16.4541f},
      {21, 62, 0.75f, 58, 12.3406f},
      {23, 62, 9.0f / 16, 58, 18.0212f},
      {15, 62, 0.45f, 58, 14.6912f},
      {20, 90, 1, 90, 10},            // straight down: the half-width is the height
      {21, 62, 9.0f / 16, 20, 6.5f},  // the top of the view is over the horizon
      {0, 62, 9.0f / 16, 58, 6.5f},
      {-5, 62, 9.0f / 16, 58, 6.5f},
      {kNaN, 62, 9.0f / 16, 58, 6.5f},
      {21, 62, kNaN, 58, 6.5f},
      {21, 62, 0, 58, 6.5f},
      {21, 0, 9.0f / 16, 58, 6.5f},
      {kInfinity, 62, 9.0f / 16, 58, 6.5f},
      {21, 62, 9.0f / 16, kNaN, 6.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, fov " << c.fieldOfView << ", aspect "
                                    << c.aspect << ", pitch " << c.pitch);
    EXPECT_NEAR(CameraMovement::FitHeight(6.5f, c.width, c.fieldOfView, c.aspect, c.pitch),
                c.expected, 1e-3f);
  }
}

// Looking straight down through 90 degrees, 20 units fit across a 720x1280 screen from 20 / 2 /
// (720 / 1280) = 17.78 up; a 1280x720 one shows 23 units from the usual 6.5.
TEST_F(CameraMovementTest, OnANarrowScreenItClimbsUntilTheWidthFitsAndComesBackOnAWideOne) {
  Load();
  logic->statusMode = StatusMode::Play;
  movement->fitWidth = 20;
  Frames(1);
  ExpectAt(2, -8);
  app->SetScreenSize(720, 1280);
  Frames(1);
  EXPECT_NEAR(view->position().y, 17.7778f, 1e-3f);
  EXPECT_NEAR(view->position().x, 2, 1e-3f);
  EXPECT_NEAR(view->position().z, -8, 1e-3f);
  // It still follows, and the bounds hold its place under the climb.
  survivor->SetPosition({60, 0, 0});
  Frames(1);
  EXPECT_NEAR(view->position().x, 20, 1e-3f);
  EXPECT_NEAR(view->position().y, 17.7778f, 1e-3f);
  app->SetScreenSize(1280, 720);
  Frames(1);
  ExpectAt(20, -5);
}

// Without a width of its own it fits the grid of the map's set-up: 16 tiles of 1.25 units.
// The clear part of the screen is the roomiest rectangle the listed pieces leave, each with the
// buttons under it (here one hanging below the badge, outside its rectangle), and a hidden piece
// leaves its place free.
TEST_F(CameraMovementTest, TheClearPartIsWhatTheListedPiecesAndTheirButtonsLeave) {
  std::string scene = kScene;
  const std::string badge = R"({ "type": "Image" } ] } ] } ] })";
  ASSERT_NE(scene.find(badge), std::string::npos);
  scene.replace(scene.find(badge), badge.size(), R"({ "type": "Image" } ], "children": [
      { "name": "Close", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [1, 1],
            "sizeDelta": [100, 100] },
          { "type": "Image" }, { "type": "Button" } ] } ] } ] } ] })");
  Load(Platform::Desktop, scene);
  GameObject& ui = *app->scene().Find("UI");
  movement->hudCover = {ui.transform().Find("Shop")->gameObject().GetComponent<RectTransform>(),
                        ui.transform().Find("Badge")->gameObject().GetComponent<RectTransform>()};
  Frames(1);
  // The shop covers 0-200 x 0-100, the badge 1080-1280 x 620-720 and its button 980-1080 x
  // 520-620: the roomiest free part is left of the button and above the shop.
  Rect clear = movement->clearArea();
  EXPECT_FLOAT_EQ(clear.min.x, 0);
  EXPECT_FLOAT_EQ(clear.min.y, 100);
  EXPECT_FLOAT_EQ(clear.max().x, 980);
  EXPECT_FLOAT_EQ(clear.max().y, 720);

  ui.transform().Find("Badge")->gameObject().SetActive(false);
  Frames(1);
  clear = movement->clearArea();
  EXPECT_FLOAT_EQ(clear.min.x, 0);
  EXPECT_FLOAT_EQ(clear.min.y, 100);
  EXPECT_FLOAT_EQ(clear.max().x, 1280);
  EXPECT_FLOAT_EQ(clear.max().y, 720);
}

TEST_F(CameraMovementTest, ByDefaultItFitsTheWidthOfTheMapsGrid) {
  std::string scene = kScene;
  const std::string core = R"("bestNights": "@UI/Label:Text" })";
  ASSERT_NE(scene.find(core), std::string::npos);
  scene.replace(
      scene.find(core), core.size(),
      std::string(core) +
          R"(, { "type": "MapSetup", "mapGrid": "@Grid", "sizeX": 16, "sizeZ": 4, "tileSize": 1.25 })");
  Load(Platform::Desktop, scene);
  logic->statusMode = StatusMode::Play;
  app->SetScreenSize(720, 1280);
  Frames(1);
  EXPECT_NEAR(view->position().y, 20 / 2 / (720.0f / 1280), 1e-3f);
}

// A pitched camera backs off along its view: the ground point at the screen's centre stays.
TEST_F(CameraMovementTest, ItBacksOffAlongItsViewSoTheCentreOfTheViewStays) {
  Load();
  logic->statusMode = StatusMode::Build;
  // The maps' own camera: 58 degrees down through 62 degrees of view.
  view->SetEulerAngles({58, 0, 0});
  movement->cam.get()->fieldOfView = 62;
  movement->fitWidth = 21;
  const auto groundAtCentre = [&] {
    const Vec3 p = view->position(), f = view->forward();
    return p + f * (p.y / -f.y);
  };
  Place(3, -4);
  Frames(1);
  ExpectAt(3, -4);
  const Vec3 centre = groundAtCentre();
  app->SetScreenSize(720, 1280);
  for (int frame = 0; frame < 3; ++frame) {
    Frames(1);
    EXPECT_NEAR(view->position().y, 16.4541f, 1e-3f);
    EXPECT_NEAR(groundAtCentre().x, centre.x, 1e-3f);
    EXPECT_NEAR(groundAtCentre().z, centre.z, 1e-3f);
  }
  EXPECT_NEAR(movement->backOff.z, -(16.4541f - 6.5f) / std::tan(58 * kDegToRad), 1e-3f);
}

TEST_F(CameraMovementTest, AShakeTremblesOnTopOfTheFollowFadesOutAndLeavesItWhereItWas) {
  // The same night twice, one with a shake: the shaken view is off by no more than the shake's
  // strength at each frame, and back on the follow once it has faded.
  auto run = [&](bool shake) {
    Load();
    logic->statusMode = StatusMode::Play;
    movement->smoothSpeed = 0.2f;
    Place(-8, 12);
    std::vector<Vec3> path;
    for (int frame = 0; frame < 40; ++frame) {
      if (shake && frame == 3) movement->Shake(0.4f, 0.5f);
      Frames(1);
      path.push_back(view->position());
    }
    return path;
  };
  const std::vector<Vec3> calm = run(false), shaken = run(true);
  float largest = 0, late = 0;
  for (size_t i = 0; i < calm.size(); ++i) {
    const float off = glm::distance(calm[i], shaken[i]);
    EXPECT_LE(off, 0.4f + 1e-4f) << i;
    EXPECT_FLOAT_EQ(shaken[i].y, 6.5f) << i;
    largest = std::max(largest, off);
    if (i >= 30) late = std::max(late, off);
  }
  EXPECT_GT(largest, 0.1f);
  EXPECT_LT(late, 1e-4f);  // faded after its half second (25 frames from the fourth)
  EXPECT_FALSE(movement->shaking());
  // Driven by the time alone: the same shake again moves the view the same way.
  EXPECT_EQ(run(true), shaken);
}

TEST_F(CameraMovementTest, AWeakerShakeDoesNotCutAStrongOneShortAndNonsenseIsIgnored) {
  Load();
  movement->Shake(0.5f, 1);
  Frames(5);
  movement->Shake(0.05f, 3);
  Frames(1);
  // Six frames of a second: 0.5 x (1 - 0.12)^2 left.
  EXPECT_NEAR(movement->shakeStrength(), 0.5f * 0.88f * 0.88f, 1e-4f);
  const float left = movement->shakeStrength();
  movement->Shake(std::nanf(""), 1);
  movement->Shake(1, -2);
  movement->Shake(-1, 1);
  EXPECT_FLOAT_EQ(movement->shakeStrength(), left);
  Frames(60);
  EXPECT_FALSE(movement->shaking());
  EXPECT_EQ(movement->shakeOffset(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace nf::test
