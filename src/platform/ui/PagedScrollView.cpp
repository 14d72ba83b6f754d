#include "platform/ui/PagedScrollView.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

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
  ShowIndicators();
}

void PagedScrollView::NextPage() {
  GoToPage(current_ + 1);
}

void PagedScrollView::PreviousPage() {
  GoToPage(current_ - 1);
}

void PagedScrollView::ShowIndicators() {
  RectTransform* list = indicators.get();
  if (!list) return;
  const auto& children = list->transform().children();
  // Indicators that do not match the pages would mislead: they are left as they are.
  if (static_cast<int>(children.size()) != pageCount_) return;
  for (size_t i = 0; i < children.size(); ++i)
    if (auto* image = children[i]->gameObject().GetComponent<Image>())
      image->color = static_cast<int>(i) == current_ ? currentIndicatorColor : indicatorColor;
}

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
  const float scale = canvas ? canvas->scaleFactor() : 1;
  const float width = PageWidth();
  // Follows the pointer, no further than half a page past either end.
  c->anchoredPosition.x =
      std::clamp(contentStartX_ + (e.position.x - dragStartX_) / scale,
                 -width * (static_cast<float>(pageCount_) - 0.5f), width * 0.5f);
}

void PagedScrollView::OnPointerUp(const PointerEvent& e) {
  if (!dragging_) return;
  dragging_ = false;
  RectTransform* c = content.get();
  const float width = PageWidth();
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
  if (std::abs(moved) > swipeThreshold * width) target = current_ + (moved < 0 ? 1 : -1);
  GoToPage(target);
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

}  // namespace nf
