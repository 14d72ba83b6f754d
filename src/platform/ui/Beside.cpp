#include "platform/ui/Beside.h"

#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace nf {

namespace {

// Moves the element by `by` along `axis`; with `edge` 1 only its low edge moves (it shrinks as
// much), with -1 only its high edge (it grows as much), with 0 all of it.
void Shift(RectTransform& r, int axis, float by, float edge) {
  if (edge == 0) {
    r.anchoredPosition[axis] += by;
    return;
  }
  r.sizeDelta[axis] -= edge * by;
  r.anchoredPosition[axis] += by * (edge > 0 ? 1 - r.pivot[axis] : r.pivot[axis]);
}

}  // namespace

void Beside::Arrange() {
  RectTransform* self = GetComponent<RectTransform>();
  const RectTransform* other = target.get();
  if (!self || !other || other == self || !other->gameObject().activeInHierarchy()) return;
  if (screens != Screens::Any) {
    const Canvas* c = self->canvas();
    const Rect screen = c ? c->rect() : Rect{};
    if ((screen.size.y > screen.size.x) != (screens == Screens::Portrait)) return;
  }
  const Rect there = other->rect(), here = self->rect();
  const bool acrossStretched = self->anchorMin.x != self->anchorMax.x;
  const bool upStretched = self->anchorMin.y != self->anchorMax.y;
  // The rectangle moves (and a stretched one grows) one for one with the offsets, so one step
  // puts it in place.
  switch (side) {
    case Side::Above:
      Shift(*self, 1, there.max().y + gap - here.min.y, upStretched ? 1.0f : 0.0f);
      break;
    case Side::Below:
      Shift(*self, 1, there.min.y - gap - here.max().y, upStretched ? -1.0f : 0.0f);
      break;
    case Side::Left:
      Shift(*self, 0, there.min.x - gap - here.max().x, acrossStretched ? -1.0f : 0.0f);
      break;
    case Side::Right:
      Shift(*self, 0, there.max().x + gap - here.min.x, acrossStretched ? 1.0f : 0.0f);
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
  NF_FIELD(b, screens);
}

}  // namespace nf
