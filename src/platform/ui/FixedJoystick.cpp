/*
 * Turns a pointer, a script or the desktop's keys into one deflection of length at most 1 and
 * moves the handle to match. Each source ends in Place, which stores the value the game reads. The
 * pressed and held flags decide who steers: while either is set, Update leaves the keys out.
 */
#include "platform/ui/FixedJoystick.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

void FixedJoystick::Place(const Vec2& value) {
  input_ = value;
  if (RectTransform* h = handle.get()) {
    const auto* background = GetComponent<RectTransform>();
    const Vec2 radius = background ? background->rect().size * 0.5f : Vec2(0, 0);
    h->anchorMin = h->anchorMax = h->pivot = {0.5f, 0.5f};
    h->anchoredPosition = value * radius * handleRange;
  }
}

void FixedJoystick::OnPointerDown(const PointerEvent& e) {
  pressed_ = true;
  held_ = false;
  OnDrag(e);
}

void FixedJoystick::OnDrag(const PointerEvent& e) {
  const auto* background = GetComponent<RectTransform>();
  if (!background) return;
  const Rect r = background->screenRect();
  const Vec2 radius = r.size * 0.5f;
  // Also keeps the division below from running on an empty rectangle.
  if (radius.x <= 0 || radius.y <= 0) return;
  // Divided per axis, so an oval background has its rim at length 1 all the way round.
  Vec2 v = (e.position - r.center()) / radius;
  const float length = glm::length(v);
  if (length > 1) v /= length;         // beyond the rim: on the rim
  // Values beyond the zone are not rescaled: with a deadZone of 0.2, a length of 0.2 gives 0 and
  // 0.21 stays 0.21.
  if (length <= deadZone) v = {0, 0};  // within the dead zone: none
  Place(v);
}

void FixedJoystick::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  Place({0, 0});
}

void FixedJoystick::Reset() {
  // Both flags must drop, or Update would go on ignoring the keys.
  pressed_ = held_ = false;
  Place({0, 0});
}

void FixedJoystick::Hold(const Vec2& value) {
  const float length = glm::length(value);
  held_ = length > 0;
  Place(length > 1 ? value / length : value);
}

void FixedJoystick::OnDisable() {
  Reset();
}

void FixedJoystick::Update() {
  if (pressed_ || held_ || !keyboard || app().platform() != Platform::Desktop) return;
  const Input* input = app().system<Input>();
  if (!input) return;
  auto key = [&](const char* a, const char* b) { return input->GetKey(a) || input->GetKey(b); };
  Vec2 v(static_cast<float>(key("d", "right")) - static_cast<float>(key("a", "left")),
         static_cast<float>(key("w", "up")) - static_cast<float>(key("s", "down")));
  if (glm::length(v) > 0) v = glm::normalize(v);
  // Skips needless writes to the handle while the same keys stay down.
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

}  // namespace nf
