/*
 * Turns the screen's pixel size into a canvas's own units and keeps the canvas listed with the
 * interface system while it is enabled. Everything is computed on demand from the current screen
 * size, so nothing goes stale when it changes. The dp measure and the rectangle both build on the
 * scale factor.
 */
#include "platform/ui/Canvas.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace nf {

float Canvas::scaleFactor() const {
  const Vec2 screen = app().screenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const UiSystem* ui = app().system<UiSystem>();
  const float size = ui ? ui->interfaceScale() : 1.0f;
  if (matchShortSide) {
    const float shortSide = std::min(screen.x, screen.y);
    if (shortSide <= 0) return size;
    return shortSide / std::min(referenceResolution.x, referenceResolution.y) * size;
  }
  // Blended as logarithms, so doubling one axis and halving the other cancel out: twice the width
  // at equal height, blended at 0.5, gives 2^0.5, about 1.41.
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f)) * size;
}

float Canvas::unitsPerDp() const {
  const Vec2 screen = app().screenSize();
  const float shortSide = std::min(screen.x, screen.y);
  const float scale = scaleFactor();
  // A short side of 1080 at scale 1.5 gives 1080 / 360 / 1.5 = 2 units.
  return shortSide > 0 && scale > 0 ? shortSide / 360 / scale : 1;
}

Rect Canvas::rect() const {
  return {{0, 0}, app().screenSize() / scaleFactor()};
}

void Canvas::OnEnable() {
  if ((system_ = app().system<UiSystem>())) system_->Add(*this);
}
void Canvas::OnDisable() {
  if (system_) system_->Remove(*this);
}
Canvas::~Canvas() {
  if (system_) system_->Remove(*this);
}

void Canvas::Describe(TypeBuilder<Canvas>& b) {
  NF_FIELD(b, referenceResolution);
  NF_FIELD(b, matchWidthOrHeight);
  NF_FIELD(b, matchShortSide);
  NF_FIELD(b, minTouchSize);
  NF_FIELD(b, sortingOrder);
  b.Property("scaleFactor", &Canvas::scaleFactor);
  NF_INTERNAL(b, system_);
}

}  // namespace nf
