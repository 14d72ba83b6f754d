#include "platform/ui/Beside.h"

#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace nf {

void Beside::Arrange() {
  RectTransform* self = GetComponent<RectTransform>();
  const RectTransform* other = target.get();
  if (!self || !other || other == self || !other->gameObject().activeInHierarchy()) return;
  if (portraitOnly) {
    const Canvas* c = self->canvas();
    const Rect screen = c ? c->rect() : Rect{};
    if (screen.size.y <= screen.size.x) return;
  }
  const Rect there = other->rect(), here = self->rect();
  // The rectangle moves one for one with the offset, so one step puts it in place.
  switch (side) {
    case Side::Above:
      self->anchoredPosition.y += there.max().y + gap - here.min.y;
      break;
    case Side::Below:
      self->anchoredPosition.y += there.min.y - gap - here.max().y;
      break;
    case Side::Left:
      self->anchoredPosition.x += there.min.x - gap - here.max().x;
      break;
    case Side::Right:
      self->anchoredPosition.x += there.max().x + gap - here.min.x;
      break;
  }
}

void Beside::MirrorX() {
  if (side == Side::Left)
    side = Side::Right;
  else if (side == Side::Right)
    side = Side::Left;
}

void Beside::Describe(TypeBuilder<Beside>& b) {
  NF_FIELD(b, target);
  NF_FIELD(b, side);
  NF_FIELD(b, gap);
  NF_FIELD(b, portraitOnly);
}

}  // namespace nf
