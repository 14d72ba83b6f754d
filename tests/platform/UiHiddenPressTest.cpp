// A control hidden or switched off while a pointer holds it: its press ends there, with no
// click, its value back at rest; the pointer's later moves and release find nothing, and the
// control, back again, waits for a new press. The mouse and the fingers alike, through the input.

#include "TestSupport.h"

#include "platform/input/Input.h"
#include "platform/ui/UI.h"

#include <cctype>
#include <functional>
#include <string>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

/// Records the calls a hold button makes on it.
class Calls : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Flag(bool v) { calls.push_back(v ? "press" : "release"); }
  static void Describe(TypeBuilder<Calls>& b) { b.Method("Flag", &Calls::Flag); }
};

/// A control of the game's own kind (the aiming joystick is one): held from its press to its
/// release, it logs what it is told.
class GameControl : public Behaviour, public PointerHandler {
 public:
  bool held = false;
  std::vector<std::string> events;
  void OnPointerDown(const PointerEvent&) override {
    held = true;
    events.push_back("down");
  }
  void OnPointerUp(const PointerEvent& e) override {
    held = false;
    events.push_back(e.canceled ? "up (canceled)" : "up");
  }
  void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
};

enum class Kind { Joystick, HoldButton, Button, ScrollView, GameControl };
enum class Away { HideItself, HideItsPanel, SwitchOffTheControl, NotInteractable, NoRaycastTarget };
enum class By { Mouse, Finger };

const char* Name(Kind k) {
  const char* names[] = {"joystick", "hold button", "button", "scroll view", "game control"};
  return names[static_cast<int>(k)];
}
const char* Name(Away a) {
  const char* names[] = {"its object hidden", "its panel hidden", "the control switched off",
                         "not interactable", "its picture no raycast target"};
  return names[static_cast<int>(a)];
}

// A 1280x720 screen and a canvas of the same reference size: one canvas unit is one pixel.
class Board {
 protected:
  World w;
  UiSystem& ui = *w.app.system<UiSystem>();
  Input& input = *w.app.system<Input>();
  GameObject* canvas = nullptr;
  Calls* calls = nullptr;
  int clicks = 0;

  Board() {
    w.app.types().Register<Calls>();
    canvas = &w.scene().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    calls = &w.scene().CreateGameObject("Target").AddComponent<Calls>();
  }
  GameObject& Element(const std::string& name, const Vec2& at, const Vec2& size,
                      GameObject* parent = nullptr) {
    GameObject& o = w.scene().CreateGameObject(name, &(parent ? parent : canvas)->transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    const Vec2 parentMin = parent ? parent->GetComponent<RectTransform>()->rect().min : Vec2(0, 0);
    r.anchoredPosition = at - parentMin;
    r.sizeDelta = size;
    o.AddComponent<Image>();
    return o;
  }

  /// The control of that kind, 200 x 200 at (400, 200) inside a panel; its pressed state, its
  /// value (zero at rest) and the component that takes its presses.
  struct Control {
    GameObject* object = nullptr;
    Behaviour* component = nullptr;
    std::function<bool()> pressed;
    std::function<float()> value;
  };
  Control Make(Kind kind) {
    GameObject& panel = Element("Panel", {300, 100}, {500, 400});
    GameObject& o = Element("Control", {400, 200}, {200, 200}, &panel);
    Control c{&o, nullptr, {}, [] { return 0.0f; }};
    switch (kind) {
      case Kind::Joystick: {
        auto& j = o.AddComponent<FixedJoystick>();
        j.handle = Element("Handle", {475, 275}, {50, 50}, &o).GetComponent<RectTransform>();
        c = {&o, &j, [&j] { return j.pressed(); }, [&j] { return glm::length(j.Direction()); }};
        break;
      }
      case Kind::HoldButton: {
        auto& b = o.AddComponent<HoldButton>();
        b.onPress = {BoundCall{&calls->gameObject(), "Calls", "Flag", true}};
        b.onRelease = {BoundCall{&calls->gameObject(), "Calls", "Flag", false}};
        c = {&o, &b, [&b] { return b.held(); }, [] { return 0.0f; }};
        break;
      }
      case Kind::Button: {
        auto& b = o.AddComponent<Button>();
        b.AddListener([this] { ++clicks; });
        c = {&o, &b, [&b] { return b.pressed(); }, [] { return 0.0f; }};
        break;
      }
      case Kind::ScrollView: {
        GameObject& content = Element("Content", {400, 200}, {200, 200}, &o);
        for (int i = 0; i < 3; ++i)
          Element("Page" + std::to_string(i), {0, 0}, {10, 10}, &content);
        auto& s = o.AddComponent<PagedScrollView>();
        s.content = content.GetComponent<RectTransform>();
        s.Rebuild();
        auto* r = content.GetComponent<RectTransform>();
        // At rest the first page is current and in place.
        c = {&o, &s, [&s] { return s.dragging(); },
             [&s, r] {
               return static_cast<float>(s.currentPage()) + std::abs(r->anchoredPosition.x);
             }};
        break;
      }
      case Kind::GameControl: {
        auto& g = o.AddComponent<GameControl>();
        c = {&o, &g, [&g] { return g.held; }, [] { return 0.0f; }};
        break;
      }
    }
    return c;
  }
  // The switch that sends the control away (gone) or brings it back.
  void Send(const Control& c, Away away, bool gone) {
    switch (away) {
      case Away::HideItself:
        c.object->SetActive(!gone);
        break;
      case Away::HideItsPanel:
        c.object->transform().parent()->gameObject().SetActive(!gone);
        break;
      case Away::SwitchOffTheControl:
        c.component->SetEnabled(!gone);
        break;
      case Away::NotInteractable:
        if (auto* s = dynamic_cast<Selectable*>(c.component)) s->interactable = !gone;
        break;
      case Away::NoRaycastTarget:
        c.object->GetComponent<Image>()->raycastTarget = !gone;
        break;
    }
  }
  void Down(By by, const Vec2& at) {
    by == By::Mouse ? input.MouseDown(at) : input.PointerDown(kFinger, at);
  }
  void Move(By by, const Vec2& at) {
    by == By::Mouse ? input.MouseMove(at) : input.PointerMove(kFinger, at);
  }
  void Up(By by, const Vec2& at) {
    by == By::Mouse ? input.MouseUp(at) : input.PointerUp(kFinger, at);
  }

  static constexpr Vec2 kOn{500, 300}, kAside{560, 300}, kElsewhere{1100, 650};
  static constexpr int kFinger = 4;
};

class UiHiddenPress : public ::testing::Test, protected Board {};

struct Case {
  Kind kind;
  Away away;
  By by;
};

// Every kind of control, sent away each way that applies to it, under the mouse and a finger.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (By by : {By::Mouse, By::Finger})
    for (Kind kind :
         {Kind::Joystick, Kind::HoldButton, Kind::Button, Kind::ScrollView, Kind::GameControl})
      for (Away away : {Away::HideItself, Away::HideItsPanel, Away::SwitchOffTheControl,
                        Away::NotInteractable, Away::NoRaycastTarget}) {
        const bool selectable = kind == Kind::HoldButton || kind == Kind::Button;
        if (away != Away::NotInteractable || selectable) cases.push_back({kind, away, by});
      }
  return cases;
}

class UiHiddenPressTable : public ::testing::TestWithParam<Case>, protected Board {};

TEST_P(UiHiddenPressTable, AControlSentAwayWhilePressedEndsItsPressAndWaitsForANewOne) {
  const auto [kind, away, by] = GetParam();
  Control c = Make(kind);
  w.Frames(1);

  Down(by, kOn);
  w.Frames(1);
  Move(by, kAside);
  w.Frames(1);
  ASSERT_TRUE(c.pressed());
  if (kind == Kind::Joystick || kind == Kind::ScrollView) {
    EXPECT_GT(c.value(), 0.5f);  // deflected, or dragged off its page
  }

  Send(c, away, true);
  w.Frames(1);
  EXPECT_FALSE(c.pressed());
  EXPECT_EQ(c.value(), 0);

  // Back under the pointer that is still down, which then slides and comes up over it.
  Send(c, away, false);
  w.Frames(1);
  Move(by, kOn);
  w.Frames(1);
  EXPECT_FALSE(c.pressed());
  EXPECT_EQ(c.value(), 0);
  Up(by, kOn);
  w.Frames(1);
  EXPECT_FALSE(c.pressed());
  EXPECT_EQ(clicks, 0);

  // A new press holds it again.
  Down(by, kOn);
  w.Frames(1);
  EXPECT_TRUE(c.pressed());
  Up(by, kOn);
  w.Frames(1);
  EXPECT_FALSE(c.pressed());
  EXPECT_EQ(clicks, kind == Kind::Button ? 1 : 0);
  if (kind == Kind::HoldButton) {
    EXPECT_THAT(calls->calls, ElementsAre("press", "release", "press", "release"));
  }
  if (kind == Kind::GameControl) {
    EXPECT_THAT(static_cast<GameControl*>(c.component)->events,
                ElementsAre("down", "up (canceled)", "down", "up", "click"));
  }
}

INSTANTIATE_TEST_SUITE_P(KindsAndWays, UiHiddenPressTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = std::string(Name(info.param.kind)) + " " +
                                              Name(info.param.away) +
                                              (info.param.by == By::Mouse ? " mouse" : " finger");
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The press ends the moment the control goes, not at the next frame: what reads it later in the
// same frame (the gun reads the aiming joystick) already sees it let go.
TEST_F(UiHiddenPress, ThePressEndsAtOnceWhenItsControlIsHidden) {
  Control c = Make(Kind::GameControl);
  ui.Press(kFinger, kOn);
  ASSERT_TRUE(c.pressed());
  c.object->transform().parent()->gameObject().SetActive(false);
  EXPECT_FALSE(c.pressed());
  ui.Release(kFinger, kElsewhere);  // the finger comes up while the control is away
  c.object->transform().parent()->gameObject().SetActive(true);
  ui.Press(kFinger, kOn);
  EXPECT_TRUE(c.pressed());
  EXPECT_THAT(static_cast<GameControl*>(c.component)->events,
              ElementsAre("down", "up (canceled)", "down"));
}

// Two thumbs: the movement joystick under one stays held and steering while the control under
// the other is hidden and its thumb comes up.
TEST_F(UiHiddenPress, AnUnrelatedControlHiddenLeavesTheOtherThumbsJoystickHeld) {
  GameObject& stick = Element("Stick", {40, 40}, {200, 200});  // centre 140, 140
  auto& j = stick.AddComponent<FixedJoystick>();
  Control aim = Make(Kind::GameControl);
  w.Frames(1);
  input.PointerDown(1, {140, 140});
  input.PointerDown(2, kOn);
  w.Frames(1);
  input.PointerMove(1, {140, 200});
  w.Frames(1);
  ASSERT_TRUE(aim.pressed());
  ASSERT_TRUE(j.pressed());
  aim.object->SetActive(false);
  input.PointerUp(2, kOn);
  w.Frames(1);
  EXPECT_FALSE(aim.pressed());
  EXPECT_TRUE(j.pressed());
  EXPECT_NEAR(j.Vertical(), 0.6f, 1e-5f);
  input.PointerMove(1, {200, 140});
  w.Frames(1);
  EXPECT_NEAR(j.Horizontal(), 0.6f, 1e-5f);
  input.PointerUp(1, {200, 140});
  w.Frames(1);
  EXPECT_FALSE(j.pressed());
}

// The desktop's keys steer the movement joystick; hidden, it lets go of their push too, and of
// a script's, so the game reads it at rest while it is away.
TEST_F(UiHiddenPress, AHiddenJoystickDropsTheKeysAndTheScriptsPush) {
  GameObject& stick = Element("Stick", {40, 40}, {200, 200});
  auto& j = stick.AddComponent<FixedJoystick>();
  input.KeyDown("d");
  w.Frames(1);
  ASSERT_EQ(j.Direction(), Vec2(1, 0));
  stick.SetActive(false);
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  w.Frames(2);
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  input.KeyUp("d");
  stick.SetActive(true);
  j.Hold({0, 1});
  stick.SetActive(false);
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
  stick.SetActive(true);
  w.Frames(1);
  EXPECT_EQ(j.Direction(), Vec2(0, 0));
}

}  // namespace
}  // namespace nf::test
