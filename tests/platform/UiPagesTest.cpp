// Pages that follow a swipe from anywhere on them: a press on a button of a page that moves
// past the drag threshold becomes the pages' drag (the button's press ends with no click), a
// press that moves less is still a tap, a quick short swipe flicks to the next page, a second
// finger leaves the first one's drag alone, and the arrows beside the pages are off at the ends.
// The mouse and the fingers alike, through the input.

#include "TestSupport.h"

#include "platform/input/Input.h"
#include "platform/ui/UI.h"

#include <limits>
#include <ostream>
#include <string>

namespace nf::test {
namespace {

enum class By { Mouse, Finger };
void PrintTo(By by, std::ostream* out) {
  *out << (by == By::Mouse ? "the mouse" : "a finger");
}

// Three pages of 600 x 300 at (100, 100), each with a button of 200 x 100 in its middle, on a
// canvas of the screen's own size (one canvas unit is one pixel at 1280 x 720); the second page
// is current.
class Pages : public ::testing::TestWithParam<By> {
 protected:
  World w;
  UiSystem& ui = *w.app.system<UiSystem>();
  Input& input = *w.app.system<Input>();
  GameObject* canvas = nullptr;
  PagedScrollView* pages = nullptr;
  RectTransform* content = nullptr;
  Button* buttons[3] = {};
  int clicks[3] = {};

  void SetUp() override {
    canvas = &w.scene().CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject& view = Element("View", canvas, {100, 100}, {600, 300});
    view.AddComponent<Image>().color = {0, 0, 0, 0};  // catches the presses between buttons
    content = Element("Content", &view, {0, 0}, {600, 300}).GetComponent<RectTransform>();
    for (int i = 0; i < 3; ++i) {
      GameObject& page =
          Element("Page" + std::to_string(i), &content->gameObject(), {0, 0}, {0, 0});
      GameObject& b = Element("Button", &page, {0, 0}, {200, 100});
      auto& r = *b.GetComponent<RectTransform>();
      r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
      b.AddComponent<Image>();
      buttons[i] = &b.AddComponent<Button>();
      buttons[i]->AddListener([this, i] { ++clicks[i]; });
    }
    pages = &view.AddComponent<PagedScrollView>();
    pages->content = content;
    pages->startPage = 1;
    pages->Rebuild();
    w.Frames(1);
  }
  GameObject& Element(const std::string& name, GameObject* parent, const Vec2& at,
                      const Vec2& size) {
    GameObject& o = w.scene().CreateGameObject(name, &parent->transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = at;
    r.sizeDelta = size;
    return o;
  }
  /// The centre of the current page's button, in screen pixels.
  Vec2 ButtonCentre() const {
    return buttons[pages->currentPage()]->GetComponent<RectTransform>()->screenRect().center();
  }
  float ContentX() const { return content->anchoredPosition.x; }
  int TotalClicks() const { return clicks[0] + clicks[1] + clicks[2]; }

  // The pointer of the test's kind (the mouse, or finger `finger`), one frame per step.
  void Down(const Vec2& at, int finger = 1) {
    GetParam() == By::Mouse ? input.MouseDown(at) : input.PointerDown(finger, at);
    w.Frames(1);
  }
  void Move(const Vec2& at, int finger = 1) {
    GetParam() == By::Mouse ? input.MouseMove(at) : input.PointerMove(finger, at);
    w.Frames(1);
  }
  void Up(const Vec2& at, int finger = 1) {
    GetParam() == By::Mouse ? input.MouseUp(at) : input.PointerUp(finger, at);
    w.Frames(1);
  }
  /// Presses at `from`, moves `dx` along x in `steps` frames, holds still for `rest` frames.
  Vec2 Swipe(const Vec2& from, float dx, int steps, int rest = 0) {
    Down(from);
    Vec2 at = from;
    for (int i = 1; i <= steps; ++i) {
      at = from + Vec2(dx * static_cast<float>(i) / static_cast<float>(steps), 0);
      Move(at);
    }
    w.Frames(rest);
    return at;
  }
};

TEST_P(Pages, ASwipeFromAButtonMovesThePagesAndAPressThatStaysPutIsATap) {
  // 1280 x 720: a dp is 2 pixels, the drag threshold 16.
  const float threshold = UiSystem::kDragThreshold * ui.PixelsPerDp();
  ASSERT_FLOAT_EQ(threshold, 16);
  struct Case {
    const char* what;
    float dx;       // pixels along x, in 4 frames
    bool followed;  // the pages followed the pointer while it moved
    int page;       // where they settle
    int clicks;     // on the button pressed
  } cases[] = {
      {"a swipe to the left turns to the next page", -200, true, 2, 0},
      {"a swipe to the right to the previous one", 200, true, 0, 0},
      {"a wobble up to the threshold is a tap", -threshold, false, 1, 1},
      {"the other way too", threshold, false, 1, 1},
      {"just past it the press is the pages' and clicks nothing", -(threshold + 1), true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pages->GoToPage(1, false);
    clicks[1] = 0;
    const Vec2 at = Swipe(ButtonCentre(), c.dx, 4, 25);  // held still: no flick
    EXPECT_FLOAT_EQ(ContentX(), -600 + (c.followed ? c.dx : 0));
    EXPECT_EQ(buttons[1]->pressed(), !c.followed) << "the button lets go once the pages take it";
    EXPECT_EQ(pages->dragging(), c.followed);
    Up(at);
    EXPECT_EQ(pages->currentPage(), c.page);
    EXPECT_EQ(clicks[1], c.clicks);
    EXPECT_EQ(TotalClicks(), c.clicks);
    w.Frames(60);
    EXPECT_FLOAT_EQ(ContentX(), -600.0f * static_cast<float>(c.page));
  }
}

TEST_P(Pages, TheDragThresholdIsTheSameShareOfEveryScreensShortSide) {
  const struct {
    int width, height;
    float threshold;  // pixels
  } screens[] = {{1280, 720, 16}, {2340, 1080, 24}, {720, 1280, 16}, {2532, 1170, 26}};
  for (const auto& s : screens) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    w.app.SetScreenSize(s.width, s.height);
    pages->GoToPage(1, false);
    w.Frames(2);
    EXPECT_FLOAT_EQ(UiSystem::kDragThreshold * ui.PixelsPerDp(), s.threshold);
    for (const float dx : {s.threshold, s.threshold + 1}) {
      clicks[1] = 0;
      Up(Swipe(ButtonCentre(), -dx, 1, 25));
      EXPECT_EQ(clicks[1], dx > s.threshold ? 0 : 1) << dx << " pixels";
    }
  }
}

TEST_P(Pages, AQuickShortSwipeFlicksToTheNextPageAndAStoppedOneDoesNot) {
  const struct {
    const char* what;
    float dx;   // pixels along x, well short of the swipe threshold's 90
    int steps;  // frames of 1/50 s it takes
    int rest;   // frames held still before letting go
    int page;
  } cases[] = {
      {"a flick to the left", -40, 2, 0, 2},
      {"a flick to the right", 40, 2, 0, 0},
      {"as short but slow", -40, 25, 0, 1},
      {"quick, then held still before letting go", -40, 2, 10, 1},
      {"a quick wobble within the threshold is a tap, not a flick", -12, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pages->GoToPage(1, false);
    Up(Swipe(ButtonCentre(), c.dx, c.steps, c.rest));
    EXPECT_EQ(pages->currentPage(), c.page);
    w.Frames(60);
  }
  // From between the buttons (the view's own press) a flick turns the page as well.
  pages->GoToPage(1, false);
  Up(Swipe({150, 150}, -40, 2));
  EXPECT_EQ(pages->currentPage(), 2);
  EXPECT_EQ(TotalClicks(), 1);  // the wobble's tap only
  // A flick speed that is no number above 0 turns flicks off.
  for (const float off : {0.0f, -300.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(off);
    pages->flingSpeed = off;
    pages->GoToPage(1, false);
    Up(Swipe(ButtonCentre(), -40, 2));
    EXPECT_EQ(pages->currentPage(), 1);
    w.Frames(60);
  }
}

TEST_P(Pages, ASecondFingerLeavesTheFirstPointersDragAlone) {
  for (const bool onAButton : {true, false}) {
    SCOPED_TRACE(onAButton ? "the second finger on a button" : "the second finger beside it");
    pages->GoToPage(1, false);
    const Vec2 first = ButtonCentre();
    Down(first);
    Move(first + Vec2(-100, 0));
    ASSERT_TRUE(pages->dragging());
    const Vec2 second = onAButton ? ButtonCentre() : Vec2(150, 150);
    input.PointerDown(2, second);
    w.Frames(1);
    input.PointerMove(2, second + Vec2(150, 0));
    w.Frames(1);
    EXPECT_FLOAT_EQ(ContentX(), -700) << "the pages still follow the first pointer";
    input.PointerUp(2, second + Vec2(150, 0));
    w.Frames(1);
    EXPECT_TRUE(pages->dragging());
    EXPECT_EQ(pages->currentPage(), 1);
    Move(first + Vec2(-200, 0));
    w.Frames(25);
    EXPECT_FLOAT_EQ(ContentX(), -800);
    Up(first + Vec2(-200, 0));
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(TotalClicks(), 0);
    w.Frames(60);
  }
}

TEST_P(Pages, TheArrowsAreOffAndDimmedOnTheFirstAndTheLastPage) {
  Button* arrows[2] = {};
  for (int i = 0; i < 2; ++i) {
    GameObject& o = Element(i ? "Next" : "Previous", canvas, {i ? 720.0f : 20.0f, 220}, {60, 60});
    o.AddComponent<Image>();
    arrows[i] = &o.AddComponent<Button>();
    arrows[i]->AddListener([this, i] { i ? pages->NextPage() : pages->PreviousPage(); });
  }
  pages->previousButton = arrows[0];
  pages->nextButton = arrows[1];
  pages->GoToPage(1, false);
  auto tap = [&](int arrow) {
    const Vec2 at = arrows[arrow]->GetComponent<RectTransform>()->screenRect().center();
    Down(at);
    Up(at);
  };
  const struct {
    int tap;  // 0 previous, 1 next, -1 a swipe to the left from the button
    int page;
    bool previousOn, nextOn;
  } steps[] = {{1, 2, true, false}, {1, 2, true, false}, {0, 1, true, true},  {0, 0, false, true},
               {0, 0, false, true}, {-1, 1, true, true}, {-1, 2, true, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "to page " << s.page);
    if (s.tap >= 0) {
      tap(s.tap);
    } else {
      Up(Swipe(ButtonCentre(), -200, 4, 25));
    }
    w.Frames(1);
    EXPECT_EQ(pages->currentPage(), s.page);
    EXPECT_EQ(arrows[0]->interactable, s.previousOn);
    EXPECT_EQ(arrows[1]->interactable, s.nextOn);
    // Off, an arrow shows its disabled colour.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(arrows[i]->GetComponent<Image>()->color,
                arrows[i]->interactable ? arrows[i]->normalColor : arrows[i]->disabledColor);
    w.Frames(60);
  }
  // One page only: neither way leads anywhere.
  content->transform().GetChild(0)->gameObject().SetActive(false);
  content->transform().GetChild(2)->gameObject().SetActive(false);
  pages->Rebuild();
  EXPECT_EQ(pages->pageCount(), 1);
  EXPECT_FALSE(arrows[0]->interactable);
  EXPECT_FALSE(arrows[1]->interactable);
}

TEST_P(Pages, APressInsidePagesOnAnElementThatFollowsDragsStaysItsOwn) {
  // A joystick on the current page: its drag moves its handle, not the pages.
  GameObject& page = content->transform().GetChild(1)->gameObject();
  GameObject& stick = Element("Stick", &page, {400, 100}, {160, 160});
  stick.AddComponent<Image>();
  auto& joystick = stick.AddComponent<FixedJoystick>();
  GameObject& handle = Element("Handle", &stick, {55, 55}, {50, 50});
  handle.AddComponent<Image>().raycastTarget = false;
  joystick.handle = handle.GetComponent<RectTransform>();
  w.Frames(1);
  const Vec2 centre = stick.GetComponent<RectTransform>()->screenRect().center();
  Swipe(centre, -60, 3);
  EXPECT_FALSE(pages->dragging());
  EXPECT_FLOAT_EQ(ContentX(), -600);
  EXPECT_LT(joystick.Horizontal(), -0.5f);
  Up(centre + Vec2(-60, 0));
}

INSTANTIATE_TEST_SUITE_P(MouseAndFinger, Pages, ::testing::Values(By::Mouse, By::Finger),
                         [](const auto& info) {
                           return info.param == By::Mouse ? "Mouse" : "Finger";
                         });

}  // namespace
}  // namespace nf::test
