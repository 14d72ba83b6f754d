// The two ready controls (the movement joystick and the paged scroll view) and the console's
// user-interface commands.

#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

// The one place that sets the deflection, so the reported value and the drawn handle cannot
// disagree. The value is recorded even without a handle. A background 200 units across with
// handleRange 1 puts (0.6, 0.8) at (60, 80) from the centre.
void FixedJoystick::Place(const Vec2& value) {
  input_ = value;
  if (RectTransform* h = handle.get()) {
    const auto* background = GetComponent<RectTransform>();
    const Vec2 radius = background ? background->rect().size * 0.5f : Vec2(0, 0);
    // Anchors and pivot are all centred first, since the offset below is measured from the
    // background's middle.
    h->anchorMin = h->anchorMax = h->pivot = {0.5f, 0.5f};
    h->anchoredPosition = value * radius * handleRange;
  }
}

void FixedJoystick::OnPointerDown(const PointerEvent& e) {
  pressed_ = true;
  // The pointer takes over from a script's hold, so that once it lets go the keys can steer again.
  held_ = false;
  OnDrag(e);
}

// Works in screen pixels, as the pointer does, while Place works in canvas units; the deflection
// between them is a plain fraction. With a radius of 100 pixels, a pointer 150 to the right of the
// centre gives (1.5, 0), cut to (1, 0).
void FixedJoystick::OnDrag(const PointerEvent& e) {
  const auto* background = GetComponent<RectTransform>();
  if (!background) return;
  const Rect r = background->screenRect();
  const Vec2 radius = r.size * 0.5f;
  // An empty rectangle has no radius to divide by; the last deflection stays as it was.
  if (radius.x <= 0 || radius.y <= 0) return;
  Vec2 v = (e.position - r.center()) / radius;
  const float length = glm::length(v);
  if (length > 1) v /= length;         // beyond the rim: on the rim
  if (length <= deadZone) v = {0, 0};  // within the dead zone: none
  Place(v);
}

void FixedJoystick::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  Place({0, 0});
}

void FixedJoystick::Reset() {
  pressed_ = held_ = false;
  Place({0, 0});
}

// Longer deflections are cut to the rim with their direction kept: (3, 4) becomes (0.6, 0.8). A
// zero value ends the hold and lets the keys steer again.
void FixedJoystick::Hold(const Vec2& value) {
  const float length = glm::length(value);
  held_ = length > 0;
  Place(length > 1 ? value / length : value);
}

void FixedJoystick::OnDisable() {
  Reset();
}

void FixedJoystick::Update() {
  // A pointer or a script's hold outranks the keys, which would otherwise pull the handle back to
  // the centre each frame.
  if (pressed_ || held_ || !keyboard || app().platform() != Platform::Desktop) return;
  const Input* input = app().system<Input>();
  if (!input) return;
  auto key = [&](const char* a, const char* b) { return input->GetKey(a) || input->GetKey(b); };
  // Opposite keys cancel out. Releasing every key gives (0, 0), which differs from the last
  // deflection and so centres the handle.
  Vec2 v(static_cast<float>(key("d", "right")) - static_cast<float>(key("a", "left")),
         static_cast<float>(key("w", "up")) - static_cast<float>(key("s", "down")));
  // Two keys together would reach 1.41; normalised, a diagonal is about (0.71, 0.71), no stronger
  // than one direction alone.
  if (glm::length(v) > 0) v = glm::normalize(v);
  if (v != input_) Place(v);
}

void FixedJoystick::Describe(TypeBuilder<FixedJoystick>& b) {
  NF_FIELD(b, handle);
  NF_FIELD(b, handleRange);
  NF_FIELD(b, deadZone);
  NF_FIELD(b, keyboard);
  b.Property("horizontal", &FixedJoystick::Horizontal);
  b.Property("vertical", &FixedJoystick::Vertical);
  b.Property("pressed", &FixedJoystick::pressed);
  b.Method("Reset", &FixedJoystick::Reset);
  b.OtherBase<PointerHandler>();
  NF_INTERNAL(b, input_);
  NF_INTERNAL(b, pressed_);
  NF_INTERNAL(b, held_);
}

// In canvas units, and 0 without a rectangle; callers that divide by it must check first.
float PagedScrollView::PageWidth() const {
  const auto* view = GetComponent<RectTransform>();
  return view ? view->rect().size.x : 0;
}

void PagedScrollView::OnEnable() {
  Rebuild();
}

void PagedScrollView::Rebuild() {
  LayOutPages();
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; hence the separate 0. With three pages, a startPage of 5 opens page 2, the last.
  GoToPage(pageCount_ ? std::clamp(static_cast<int>(startPage), 0, pageCount_ - 1) : 0, false);
}

// Counts the pages and places them in one pass, with pageCount_ serving as the next free slot. It
// moves no page into view: callers follow it with GoToPage, which also brings the current index
// back within the new count.
void PagedScrollView::LayOutPages() {
  RectTransform* c = content.get();
  pageCount_ = 0;
  const float width = PageWidth();
  // Remembered so that Update can tell when the view's width has changed and the pages need laying
  // out again.
  laidOutWidth_ = width;
  if (!c) return;
  for (Transform* child : c->transform().children()) {
    GameObject& page = child->gameObject();
    // Hidden and removed children take no slot, so no gap is left between the pages shown. Showing
    // or hiding a page later needs Rebuild, or a change of width, to be counted.
    if (!page.activeSelf() || page.isRemoved()) continue;
    if (auto* r = page.GetComponent<RectTransform>()) {
      // Side by side, each as wide and as tall as the view.
      r->anchorMin = {0, 0};
      r->anchorMax = {0, 1};
      r->pivot = {0, 0.5f};
      r->sizeDelta = {width, 0};
      // In a view 400 units wide the pages start at 0, 400 and 800.
      r->anchoredPosition = {width * static_cast<float>(pageCount_), 0};
    }
    // A child without a rectangle is not placed but still takes a slot.
    ++pageCount_;
  }
  c->anchorMin = {0, 0};
  c->anchorMax = {0, 1};
  c->pivot = {0, 0.5f};
  c->sizeDelta = {width * static_cast<float>(std::max(pageCount_, 1)), 0};
}

// Page numbers out of range settle on the nearest end. An animated turn changes only the index and
// the indicators here; Update then slides the content. Otherwise the content jumps at once: page 2
// at a width of 400 puts it at -800.
void PagedScrollView::GoToPage(int page, bool animate) {
  current_ = pageCount_ ? std::clamp(page, 0, pageCount_ - 1) : 0;
  if (!animate)
    if (RectTransform* c = content.get()) c->anchoredPosition.x = -PageWidth() * current_;
  ShowIndicators();
}

// On the last page this changes nothing, as GoToPage clamps the index; PreviousPage relies on the
// same at the first.
void PagedScrollView::NextPage() {
  GoToPage(current_ + 1);
}

void PagedScrollView::PreviousPage() {
  GoToPage(current_ - 1);
}

void PagedScrollView::ShowIndicators() {
  RectTransform* list = indicators.get();
  if (!list) return;
  // Every child counts, hidden ones too, unlike the pages, where only active ones do.
  const auto& children = list->transform().children();
  // Indicators that do not match the pages would mislead: they are left as they are.
  if (static_cast<int>(children.size()) != pageCount_) return;
  for (size_t i = 0; i < children.size(); ++i)
    if (auto* image = children[i]->gameObject().GetComponent<Image>())
      image->color = static_cast<int>(i) == current_ ? currentIndicatorColor : indicatorColor;
}

// Both starting points are kept because OnDrag works out the position from the whole distance
// moved, not step by step. After pulling past an end, the content therefore lines up with the
// pointer again on the way back.
void PagedScrollView::OnPointerDown(const PointerEvent& e) {
  if (!content) return;
  dragging_ = true;
  dragStartX_ = e.position.x;
  contentStartX_ = content->anchoredPosition.x;
}

void PagedScrollView::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!dragging_ || !c) return;
  const Canvas* canvas = c->canvas();
  // The pointer moves in pixels and the content in canvas units: at scale 2, a drag of 100 pixels
  // shifts the pages by 50. With three pages 400 wide, the content stays between -1000 and 200.
  const float scale = canvas ? canvas->scaleFactor() : 1;
  const float width = PageWidth();
  // Follows the pointer, no further than half a page past either end.
  c->anchoredPosition.x =
      std::clamp(contentStartX_ + (e.position.x - dragStartX_) / scale,
                 -width * (static_cast<float>(pageCount_) - 0.5f), width * 0.5f);
}

void PagedScrollView::OnPointerUp(const PointerEvent& e) {
  if (!dragging_) return;
  // Cleared before any early return below, since Update leaves the content alone for as long as
  // this is set.
  dragging_ = false;
  RectTransform* c = content.get();
  const float width = PageWidth();
  // The width divides the position further down, so an empty view stops here.
  if (!c || width <= 0) return;
  // A drag cut short by hiding the view turns no page: the current one is put back in place.
  if (e.canceled) {
    GoToPage(current_, false);
    return;
  }
  const Canvas* canvas = c->canvas();
  const float moved = (e.position.x - dragStartX_) / (canvas ? canvas->scaleFactor() : 1);
  // A swipe past the threshold turns one page; a slow drag settles on the nearest.
  int target = static_cast<int>(std::lround(-c->anchoredPosition.x / width));
  // Distance alone decides, not speed. With a width of 400 and a threshold of 0.2, moving 100
  // units left passes 80 and goes to the next page; a longer drag still turns just one. GoToPage
  // keeps the result in range at both ends.
  if (std::abs(moved) > swipeThreshold * width) target = current_ + (moved < 0 ? 1 : -1);
  GoToPage(target);
}

// Eases the content towards the current page while no pointer holds it. This is what carries out
// the animated turns of GoToPage.
void PagedScrollView::Update() {
  RectTransform* c = content.get();
  if (dragging_ || !c) return;
  // The view changed width (the phone turned, or an upright place took over): the pages follow
  // and the current one stays in view.
  if (PageWidth() != laidOutWidth_) {
    LayOutPages();
    GoToPage(current_, false);
  }
  const float target = -PageWidth() * static_cast<float>(current_);
  // Each frame covers a share of the distance left: at snapSpeed 10 and 0.016 s, 0.16 of it, so 64
  // of 400 units. The cap at 1 keeps a long frame from overshooting, and unscaled time lets pages
  // settle while the game's clock is slowed or stopped.
  const float step = std::min(1.0f, snapSpeed * time().unscaledDeltaTime());
  c->anchoredPosition.x += (target - c->anchoredPosition.x) * step;
  // Shares of a shrinking distance never quite arrive, so the last half unit is closed in one go.
  if (std::abs(target - c->anchoredPosition.x) < 0.5f) c->anchoredPosition.x = target;
}

void PagedScrollView::Describe(TypeBuilder<PagedScrollView>& b) {
  NF_FIELD(b, content);
  NF_FIELD(b, indicators);
  NF_FIELD(b, indicatorColor);
  NF_FIELD(b, currentIndicatorColor);
  NF_FIELD(b, swipeThreshold);
  NF_FIELD(b, snapSpeed);
  NF_FIELD(b, startPage);
  b.Property("pageCount", &PagedScrollView::pageCount);
  b.Property("currentPage", &PagedScrollView::currentPage);
  b.Method("NextPage", &PagedScrollView::NextPage);
  b.Method("PreviousPage", &PagedScrollView::PreviousPage);
  b.OtherBase<PointerHandler>();
  NF_INTERNAL(b, pageCount_);
  NF_INTERNAL(b, current_);
  NF_INTERNAL(b, dragging_);
  NF_INTERNAL(b, dragStartX_);
  NF_INTERNAL(b, contentStartX_);
  NF_INTERNAL(b, laidOutWidth_);
}

// Adds commands that find elements by name and drive them through the same press, drag and release
// calls, under a pointer id of their own. Bad arguments are refused by throwing DataError before
// anything is pressed.
void UiSystem::RegisterCommands(Console& console) {
  // The element named by OBJ, at the centre of its rectangle on screen.
  auto centreOf = [&console](const std::string& target) {
    GameObject* o = console.FindObject(target);
    if (!o) throw DataError("no object \"" + ShortText(target) + "\"");
    auto* r = o->GetComponent<RectTransform>();
    if (!r) throw DataError("\"" + ShortText(target) + "\" is not a user-interface element");
    if (!o->activeInHierarchy()) throw DataError("\"" + ShortText(target) + "\" is hidden");
    return r->screenRect().center();
  };
  // Asked after the action, so it tells what lies at the point once handlers have run: a button
  // that closed its own panel no longer shows as the hit. Nothing hit or nothing selected gives
  // null.
  auto answer = [this](const Vec2& at) {
    Graphic* hit = HitTest(at);
    GameObject* selected = currentSelectedGameObject();
    return Json{{"hit", hit ? Json(hit->gameObject().name()) : Json()},
                {"selected", selected ? Json(selected->name()) : Json()}};
  };
  // Scripts press with a pointer of their own, so the mouse and the fingers are left alone.
  constexpr int kScript = -100;
  console.Register({"where", "where OBJ",
                    "the UI element's rectangle on screen in pixels from the bottom-left (x, y, "
                    "width, height), its centre, and the screen's size: where a finger must go",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: where OBJ");
                      centreOf(args[0]);  // refuses what is missing, hidden or not an element
                      const Rect r =
                          console.FindObject(args[0])->GetComponent<RectTransform>()->screenRect();
                      const Vec2 c = r.center(), screen = app_.screenSize();
                      return Json{{"x", r.min.x},
                                  {"y", r.min.y},
                                  {"width", r.size.x},
                                  {"height", r.size.y},
                                  {"centreX", c.x},
                                  {"centreY", c.y},
                                  {"screenWidth", screen.x},
                                  {"screenHeight", screen.y}};
                    }});
  console.Register({"tap", "tap OBJ", "a pointer press and release at the centre of a UI element",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: tap OBJ");
                      // Found once, before the press: a handler may move or hide the element, and
                      // the release must land on the same point.
                      const Vec2 at = centreOf(args[0]);
                      Press(kScript, at);
                      Release(kScript, at);
                      return answer(at);
                    }});
  console.Register({"press", "press OBJ", "a pointer press on a UI element (held until release)",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: press OBJ");
                      const Vec2 at = centreOf(args[0]);
                      Press(kScript, at);
                      return answer(at);
                    }});
  console.Register({"release", "release OBJ", "releases the script's pointer over a UI element",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: release OBJ");
                      const Pointer* p = FindPointer(kScript);
                      // A pointer already down is released where it last was, so a drag ends where
                      // it led. The element's centre serves only when nothing is pressed.
                      const Vec2 at = p ? p->lastPosition : centreOf(args[0]);
                      Release(kScript, at);
                      return answer(at);
                    }});
  console.Register({"drag", "drag OBJ DX DY",
                    "moves the script's pressed pointer by DX DY pixels (pressing OBJ first if "
                    "nothing is pressed)",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 3) throw DataError("usage: drag OBJ DX DY");
                      const Vec2 d(Console::Number(args[1], "drag OBJ DX DY"),
                                   Console::Number(args[2], "drag OBJ DX DY"));
                      if (!FindPointer(kScript)) Press(kScript, centreOf(args[0]));
                      // The distance counts from the pointer's last position, not from the
                      // element: pressed at (500, 300), a drag of 40 0 goes to (540, 300).
                      const Vec2 at = FindPointer(kScript)->lastPosition + d;
                      Drag(kScript, at);
                      return Json{{"x", at.x}, {"y", at.y}};
                    }});
  console.Register({"joystick", "joystick OBJ H V",
                    "holds a joystick control at that deflection (0 0 lets it go)",
                    [=](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 3) throw DataError("usage: joystick OBJ H V");
                      GameObject* o = console.FindObject(args[0]);
                      auto* j = o ? o->GetComponent<FixedJoystick>() : nullptr;
                      if (!j) throw DataError("no joystick on \"" + ShortText(args[0]) + "\"");
                      // Goes past the pointer altogether, so a hidden joystick is not refused
                      // here. The answer gives the deflection after Hold has limited it.
                      j->Hold({Console::Number(args[1], "joystick OBJ H V"),
                               Console::Number(args[2], "joystick OBJ H V")});
                      return Json{{"horizontal", j->Horizontal()}, {"vertical", j->Vertical()}};
                    }});
}

}  // namespace nf
