#include "TestSupport.h"

#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <array>
#include <limits>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

/// Records the operations buttons call on it, one of each argument kind.
class Recorder : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Flag(bool v) { calls.push_back(v ? "Flag(true)" : "Flag(false)"); }
  void Count(int v) { calls.push_back("Count(" + std::to_string(v) + ")"); }
  void Amount(float v) {
    calls.push_back("Amount(" + std::to_string(static_cast<int>(v * 10)) + "/10)");
  }
  void Name(std::string v) { calls.push_back("Name(" + v + ")"); }
  static void Describe(TypeBuilder<Recorder>& b) {
    b.Method("Hit", &Recorder::Hit);
    b.Method("Flag", &Recorder::Flag);
    b.Method("Count", &Recorder::Count);
    b.Method("Amount", &Recorder::Amount);
    b.Method("Name", &Recorder::Name);
  }
};

/// Logs the pointer notifications its element receives.
class PointerLog : public Behaviour, public PointerHandler {
 public:
  std::vector<std::string> events;
  void OnPointerDown(const PointerEvent&) override { events.push_back("down"); }
  void OnDrag(const PointerEvent& e) override {
    events.push_back("drag " + std::to_string(static_cast<int>(e.position.x)));
  }
  void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
  void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
};

// A 1280x720 screen and a canvas of the same reference size: one canvas unit is one pixel.
class UiTest : public ::testing::Test {
 protected:
  World w;
  UiSystem& ui = *w.app.system<UiSystem>();
  Input& input = *w.app.system<Input>();
  GameObject* canvas = nullptr;

  void SetUp() override {
    w.app.types().Register<Recorder>();
    canvas = &w.scene().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
  }
  /// An element whose lower-left corner is at `at`, of `size`, on the canvas or under `parent`.
  GameObject& Element(const std::string& name, const Vec2& at, const Vec2& size,
                      GameObject* parent = nullptr, bool image = true) {
    GameObject& o = w.scene().CreateGameObject(name, &(parent ? parent : canvas)->transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    const Vec2 parentMin = parent ? parent->GetComponent<RectTransform>()->rect().min : Vec2(0, 0);
    r.anchoredPosition = at - parentMin;
    r.sizeDelta = size;
    if (image) o.AddComponent<Image>();
    return o;
  }
  std::string Selected() const {
    GameObject* s = ui.currentSelectedGameObject();
    return s ? s->name() : "(none)";
  }
  void Tap(const Vec2& at) {
    ui.Press(-1, at);
    ui.Release(-1, at);
  }
};

TEST_F(UiTest, APressSelectsAButtonAndAnythingElseClearsTheSelection) {
  GameObject& panel = Element("Panel", {100, 100}, {400, 300});
  GameObject& button = Element("Button", {150, 150}, {100, 50}, &panel);
  button.AddComponent<Button>();
  GameObject& label = Element("Label", {150, 150}, {100, 50}, &button, false);
  label.AddComponent<Text>().text = "OK";    // text catches no pointer: the button does
  Element("Cover", {450, 350}, {100, 100});  // drawn later, so on top of the panel's corner

  struct Case {
    Vec2 at;
    const char* hit;
    const char* selected;
  } cases[] = {
      {{175, 175}, "Button", "Button"},  // the label lets the press through to its button
      {{300, 300}, "Panel", "(none)"},   // a plain panel does not select, and clears
      {{175, 175}, "Button", "Button"}, {{800, 600}, "(none)", "(none)"},  // nothing there: cleared
      {{475, 375}, "Cover", "(none)"},  // the later sibling is on top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    Graphic* hit = ui.HitTest(c.at);
    EXPECT_EQ(hit ? hit->gameObject().name() : "(none)", c.hit);
    Tap(c.at);
    EXPECT_EQ(Selected(), c.selected);
  }
  button.GetComponent<Button>()->interactable = false;
  Tap({175, 175});
  EXPECT_EQ(Selected(), "(none)");
}

TEST_F(UiTest, PointersAreOverTheInterfaceByTheirOwnIds) {
  Element("Panel", {0, 0}, {200, 200});
  input.MouseMove({50, 50});
  input.PointerDown(3, {100, 100});
  input.PointerDown(4, {900, 500});
  w.Frames(1);
  EXPECT_TRUE(ui.IsPointerOverGameObject(-1));
  EXPECT_TRUE(ui.IsPointerOverGameObject(3));
  EXPECT_FALSE(ui.IsPointerOverGameObject(4));
  EXPECT_FALSE(ui.IsPointerOverGameObject(7));  // no such finger
  input.MouseMove({600, 600});
  w.Frames(1);
  EXPECT_FALSE(ui.IsPointerOverGameObject(-1));
}

TEST_F(UiTest, ButtonsCallWhatDataBindsWithEachArgumentKindThenCodeHandlers) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "scenes/Menu.json", R"({ "objects": [
    { "name": "Target", "components": [ { "type": "Recorder" } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
      "children": [ { "name": "Go", "components": [
        { "type": "RectTransform", "sizeDelta": [200, 80] },
        { "type": "Image" },
        { "type": "Button", "onClick": [
          { "target": "@Target", "component": "Recorder", "method": "Hit" },
          { "target": "@Target", "component": "Recorder", "method": "Flag", "arg": true },
          { "target": "@Target", "component": "Recorder", "method": "Count", "arg": 3 },
          { "target": "@Target", "component": "Recorder", "method": "Amount", "arg": 2.5 },
          { "target": "@Target", "component": "Recorder", "method": "Name", "arg": "Map_2" } ] } ] } ] } ] })");
  World menu(assets);
  menu.app.types().Register<Recorder>();
  std::string error;
  ASSERT_TRUE(menu.app.LoadSceneNow("Menu", &error)) << error;
  auto& recorder = *menu.scene().Find("Target")->GetComponent<Recorder>();
  auto& button = *menu.scene().Find("Canvas/Go")->GetComponent<Button>();
  std::string selectedInHandler;
  UiSystem& menuUi = *menu.app.system<UiSystem>();
  button.AddListener([&] {
    recorder.calls.push_back("code");
    selectedInHandler = menuUi.currentSelectedGameObject()->name();
  });
  const Vec2 centre(640, 360);  // the button sits at the centre of the canvas
  menuUi.Press(-1, centre);
  menuUi.Release(-1, centre);
  EXPECT_THAT(recorder.calls,
              ElementsAre("Hit", "Flag(true)", "Count(3)", "Amount(25/10)", "Name(Map_2)", "code"));
  EXPECT_EQ(selectedInHandler, "Go");  // selected before its handlers ran
  recorder.calls.clear();
  button.RemoveAllListeners();
  button.onClick.resize(1);
  menuUi.Press(-1, centre);
  menuUi.Release(-1, centre);
  EXPECT_THAT(recorder.calls, ElementsAre("Hit"));
}

TEST_F(UiTest, AButtonOfATemplateReachesTheSceneObjectWithItsTargetTag) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Prefabs/Panel.json", R"({ "name": "Panel",
    "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
    "children": [ { "name": "Go", "components": [
      { "type": "RectTransform", "sizeDelta": [200, 80] }, { "type": "Image" },
      { "type": "Button", "onClick": [
        { "targetTag": "Logic", "component": "Recorder", "method": "Count", "arg": 7 } ] } ] } ] })");
  WriteFile(assets / "scenes/WithLogic.json", R"({ "objects": [
    { "name": "Other", "components": [ { "type": "Recorder" } ] },
    { "name": "Logic", "tag": "Logic", "components": [ { "type": "Recorder" } ] },
    { "template": "Prefabs/Panel", "name": "Panel" } ] })");
  WriteFile(assets / "scenes/WithoutLogic.json",
            R"({ "objects": [ { "template": "Prefabs/Panel", "name": "Panel" } ] })");
  World menu(assets);
  menu.app.types().Register<Recorder>();
  UiSystem& menuUi = *menu.app.system<UiSystem>();
  const Vec2 centre(640, 360);
  std::string error;
  ASSERT_TRUE(menu.app.LoadSceneNow("WithLogic", &error)) << error;
  menuUi.Press(-1, centre);
  menuUi.Release(-1, centre);
  EXPECT_THAT(menu.scene().Find("Logic")->GetComponent<Recorder>()->calls, ElementsAre("Count(7)"));
  EXPECT_TRUE(menu.scene().Find("Other")->GetComponent<Recorder>()->calls.empty());
  // In a scene without the tagged object the press is reported, not a crash.
  ASSERT_TRUE(menu.app.LoadSceneNow("WithoutLogic", &error)) << error;
  menuUi.Press(-1, centre);
  menuUi.Release(-1, centre);
  ASSERT_FALSE(menu.app.log().lines().empty());
  EXPECT_THAT(menu.app.log().lines().back().text,
              ::testing::HasSubstr("no object tagged \"Logic\" for Recorder.Count"));
}

TEST_F(UiTest, DragAndReleaseGoToTheElementThatTookThePress) {
  GameObject& pad = Element("Pad", {100, 100}, {100, 100});
  auto& log = pad.AddComponent<PointerLog>();
  Element("Other", {400, 100}, {100, 100}).AddComponent<PointerLog>();
  ui.Press(-1, {150, 150});
  ui.Drag(-1, {300, 150});  // off the pad
  ui.Drag(-1, {450, 150});  // over the other element
  ui.Release(-1, {450, 150});
  EXPECT_THAT(log.events, ElementsAre("down", "drag 300", "drag 450", "up"));  // no click
  log.events.clear();
  ui.Press(-1, {150, 150});
  ui.Drag(-1, {300, 150});
  ui.Release(-1, {160, 160});  // back over the pad
  EXPECT_THAT(log.events, ElementsAre("down", "drag 300", "up", "click"));
  EXPECT_TRUE(w.scene().Find("Canvas/Other")->GetComponent<PointerLog>()->events.empty());
}

TEST_F(UiTest, AHoldButtonReportsItsPressAndItsReleaseWhereverThePointerComesUp) {
  auto& recorder = w.scene().CreateGameObject("Target").AddComponent<Recorder>();
  GameObject& fire = Element("Fire", {100, 100}, {100, 100});
  auto& hold = fire.AddComponent<HoldButton>();
  BoundCall on{&recorder.gameObject(), "Recorder", "Flag", true};
  BoundCall off{&recorder.gameObject(), "Recorder", "Flag", false};
  hold.onPress = {on};
  hold.onRelease = {off};
  ui.Press(-1, {150, 150});
  EXPECT_TRUE(hold.held());
  w.Frames(1);
  EXPECT_EQ(fire.GetComponent<Image>()->color, hold.pressedColor);
  ui.Drag(-1, {600, 150});
  ui.Release(-1, {600, 150});  // let go off the button: still a release
  EXPECT_FALSE(hold.held());
  EXPECT_THAT(recorder.calls, ElementsAre("Flag(true)", "Flag(false)"));

  // Switched off, it takes presses but calls nothing, and so owes no release.
  recorder.calls.clear();
  hold.interactable = false;
  ui.Press(-1, {150, 150});
  hold.interactable = true;
  ui.Release(-1, {150, 150});
  EXPECT_TRUE(recorder.calls.empty());

  // Without its tint the colour stays whatever the game set.
  hold.colorTint = false;
  fire.GetComponent<Image>()->color = Color{0.5f, 0.5f, 0.5f, 1};
  ui.Press(-1, {150, 150});
  w.Frames(1);
  EXPECT_EQ(fire.GetComponent<Image>()->color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(UiTest, LayoutGroupsArrangeListsBuiltAtRunTime) {
  GameObject& list = Element("List", {100, 100}, {300, 400}, nullptr, false);
  auto& group = list.AddComponent<LayoutGroup>();
  group.kind = LayoutGroup::Kind::Vertical;
  group.padding = {10, 10, 20, 0};  // left, right, top, bottom
  group.spacing = {0, 5};
  for (int i = 0; i < 3; ++i)
    Element(std::to_string(i), {0, 0}, {200, 40}, &list);
  Element("hidden", {0, 0}, {200, 40}, &list).SetActive(false);
  ui.Layout();
  auto rectOf = [&](const char* name) {
    return w.scene()
        .Find(std::string("Canvas/List/") + name)
        ->GetComponent<RectTransform>()
        ->rect();
  };
  // From the top (y 500) down, 20 of padding, 40 high, 5 apart; 10 in from the left.
  for (int i = 0; i < 3; ++i) {
    const Rect r = rectOf(std::to_string(i).c_str());
    EXPECT_EQ(r.min, Vec2(110, 500 - 20 - 40 - 45.0f * i)) << i;
    EXPECT_EQ(r.size, Vec2(200, 40));
  }
  group.kind = LayoutGroup::Kind::Grid;
  group.cellSize = {100, 50};
  group.columns = 2;
  ui.Layout();
  EXPECT_EQ(rectOf("1").min, Vec2(110 + 100, 500 - 20 - 50));
  EXPECT_EQ(rectOf("2").min, Vec2(110, 500 - 20 - 50 - 5 - 50));
  group.kind = LayoutGroup::Kind::Horizontal;
  group.childAlignment = TextAnchor::MiddleCenter;
  group.spacing = {5, 5};
  list.GetComponent<RectTransform>()->sizeDelta = {400, 400};
  ui.Layout();
  // The children keep their 100 x 50: 310 wide with the gaps, centred in the padded 380.
  EXPECT_FLOAT_EQ(rectOf("0").min.x, 110 + 35);
  EXPECT_FLOAT_EQ(rectOf("2").min.x, 110 + 35 + 210);
  EXPECT_FLOAT_EQ(rectOf("0").min.y, 100 + (380 - 50) / 2.0f);
}

TEST_F(UiTest, APortraitPlaceHoldsWhileTheScreenIsTallerThanWide) {
  GameObject& bar = Element("Bar", {300, 20}, {600, 100});
  auto& portrait = bar.AddComponent<PortraitLayout>();
  portrait.anchorMin = {0, 0};
  portrait.anchorMax = {1, 0};
  portrait.pivot = {0, 0};
  portrait.anchoredPosition = {10, 200};
  portrait.sizeDelta = {-20, 100};
  auto rect = [&] { return bar.GetComponent<RectTransform>()->rect(); };
  ui.Layout();
  EXPECT_EQ(rect().min, Vec2(300, 20));
  // Turned upright: the canvas is 720 wide, and the bar spans it less 10 on either side.
  w.app.SetScreenSize(720, 1280);
  ui.Layout();
  EXPECT_EQ(rect().min, Vec2(10, 200));
  EXPECT_EQ(rect().size, Vec2(700, 100));
  // Turned back, and again with the portrait place switched off: the element's own place.
  w.app.SetScreenSize(1280, 720);
  ui.Layout();
  EXPECT_EQ(rect().min, Vec2(300, 20));
  EXPECT_EQ(rect().size, Vec2(600, 100));
  w.app.SetScreenSize(720, 1280);
  ui.Layout();
  portrait.SetEnabled(false);
  ui.Layout();
  EXPECT_EQ(rect().min, Vec2(300, 20));
}

// A notch of 80 pixels on the left, 30 under the top bar and 20 of the gesture bar at the
// bottom; 1280x720 is the reference screen, so a pixel is a canvas unit.
TEST_F(UiTest, ASafeAreaElementKeepsClearOfTheCoveredEdgesOfTheScreen) {
  GameObject& corner = Element("Corner", {0, 0}, {100, 50});
  auto& c = *corner.GetComponent<RectTransform>();
  c.anchorMin = c.anchorMax = c.pivot = {0, 1};
  c.anchoredPosition = {16, -16};
  GameObject& fill = Element("Fill", {0, 0}, {0, 0}, nullptr, false);
  auto& f = *fill.GetComponent<RectTransform>();
  f.anchorMin = {0, 0};
  f.anchorMax = {1, 1};
  GameObject& plain = Element("Plain", {0, 0}, {0, 0}, nullptr, false);
  auto& p = *plain.GetComponent<RectTransform>();
  p.anchorMin = {0, 0};
  p.anchorMax = {1, 1};
  auto& cornerSafe = corner.AddComponent<SafeArea>();
  fill.AddComponent<SafeArea>();
  // Nothing is covered yet: the places are the usual ones.
  EXPECT_EQ(c.rect().min, Vec2(16, 720 - 16 - 50));
  w.app.SetSafeArea({80, 30, 0, 20});
  EXPECT_EQ(c.rect().min, Vec2(80 + 16, 720 - 30 - 16 - 50));
  EXPECT_EQ(c.rect().size, Vec2(100, 50));
  EXPECT_EQ(f.rect().min, Vec2(80, 20));
  EXPECT_EQ(f.rect().size, Vec2(1280 - 80, 720 - 30 - 20));
  // Without the behaviour an element still fills the whole screen.
  EXPECT_EQ(p.rect().min, Vec2(0, 0));
  EXPECT_EQ(p.rect().size, Vec2(1280, 720));
  // The pointer finds the element where it is drawn now.
  corner.AddComponent<Button>();
  Tap({90, 680});
  EXPECT_EQ(Selected(), "(none)");
  Tap({100, 670});
  EXPECT_EQ(Selected(), "Corner");
  // Switched off, the element goes back under the notch.
  cornerSafe.SetEnabled(false);
  EXPECT_EQ(c.rect().min, Vec2(16, 720 - 16 - 50));
}

// On a screen twice the reference a canvas unit is two pixels: the insets halve.
TEST_F(UiTest, TheInsetsAreScaledToCanvasUnitsAndReachOnlyWhatTheyCover) {
  w.app.SetScreenSize(2560, 1440);
  w.app.SetSafeArea({80, 0, 120, 0});
  GameObject& fill = Element("Fill", {0, 0}, {0, 0}, nullptr, false);
  auto& f = *fill.GetComponent<RectTransform>();
  f.anchorMin = {0, 0};
  f.anchorMax = {1, 1};
  fill.AddComponent<SafeArea>();
  EXPECT_EQ(f.rect().min, Vec2(40, 0));
  EXPECT_EQ(f.rect().size, Vec2(1280 - 40 - 60, 720));
  // Inside a panel that already keeps 200 units from the left, the notch covers nothing of it;
  // the panel reaches the right edge, where 60 units are covered.
  GameObject& panel = Element("Panel", {200, 100}, {1080, 300});
  GameObject& inner = Element("Inner", {0, 0}, {0, 0}, &panel);
  auto& i = *inner.GetComponent<RectTransform>();
  i.anchorMin = {0, 0};
  i.anchorMax = {1, 1};
  i.anchoredPosition = {0, 0};
  inner.AddComponent<SafeArea>();
  EXPECT_EQ(i.rect().min, Vec2(200, 100));
  EXPECT_EQ(i.rect().size, Vec2(1080 - 60, 300));
  // Insets wider than the screen leave an empty rectangle, not a negative one.
  w.app.SetSafeArea({3000, 0, 3000, 0});
  EXPECT_EQ(f.rect().size.x, 0);
}

TEST_F(UiTest, InsetsThatAreNotNumbersOrAreNegativeCountAsNone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  w.app.SetSafeArea({nan, -5, inf, 12});
  EXPECT_EQ(w.app.safeArea(), (ScreenInsets{0, 0, 0, 12}));
}

TEST_F(UiTest, TheJoystickFollowsThePointerWithinItsCircle) {
  GameObject& stick = Element("Stick", {540, 260}, {200, 200});  // centre 640, 360; radius 100
  GameObject& handle = Element("Handle", {0, 0}, {50, 50}, &stick);
  auto& j = stick.AddComponent<FixedJoystick>();
  j.handle = handle.GetComponent<RectTransform>();
  j.deadZone = 0.2f;
  struct Case {
    const char* what;
    Vec2 pointer;
    Vec2 expected;
  } cases[] = {
      {"inside", {690, 360}, {0.5f, 0}}, {"on the rim", {640, 460}, {0, 1}},
      {"beyond", {840, 360}, {1, 0}},    {"beyond, aslant", {840, 560}, {0.70710678f, 0.70710678f}},
      {"dead zone", {650, 365}, {0, 0}}, {"just past it", {610, 340}, {-0.3f, -0.2f}},
  };
  ui.Press(-1, {640, 360});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.Drag(-1, c.pointer);
    EXPECT_NEAR(j.Horizontal(), c.expected.x, 1e-5f);
    EXPECT_NEAR(j.Vertical(), c.expected.y, 1e-5f);
    EXPECT_NEAR(
        glm::length(handle.GetComponent<RectTransform>()->anchoredPosition - c.expected * 100.0f),
        0, 1e-3f);
    EXPECT_TRUE(j.pressed());
  }
  ui.Release(-1, {610, 340});
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  EXPECT_FALSE(j.pressed());
  EXPECT_EQ(handle.GetComponent<RectTransform>()->anchoredPosition, Vec2(0, 0));
  ui.Press(-1, {700, 360});
  j.Reset();
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  EXPECT_FALSE(j.pressed());
  ui.Release(-1, {700, 360});
  // The desktop's keys steer it while no pointer holds it.
  input.KeyDown("d");
  input.KeyDown("up");
  w.Frames(1);
  EXPECT_NEAR(j.Horizontal(), 0.70710678f, 1e-5f);
  EXPECT_NEAR(j.Vertical(), 0.70710678f, 1e-5f);
  input.KeyUp("d");
  input.KeyUp("up");
  w.Frames(2);
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
}

TEST_F(UiTest, TheConsolesPointerCommandsTakeQuotedPathsOfNamesWithSpaces) {
  FixedClock clock(0.02);
  Console console(w.app, clock);
  ui.RegisterCommands(console);
  auto& log = Element("Start Button", {100, 100}, {200, 100}).AddComponent<PointerLog>();
  GameObject& stick = Element("Move Stick", {540, 260}, {200, 200});
  auto& j = stick.AddComponent<FixedJoystick>();
  for (const char* line : {R"(tap "Canvas/Start Button")", R"(press Canvas/"Start Button")",
                           R"(drag "Canvas/Start Button" 10 0)", R"(release "Canvas/Start Button")",
                           R"(joystick "Canvas/Move Stick" 1 0)"}) {
    const Json answer = *console.Execute(line);
    EXPECT_EQ(answer["ok"], true) << line << ": " << answer.dump();
  }
  EXPECT_THAT(log.events, ElementsAre("down", "up", "click", "down", "drag 210", "up", "click"));
  EXPECT_EQ(j.Horizontal(), 1);
}

// The controls list holds what a finger can reach: a control's part inside its mask, not one a
// window's backdrop covers, not a picture that takes no press; the screen's size beside.
TEST_F(UiTest, TheControlsCommandListsTheReachableControlsWithTheirRectangles) {
  FixedClock clock(0.02);
  Console console(w.app, clock);
  ui.RegisterCommands(console);
  Element("Play", {100, 100}, {200, 80}).AddComponent<Button>();
  Element("Picture", {400, 100}, {200, 80});
  GameObject& view = Element("View", {700, 100}, {100, 100});
  view.AddComponent<Mask>();
  Element("Half", {750, 120}, {100, 50}, &view).AddComponent<Button>();
  Element("Under", {100, 400}, {80, 80}).AddComponent<Button>();
  GameObject& backdrop = Element("Backdrop", {0, 300}, {1280, 420});
  Element("Ok", {500, 500}, {120, 60}, &backdrop).AddComponent<Button>();
  const Json answer = *console.Execute("controls");
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["screenWidth"], 1280);
  EXPECT_EQ(answer["screenHeight"], 720);
  std::vector<std::string> listed;
  for (const Json& c : answer["controls"])
    listed.push_back(c["path"].get<std::string>() + " " + c["x"].dump() + " " + c["y"].dump() +
                     " " + c["width"].dump() + " " + c["height"].dump());
  EXPECT_THAT(listed, ElementsAre("Canvas/Play 100.0 100.0 200.0 80.0",
                                  "Canvas/View/Half 750.0 120.0 50.0 50.0",
                                  "Canvas/Backdrop/Ok 500.0 500.0 120.0 60.0"));
  EXPECT_EQ(console.Execute("controls now")->at("ok"), false);
}

// A canvas's touch size holds its controls to that many dp whatever the interface's size,
// grown about their pivots; an element's own least size in dp holds too; a row places its
// controls by the sizes they grow to.
TEST_F(UiTest, ControlsKeepTheCanvasTouchSizeInDpAtEveryInterfaceSize) {
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.matchShortSide = true;
  c.minTouchSize = 48;  // 96 px on a 720-pixel short side
  GameObject& row = Element("Row", {100, 100}, {400, 64}, nullptr, false);
  auto& group = row.AddComponent<LayoutGroup>();
  group.kind = LayoutGroup::Kind::Horizontal;
  group.spacing = {10, 0};
  group.childAlignment = TextAnchor::LowerLeft;
  GameObject& a = Element("A", {0, 0}, {64, 64}, &row);
  a.AddComponent<Button>();
  GameObject& b = Element("B", {0, 0}, {64, 64}, &row);
  b.AddComponent<Button>();
  GameObject& panel = Element("Panel", {600, 100}, {50, 50}, nullptr, false);
  panel.GetComponent<RectTransform>()->minSize = {100, 0};
  for (float scale : {0.8f, 1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    ui.SetInterfaceScale(scale);
    ui.Layout();
    const Rect ra = a.GetComponent<RectTransform>()->screenRect();
    const Rect rb = b.GetComponent<RectTransform>()->screenRect();
    const float least = std::max(96.0f, 64 * scale);
    EXPECT_NEAR(ra.size.x, least, 1e-3f);
    EXPECT_NEAR(ra.size.y, least, 1e-3f);
    EXPECT_NEAR(rb.min.x - ra.max().x, 10 * scale, 1e-3f);
    EXPECT_NEAR(panel.GetComponent<RectTransform>()->screenRect().size.x,
                std::max(200.0f, 50 * scale), 1e-3f);
  }
  // Back at a size that needs no growth, the controls are their own size again.
  ui.SetInterfaceScale(2);
  ui.Layout();
  EXPECT_NEAR(a.GetComponent<RectTransform>()->screenRect().size.x, 128, 1e-3f);
}

// The layout rules that keep a screen holding as controls grow: beside another element (moved,
// or a stretched one's near edge), a window kept inside its parent, a row that takes its
// content's size, a grid that shrinks its cells to fit, and a most size in dp.
TEST_F(UiTest, LayoutRulesKeepElementsBesideEachOtherInsideAndFitted) {
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.matchShortSide = true;
  c.minTouchSize = 48;
  GameObject& base = Element("Base", {1000, 20}, {100, 64});
  base.AddComponent<Button>();
  GameObject& above = Element("Above", {1000, 100}, {100, 64});
  above.AddComponent<Button>();
  auto& onTop = above.AddComponent<Beside>();
  onTop.target = base.GetComponent<RectTransform>();
  onTop.gap = 10;
  // A list stretched across the screen keeps its left edge and stops short of the base.
  GameObject& list = Element("List", {0, 20}, {0, 64}, nullptr, false);
  auto& lr = *list.GetComponent<RectTransform>();
  lr.anchorMax = {1, 0};
  lr.anchoredPosition = {40, 20};
  lr.sizeDelta = {-80, 64};
  auto& short_ = list.AddComponent<Beside>();
  short_.target = base.GetComponent<RectTransform>();
  short_.side = Beside::Side::Left;
  short_.gap = 20;
  GameObject& window = Element("Window", {0, 0}, {2000, 300}, nullptr, false);
  auto& wr = *window.GetComponent<RectTransform>();
  wr.anchorMin = wr.anchorMax = wr.pivot = {0.5f, 0.5f};
  wr.anchoredPosition = {0, 0};
  wr.fitParent = true;
  GameObject& row = Element("Row", {0, 0}, {10, 10}, &window, false);
  auto& rowGroup = row.AddComponent<LayoutGroup>();
  rowGroup.kind = LayoutGroup::Kind::Horizontal;
  rowGroup.spacing = {10, 0};
  rowGroup.fitContent = true;
  for (const char* name : {"A", "B"})
    Element(name, {0, 0}, {64, 64}, &row).AddComponent<Button>();
  GameObject& grid = Element("Grid", {0, 400}, {300, 100}, nullptr, false);
  auto& gridGroup = grid.AddComponent<LayoutGroup>();
  gridGroup.kind = LayoutGroup::Kind::Grid;
  gridGroup.cellSize = {200, 100};
  gridGroup.spacing = {0, 0};
  gridGroup.shrinkToFit = true;
  for (int i = 0; i < 3; ++i)
    Element("Cell" + std::to_string(i), {0, 0}, {10, 10}, &grid, false);
  GameObject& big = Element("Big", {400, 300}, {400, 400});
  big.GetComponent<RectTransform>()->maxSize = {100, 100};  // 200 px on a 720-pixel side

  for (float scale : {0.8f, 1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    ui.SetInterfaceScale(scale);
    ui.Layout();
    const auto at = [](GameObject& o) { return o.GetComponent<RectTransform>()->screenRect(); };
    EXPECT_NEAR(at(above).min.y, at(base).max().y + 10 * scale, 1e-2f);
    EXPECT_NEAR(at(list).min.x, 40 * scale, 1e-2f);
    EXPECT_NEAR(at(list).max().x, at(base).min.x - 20 * scale, 1e-2f);
    EXPECT_LE(at(window).size.x, 1280 - 2 * 16 * scale + 1e-2f);
    EXPECT_NEAR(at(window).min.x, 16 * scale, 1e-2f);
    const float touch = std::max(96.0f, 64 * scale);
    EXPECT_NEAR(at(row).size.x, 2 * touch + 10 * scale, 1e-2f);
    EXPECT_NEAR(at(row).size.y, touch, 1e-2f);
    // Three cells of 200 x 100 in 300 x 100: one row, each shrunk to a half alike.
    for (int i = 0; i < 3; ++i) {
      const Rect cell = at(*w.scene().Find("Canvas/Grid/Cell" + std::to_string(i)));
      EXPECT_NEAR(cell.size.x, 100 * scale, 1e-2f);
      EXPECT_NEAR(cell.size.y, 50 * scale, 1e-2f);
    }
    EXPECT_NEAR(at(big).size.x, std::min(200.0f, 400 * scale), 1e-2f);
  }
}

TEST_F(UiTest, TheScrollViewSnapsToPagesAndShowsItsIndicators) {
  GameObject& view = Element("View", {100, 100}, {300, 200});
  GameObject& content = Element("Content", {100, 100}, {300, 200}, &view, false);
  for (int i = 0; i < 3; ++i)
    Element("Page" + std::to_string(i), {0, 0}, {10, 10}, &content);
  GameObject& dots = Element("Dots", {100, 100}, {60, 10}, nullptr, false);
  for (int i = 0; i < 3; ++i)
    Element("Dot" + std::to_string(i), {0, 0}, {10, 10}, &dots);
  auto& scroll = view.AddComponent<PagedScrollView>();
  scroll.content = content.GetComponent<RectTransform>();
  scroll.indicators = dots.GetComponent<RectTransform>();
  scroll.Rebuild();
  auto contentX = [&] { return content.GetComponent<RectTransform>()->anchoredPosition.x; };
  auto dot = [&](int i) {
    return w.scene().Find("Canvas/Dots/Dot" + std::to_string(i))->GetComponent<Image>()->color;
  };
  ASSERT_EQ(scroll.pageCount(), 3);
  EXPECT_EQ(dot(0), scroll.currentIndicatorColor);
  EXPECT_EQ(dot(1), scroll.indicatorColor);
  EXPECT_FLOAT_EQ(
      w.scene().Find("Canvas/View/Content/Page2")->GetComponent<RectTransform>()->rect().min.x,
      100 + 600);

  struct Case {
    float swipe;  // pixels, + to the right
    int page;
  } cases[] = {{-100, 1}, {-20, 1}, {-60, 2}, {-200, 2}, {+50, 1}, {+300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swipe " << c.swipe);
    ui.Press(-1, {250, 200});
    ui.Drag(-1, {250 + c.swipe, 200});
    ui.Release(-1, {250 + c.swipe, 200});
    EXPECT_EQ(scroll.currentPage(), c.page);
    w.Frames(60);  // it settles on the page
    EXPECT_FLOAT_EQ(contentX(), -300.0f * c.page);
    EXPECT_EQ(dot(c.page), scroll.currentIndicatorColor);
  }
  // Indicators that do not match the pages are left alone.
  Element("Dot3", {0, 0}, {10, 10}, &dots).GetComponent<Image>()->color = Color{0, 1, 0, 1};
  scroll.GoToPage(2);
  EXPECT_EQ(dot(2), scroll.indicatorColor);
  // Switched off and on, it counts its pages again.
  view.SetActive(false);
  Element("Page3", {0, 0}, {10, 10}, &content);
  view.SetActive(true);
  EXPECT_EQ(scroll.pageCount(), 4);
  EXPECT_EQ(dot(3), scroll.indicatorColor);
}

TEST_F(UiTest, TheScrollViewTurnsPagesByButtonAndFollowsAChangeOfItsWidth) {
  GameObject& view = Element("View", {100, 100}, {300, 200});
  GameObject& content = Element("Content", {100, 100}, {300, 200}, &view, false);
  for (int i = 0; i < 3; ++i)
    Element("Page" + std::to_string(i), {0, 0}, {10, 10}, &content);
  auto& scroll = view.AddComponent<PagedScrollView>();
  scroll.content = content.GetComponent<RectTransform>();
  scroll.Rebuild();
  const struct {
    bool next;
    int page;
  } presses[] = {{true, 1}, {true, 2}, {true, 2}, {false, 1}, {false, 0}, {false, 0}, {true, 1}};
  for (const auto& p : presses) {
    p.next ? scroll.NextPage() : scroll.PreviousPage();
    EXPECT_EQ(scroll.currentPage(), p.page);
  }
  // Wider (an upright place gave way to a landscape one): the pages widen and page 1 stays.
  view.GetComponent<RectTransform>()->sizeDelta = {500, 200};
  w.Frames(2);
  EXPECT_EQ(scroll.currentPage(), 1);
  auto left = [&](int i) {
    return w.scene()
        .Find("Canvas/View/Content/Page" + std::to_string(i))
        ->GetComponent<RectTransform>()
        ->rect()
        .min.x;
  };
  EXPECT_FLOAT_EQ(left(2) - left(1), 500);
  EXPECT_FLOAT_EQ(content.GetComponent<RectTransform>()->anchoredPosition.x, -500);
}

// A number set to the right of a pill keeps the padding's room from its end, and one set to
// the left from its start; a padding that is not a number, or is negative, keeps none.
TEST_F(UiTest, ATextsPaddingKeepsItsGlyphsOffTheEdges) {
  GameObject& label = Element("Label", {100, 100}, {300, 60}, nullptr, false);
  Text& text = label.AddComponent<Text>();
  text.text = "1250";
  const auto extent = [&] {
    w.Frames(1);
    const std::vector<UiVertex>& v = w.app.system<Renderer>()->lastFrame().uiVertices;
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& x : v) {
      lo = std::min(lo, x.position.x);
      hi = std::max(hi, x.position.x);
    }
    return Vec2(lo, hi);
  };
  struct Case {
    TextAnchor alignment;
    std::array<float, 4> padding;
    float shift;  // of the glyphs against no padding
  } cases[] = {
      {TextAnchor::MiddleRight, {0, 14, 0, 0}, -14},
      {TextAnchor::MiddleRight, {30, 14, 0, 0}, -14},
      {TextAnchor::MiddleLeft, {12, 40, 0, 0}, 12},
      {TextAnchor::MiddleCenter, {20, 0, 0, 0}, 10},
      {TextAnchor::MiddleRight, {0, std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0},
      {TextAnchor::MiddleRight, {0, -20, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.alignment) << " " << c.padding[0] << ", " << c.padding[1]);
    text.alignment = c.alignment;
    text.padding = {0, 0, 0, 0};
    const Vec2 bare = extent();
    text.padding = c.padding;
    const Vec2 padded = extent();
    EXPECT_NEAR(padded.x - bare.x, c.shift, 1.01f);  // the pen is rounded to whole pixels
    EXPECT_NEAR(padded.y - bare.y, c.shift, 1.01f);
  }
  text.alignment = TextAnchor::MiddleRight;
  text.padding = {0, 14, 0, 0};
  EXPECT_LE(extent().y, 400 - 14 + 0.5f);
}

// A panel that places itself asks for the room its text needs at a width: as many lines as
// are drawn at that width, each the typeface's line height, with the padding on top.
TEST_F(UiTest, ATextsHeightForAWidthIsThatOfTheLinesItDrawsThere) {
  GameObject& label = Element("Label", {100, 100}, {300, 400}, nullptr, false);
  Text& text = label.AddComponent<Text>();
  text.fontSize = 20;
  text.text = "one two three four five six seven eight nine ten";
  // The glyphs' height from the lowest to the highest drawn, at a width.
  const auto extent = [&](float width) {
    label.GetComponent<RectTransform>()->sizeDelta = {width, 400};
    w.Frames(1);
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : w.app.system<Renderer>()->lastFrame().uiVertices) {
      lo = std::min(lo, v.position.y);
      hi = std::max(hi, v.position.y);
    }
    return hi - lo;
  };
  const float line = text.HeightFor(10000);
  ASSERT_GT(line, 0);
  const float one = extent(10000);
  for (float width : {300.0f, 120.0f}) {
    SCOPED_TRACE(width);
    // Each further line starts a line's height lower.
    const float lines = std::round((extent(width) - one) / line) + 1;
    EXPECT_GT(lines, 1);
    EXPECT_FLOAT_EQ(text.HeightFor(width), line * lines);
  }
  text.padding = {0, 0, 6, 4};
  EXPECT_FLOAT_EQ(text.HeightFor(10000), line + 10);
  text.text.clear();
  EXPECT_EQ(text.HeightFor(300), 0);
}

// A label with a least size shrinks until its lines fit its rectangle, and no further; one
// without keeps its size and runs past the rectangle.
TEST_F(UiTest, ALabelWithALeastSizeShrinksToFitItsRectangle) {
  GameObject& label = Element("Label", {100, 100}, {120, 40}, nullptr, false);
  Text& text = label.AddComponent<Text>();
  text.fontSize = 24;
  text.text = "a spinning saw that cuts and slows";
  // The glyphs' drawn extent, across and down.
  const auto extent = [&] {
    w.Frames(1);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : w.app.system<Renderer>()->lastFrame().uiVertices) {
      lo = glm::min(lo, Vec2(v.position));
      hi = glm::max(hi, Vec2(v.position));
    }
    return hi - lo;
  };
  const struct {
    float least;
    bool fits;
  } cases[] = {{0, false}, {6, true}, {20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.least);
    text.minFontSize = c.least;
    const Vec2 drawn = extent();
    EXPECT_EQ(drawn.y <= 40 && drawn.x <= 120, c.fits) << drawn.x << " x " << drawn.y;
  }
  // A rectangle with room keeps the full size.
  text.minFontSize = 6;
  label.GetComponent<RectTransform>()->sizeDelta = {1000, 400};
  const float roomy = extent().y;
  text.minFontSize = 0;
  EXPECT_FLOAT_EQ(extent().y, roomy);
}

// The controls a panel keeps clear of are the others': its own are left out, and so is the
// cover its backdrop would give.
TEST_F(UiTest, TheControlsOutsideAPanelLeaveOutItsOwn) {
  GameObject& button = Element("Button", {100, 100}, {80, 80});
  button.AddComponent<Button>();
  GameObject& panel = Element("Panel", {50, 50}, {300, 300});
  GameObject& inner = Element("Inner", {200, 200}, {80, 80}, &panel);
  inner.AddComponent<Button>();
  w.Frames(1);
  const auto names = [](const std::vector<UiSystem::Control>& list) {
    std::vector<std::string> out;
    for (const UiSystem::Control& c : list)
      out.push_back(c.object->name());
    return out;
  };
  // The panel's backdrop is drawn over the button outside it and takes its presses.
  EXPECT_THAT(names(ui.Controls()), ElementsAre("Inner"));
  EXPECT_THAT(names(ui.Controls(&panel)), ElementsAre("Button"));
}

TEST_F(UiTest, ATextShadowIsDrawnFirstUnderTheTextAtItsOffset) {
  GameObject& label = Element("Label", {100, 100}, {300, 60}, nullptr, false);
  Text& text = label.AddComponent<Text>();
  text.text = "Night 3";
  text.color = {1, 0.85f, 0.4f, 0.5f};
  w.Frames(1);
  const std::vector<UiVertex> plain = w.app.system<Renderer>()->lastFrame().uiVertices;
  ASSERT_FALSE(plain.empty());

  text.shadowColor = {0, 0, 0, 0.8f};
  text.shadowOffset = {3, -2};
  w.Frames(1);
  const std::vector<UiVertex>& shaded = w.app.system<Renderer>()->lastFrame().uiVertices;
  ASSERT_EQ(shaded.size(), 2 * plain.size());
  const size_t n = plain.size();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    // The shadow's copy comes first, moved by the offset, in the shadow's colour with the
    // text's alpha; the text itself follows where it was.
    EXPECT_FLOAT_EQ(shaded[i].position.x, plain[i].position.x + 3);
    EXPECT_FLOAT_EQ(shaded[i].position.y, plain[i].position.y - 2);
    EXPECT_FLOAT_EQ(shaded[i].color.r, 0);
    EXPECT_FLOAT_EQ(shaded[i].color.a, 0.4f);
    EXPECT_FLOAT_EQ(shaded[n + i].position.x, plain[i].position.x);
    EXPECT_FLOAT_EQ(shaded[n + i].position.y, plain[i].position.y);
    EXPECT_FLOAT_EQ(shaded[n + i].color.a, 0.5f);
  }

  // An offset that is not a number leaves the shadow out rather than scattering it.
  text.shadowOffset = {std::numeric_limits<float>::quiet_NaN(), 0};
  w.Frames(1);
  EXPECT_EQ(w.app.system<Renderer>()->lastFrame().uiVertices.size(), n);
}

// A turned picture: its corners turn about its centre, each keeping its place in the picture, and
// a mask cuts the turned shape where the mask ends.
TEST_F(UiTest, ATurnedImageTurnsAboutItsCentreAndAMaskCutsItsTurnedShape) {
  GameObject& arrow = Element("Arrow", {100, 100}, {100, 40});
  Image& image = *arrow.GetComponent<Image>();
  image.rotation = 90;
  w.Frames(1);
  const std::vector<UiVertex>& v = w.app.system<Renderer>()->lastFrame().uiVertices;
  auto area = [](const std::vector<UiVertex>& t) {
    float sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const Vec2 a = t[i + 1].position - t[i].position, b = t[i + 2].position - t[i].position;
      sum += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return sum;
  };
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(area(v), 100 * 40, 1e-2f);
  // The picture's lower-right corner (u 1, v 1), turned a quarter to the left, is its top right.
  bool found = false;
  for (const UiVertex& corner : v) {
    EXPECT_GE(corner.position.x, 130 - 1e-3f);
    EXPECT_LE(corner.position.x, 170 + 1e-3f);
    EXPECT_GE(corner.position.y, 70 - 1e-3f);
    EXPECT_LE(corner.position.y, 170 + 1e-3f);
    if (glm::distance(corner.position, Vec2(170, 170)) < 1e-3f) {
      found = true;
      EXPECT_NEAR(corner.uv.x, 1, 1e-5f);
      EXPECT_NEAR(corner.uv.y, 1, 1e-5f);
    }
  }
  EXPECT_TRUE(found);

  // Under a mask ending at x = 150, half of the turned shape is left.
  GameObject& window = Element("Window", {0, 0}, {150, 300}, nullptr, false);
  window.AddComponent<Mask>();
  GameObject& held = Element("Held", {100, 100}, {100, 40}, &window);
  held.GetComponent<Image>()->rotation = 90;
  arrow.SetActive(false);
  w.Frames(1);
  const std::vector<UiVertex>& cut = w.app.system<Renderer>()->lastFrame().uiVertices;
  ASSERT_FALSE(cut.empty());
  EXPECT_NEAR(area(cut), 20 * 100, 1e-2f);
  for (const UiVertex& corner : cut) {
    EXPECT_LE(corner.position.x, 150 + 1e-3f);
    // Where the cut runs, the picture is cut in step: half-way along its height (v 0.5).
    if (std::abs(corner.position.x - 150) < 1e-3f) {
      EXPECT_NEAR(corner.uv.y, 0.5f, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace nf::test
