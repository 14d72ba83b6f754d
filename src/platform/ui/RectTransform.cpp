#include "platform/ui/RectTransform.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/UiInternal.h"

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
  return out;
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
}

}  // namespace nf
