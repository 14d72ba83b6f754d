/*
 * Works out an element's rectangle from its parent's, climbing to the canvas on each call with
 * nothing cached. Anchors and offsets give a first rectangle, which is then held to the least and
 * most sizes and, with fitParent, to the parent. Screen rectangles and local points derive from
 * that result and the canvas scale.
 */
#include "platform/ui/RectTransform.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/UiInternal.h"

#include <glm/common.hpp>

#include <algorithm>

namespace nf {

Rect RectTransform::rect() const {
  if (auto* c = GetComponent<Canvas>()) return c->rect();
  Rect parent;
  if (Transform* p = transform().parent()) {
    if (auto* r = p->gameObject().GetComponent<RectTransform>())
      parent = r->rect();
    else if (auto* c = p->gameObject().GetComponent<Canvas>())
      parent = c->rect();
  }
  if (const auto* safe = GetComponent<SafeArea>(); safe && safe->isActiveAndEnabled())
    parent = safe->Inset(parent);
  const Vec2 lo = parent.min + anchorMin * parent.size;
  const Vec2 hi = parent.min + anchorMax * parent.size;
  Rect out;
  out.size = hi - lo + sizeDelta;
  const Vec2 reference = lo + (hi - lo) * pivot;
  out.min = reference + anchoredPosition - pivot * out.size;
  Vec2 size = Bounded(out.size);
  // Runs after Bounded, so a parent too small for the least size wins over it. The inner max keeps
  // the room from going negative when the margins exceed the parent.
  if (fitParent) size = glm::min(size, glm::max(parent.size - 2 * fitMargin, Vec2(0, 0)));
  // Grown or shrunk about the pivot, which stays where the anchors put it.
  if (size != out.size) {
    // With pivot 0.5, a width of 40 grown to 60 moves the left edge 10 to the left, so both sides
    // gain alike.
    out.min -= (size - out.size) * pivot;
    out.size = size;
  }
  if (fitParent) {
    const Vec2 lo = parent.min + fitMargin, hi = parent.max() - fitMargin - out.size;
    // If the element fills all the room, hi can fall below lo; raising it to lo keeps the clamp's
    // range valid and sets the element at the lower-left margin.
    out.min = glm::clamp(out.min, lo, glm::max(lo, hi));
  }
  return out;
}

Vec2 RectTransform::Bounded(const Vec2& size) const {
  Vec2 out = size;
  if (maxSize.x > 0 || maxSize.y > 0) {
    const Canvas* c = canvas();
    const float unit = c ? c->unitsPerDp() : 1;
    if (maxSize.x > 0) out.x = std::min(out.x, maxSize.x * unit);
    if (maxSize.y > 0) out.y = std::min(out.y, maxSize.y * unit);
  }
  // The least size is applied last, which is what lets it win over maxSize.
  return glm::max(out, MinSize());
}

Vec2 RectTransform::MinSize() const {
  bool control = false;
  for (const auto& c : gameObject().components())
    if (dynamic_cast<const PointerHandler*>(c.get()) && c->isActiveAndEnabled()) control = true;
  const bool own = minSize.x > 0 || minSize.y > 0;
  if (!control && !own) return {0, 0};
  const Canvas* c = canvas();
  // Least sizes are in dp, and without a canvas there is no unit to convert them.
  if (!c) return {0, 0};
  const float unit = c->unitsPerDp();
  const float touch = control ? std::max(c->minTouchSize, 0.0f) : 0;
  return glm::max(minSize, Vec2(touch, touch)) * unit;
}

Rect RectTransform::screenRect() const {
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1;
  const Rect r = rect();
  return {r.min * s, r.size * s};
}

void RectTransform::SetSize(const Vec2& size) {
  sizeDelta = size - (rect().size - sizeDelta);
}

Canvas* RectTransform::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

Vec2 RectTransform::ScreenToLocal(const Vec2& screen) const {
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1;
  const Rect r = rect();
  return screen / s - (r.min + pivot * r.size);
}

void RectTransform::MirrorX() {
  MirrorPlace(anchorMin, anchorMax, pivot, anchoredPosition);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& b) {
  NF_FIELD(b, anchorMin);
  NF_FIELD(b, anchorMax);
  NF_FIELD(b, pivot);
  NF_FIELD(b, anchoredPosition);
  NF_FIELD(b, sizeDelta);
  NF_FIELD(b, minSize);
  NF_FIELD(b, maxSize);
  NF_FIELD(b, fitParent);
  NF_FIELD(b, fitMargin);
}

}  // namespace nf
