#include "platform/ui/SafeArea.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <glm/common.hpp>

namespace nf {

Rect SafeArea::Inset(const Rect& parent) const {
  const RectTransform* r = GetComponent<RectTransform>();
  const Canvas* c = r ? r->canvas() : nullptr;
  if (!c) return parent;
  const float s = c->scaleFactor();
  const ScreenInsets& insets = app().safeArea();
  const Rect screen = c->rect();
  // The game counts from the bottom of the screen: the top inset lowers the upper edge.
  const Vec2 lo = glm::max(parent.min, screen.min + Vec2(insets.left, insets.bottom) / s);
  const Vec2 hi = glm::min(parent.min + parent.size,
                           screen.min + screen.size - Vec2(insets.right, insets.top) / s);
  return {lo, glm::max(hi - lo, Vec2(0, 0))};
}

}  // namespace nf
