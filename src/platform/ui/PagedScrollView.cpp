#include "platform/ui/PagedScrollView.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

namespace {

// The pointer's speed is read over this last stretch of its drag (seconds): long enough to
// smooth a frame's jitter, short enough that a finger that stopped before letting go flicks
// nothing.
constexpr float kSpeedWindow = 0.1f;
// A pointer that has not moved for this long (seconds) has stopped: letting go then flicks
// nothing.
constexpr float kStoppedAfter = 0.05f;

}  // namespace

float PagedScrollView::PageWidth() const {
  const auto* view = GetComponent<RectTransform>();
  return view ? view->rect().size.x : 0;
}

void PagedScrollView::OnEnable() {
  Rebuild();
}

void PagedScrollView::Rebuild() {
  LayOutPages();
  GoToPage(pageCount_ ? std::clamp(static_cast<int>(startPage), 0, pageCount_ - 1) : 0, false);
}

void PagedScrollView::LayOutPages() {
  RectTransform* c = content.get();
  pageCount_ = 0;
  const float width = PageWidth();
  laidOutWidth_ = width;
  if (!c) return;
  for (Transform* child : c->transform().children()) {
    GameObject& page = child->gameObject();
    if (!page.activeSelf() || page.isRemoved()) continue;
    if (auto* r = page.GetComponent<RectTransform>()) {
      // Side by side, each as wide and as tall as the view.
      r->anchorMin = {0, 0};
      r->anchorMax = {0, 1};
      r->pivot = {0, 0.5f};
      r->sizeDelta = {width, 0};
      r->anchoredPosition = {width * static_cast<float>(pageCount_), 0};
    }
    ++pageCount_;
  }
  c->anchorMin = {0, 0};
  c->anchorMax = {0, 1};
  c->pivot = {0, 0.5f};
  c->sizeDelta = {width * static_cast<float>(std::max(pageCount_, 1)), 0};
}

void PagedScrollView::GoToPage(int page, bool animate) {
  current_ = pageCount_ ? std::clamp(page, 0, pageCount_ - 1) : 0;
  if (!animate)
    if (RectTransform* c = content.get()) c->anchoredPosition.x = -PageWidth() * current_;
  ShowPageState();
}

void PagedScrollView::NextPage() {
  GoToPage(current_ + 1);
}

void PagedScrollView::PreviousPage() {
  GoToPage(current_ - 1);
}

void PagedScrollView::ShowPageState() {
  if (Selectable* b = previousButton.get()) b->interactable = current_ > 0;
  if (Selectable* b = nextButton.get()) b->interactable = current_ + 1 < pageCount_;
  RectTransform* list = indicators.get();
  if (!list) return;
  const auto& children = list->transform().children();
  // Indicators that do not match the pages would mislead: they are left as they are.
  if (static_cast<int>(children.size()) != pageCount_) return;
  for (size_t i = 0; i < children.size(); ++i)
    if (auto* image = children[i]->gameObject().GetComponent<Image>())
      image->color = static_cast<int>(i) == current_ ? currentIndicatorColor : indicatorColor;
}

void PagedScrollView::AddSample(float x) {
  const float now = time().unscaledTime();
  const auto slot = [](int n) { return static_cast<size_t>(n % kSamples); };
  // Moves within one frame are one: their time apart is unknown, not zero.
  if (sampleCount_ > 0 && samples_[slot(sampleCount_ - 1)].time == now) {
    samples_[slot(sampleCount_ - 1)].x = x;
    return;
  }
  samples_[slot(sampleCount_++)] = {now, x};
}

float PagedScrollView::ReleaseSpeed() const {
  if (sampleCount_ < 2) return 0;
  const auto at = [&](int n) { return samples_[static_cast<size_t>(n % kSamples)]; };
  const Sample newest = at(sampleCount_ - 1);
  if (time().unscaledTime() - newest.time > kStoppedAfter) return 0;
  // From the last sample at least a window old, or the oldest kept when the drag is younger.
  int from = std::max(0, sampleCount_ - kSamples);
  for (int n = sampleCount_ - 2; n >= from; --n) {
    if (at(n).time <= newest.time - kSpeedWindow) {
      from = n;
      break;
    }
  }
  const Sample old = at(from);
  const float seconds = newest.time - old.time;
  return seconds > 0 ? (newest.x - old.x) / seconds : 0;
}

int PagedScrollView::PageToSettleOn(float movedPixels, float speed) const {
  const float width = PageWidth();
  // Where the pages stand, in pages from the first (between two while dragged).
  const float at = -content->anchoredPosition.x / width;
  const float below = std::floor(at), into = at - below;
  const auto* ui = app().system<UiSystem>();
  const float dp = ui ? ui->PixelsPerDp() : 1;
  // A flick turns the way the pointer was going, from wherever the pages stand; a wobble too
  // short for a drag is no flick.
  if (flingSpeed > 0 && std::abs(speed) >= flingSpeed * dp &&
      std::abs(movedPixels) > UiSystem::kDragThreshold * dp)
    return static_cast<int>(speed < 0 ? below + 1 : std::ceil(at) - 1);
  // Otherwise the page shown past the threshold, counted from the page the drag leaves.
  if (at > static_cast<float>(current_))
    return static_cast<int>(into > swipeThreshold ? below + 1 : below);
  if (at < static_cast<float>(current_))
    return static_cast<int>(1 - into > swipeThreshold ? below : below + 1);
  return current_;
}

void PagedScrollView::OnPointerDown(const PointerEvent& e) {
  // A second finger while one drags would pull the pages two ways: the first one keeps them.
  if (!content || dragging_) return;
  dragging_ = true;
  dragPointer_ = e.pointerId;
  dragStartX_ = e.position.x;
  contentStartX_ = content->anchoredPosition.x;
  sampleCount_ = 0;
  AddSample(e.position.x);
}

void PagedScrollView::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!dragging_ || e.pointerId != dragPointer_ || !c) return;
  const Canvas* canvas = c->canvas();
  const float scale = canvas ? canvas->scaleFactor() : 1;
  const float width = PageWidth();
  // Follows the pointer, no further than half a page past either end.
  c->anchoredPosition.x =
      std::clamp(contentStartX_ + (e.position.x - dragStartX_) / scale,
                 -width * (static_cast<float>(pageCount_) - 0.5f), width * 0.5f);
  AddSample(e.position.x);
}

void PagedScrollView::OnPointerUp(const PointerEvent& e) {
  if (!dragging_ || e.pointerId != dragPointer_) return;
  dragging_ = false;
  RectTransform* c = content.get();
  const float width = PageWidth();
  if (!c || width <= 0) return;
  // A drag cut short by hiding the view turns no page: the current one is put back in place.
  if (e.canceled) {
    GoToPage(current_, false);
    return;
  }
  // The pointer lets go where it last moved, as a rule; a last move that came with the
  // release counts, a release where it already was is no movement.
  if (e.position.x != samples_[static_cast<size_t>((sampleCount_ - 1) % kSamples)].x)
    AddSample(e.position.x);
  GoToPage(PageToSettleOn(e.position.x - dragStartX_, ReleaseSpeed()));
}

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
  const float step = std::min(1.0f, snapSpeed * time().unscaledDeltaTime());
  c->anchoredPosition.x += (target - c->anchoredPosition.x) * step;
  if (std::abs(target - c->anchoredPosition.x) < 0.5f) c->anchoredPosition.x = target;
}

void PagedScrollView::Describe(TypeBuilder<PagedScrollView>& b) {
  NF_FIELD(b, content);
  NF_FIELD(b, indicators);
  NF_FIELD(b, indicatorColor);
  NF_FIELD(b, currentIndicatorColor);
  NF_FIELD(b, previousButton);
  NF_FIELD(b, nextButton);
  NF_FIELD(b, swipeThreshold);
  NF_FIELD(b, flingSpeed);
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
  NF_INTERNAL(b, dragPointer_);
  NF_INTERNAL(b, dragStartX_);
  NF_INTERNAL(b, contentStartX_);
  NF_INTERNAL(b, laidOutWidth_);
  NF_INTERNAL(b, samples_);
  NF_INTERNAL(b, sampleCount_);
}

}  // namespace nf
