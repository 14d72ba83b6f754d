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
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const UiSystem* ui = app().system<UiSystem>();
  return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f)) *
         (ui ? ui->interfaceScale() : 1.0f);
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
  NF_FIELD(b, sortingOrder);
  b.Property("scaleFactor", &Canvas::scaleFactor);
  NF_INTERNAL(b, system_);
}

}  // namespace nf
