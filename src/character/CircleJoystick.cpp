#include "character/CircleJoystick.h"

#include "core/Vocabulary.h"
#include "platform/log/Log.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace nf {

// The numbers must match the values of AxisOptions. The array is static because the returned span
// only points into it.
std::span<const EnumEntry> EnumNames(AxisOptions) {
  static constexpr std::array<EnumEntry, 3> kNames{{
      {"Both", 0},
      {"Horizontal", 1},
      {"Vertical", 2},
  }};
  return kNames;
}

void CircleJoystick::Describe(TypeBuilder<CircleJoystick>& b) {
  b.OtherBase<PointerHandler>();
  NF_STATE(b, isPressed);
  NF_FIELD(b, handleRange);
  NF_FIELD(b, deadZone);
  NF_FIELD(b, axisOptions);
  NF_FIELD(b, snapX);
  NF_FIELD(b, snapY);
  NF_FIELD(b, background).Required();
  NF_FIELD(b, handle).Required();
  NF_STATE(b, baseRect);
  NF_STATE(b, canvas);
  NF_STATE(b, cam);
  NF_STATE(b, input);
}

float CircleJoystick::Horizontal() const {
  return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x;
}

float CircleJoystick::Vertical() const {
  return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y;
}

void CircleJoystick::SetHandleRange(float value) {
  handleRange = std::fabs(value);
}

void CircleJoystick::SetDeadZone(float value) {
  deadZone = std::fabs(value);
}

void CircleJoystick::Start() {
  SetHandleRange(handleRange);
  SetDeadZone(deadZone);
  baseRect = GetComponent<RectTransform>();
  canvas = GetComponentInParent<Canvas>();
  if (!canvas) log().Error(std::string(vocab::kLogJoystickOutsideCanvas));
  const Vec2 centre(0.5f, 0.5f);
  RectTransform* b = background.get();
  if (b) b->pivot = centre;
  if (RectTransform* h = handle.get()) {
    h->anchorMin = centre;
    h->anchorMax = centre;
    h->pivot = centre;
    // At rest the handle stands at the top inside the rim, so that it lies within the
    // control's own rectangle, which the rows around keep clear of.
    const float rim = b ? b->rect().size.y * 0.5f : 0;
    h->anchoredPosition = Vec2(0, std::max(rim - h->rect().size.y * 0.5f, 0.0f));
  }
}

void CircleJoystick::OnPointerDown(const PointerEvent& e) {
  // The drag comes first so that the direction is already updated when isPressed turns true.
  OnDrag(e);
  isPressed = true;
}

void CircleJoystick::OnDrag(const PointerEvent& e) {
  // The canvases draw straight onto the screen, never through a camera.
  cam = nullptr;
  RectTransform* b = background.get();
  if (!b) return;
  const float scale = canvas ? canvas->scaleFactor() : 1;
  const Rect area = b->rect();
  const Vec2 centre = (area.min + b->pivot * area.size) * scale;
  const Vec2 radius = area.size * 0.5f;
  const Vec2 reach = radius * scale;
  // A background of no size has no deflection to measure.
  if (reach.x == 0 || reach.y == 0) return;
  // Both sides are scaled by the canvas. With a background 200 wide and a scale of 2, reach.x is
  // 200, so a pointer 100 to the right of the centre gives x = 0.5.
  input = (e.position - centre) / reach;
  // Must precede the length below, or movement along a dropped axis would count towards the rim
  // and the dead zone.
  FormatInput();
  const float magnitude = glm::length(input);
  const Vec2 normalised = magnitude > 0 ? input / magnitude : Vec2(0, 0);
  HandleInput(magnitude, normalised, radius, cam.get());
  // Uses radius without the canvas scale, and input as HandleInput left it, so the handle stops at
  // handleRange times the radius.
  if (RectTransform* h = handle.get()) h->anchoredPosition = input * radius * handleRange;
}

void CircleJoystick::OnPointerUp(const PointerEvent& e) {
  (void)e;
  isPressed = false;
}

void CircleJoystick::HandleInput(float magnitude, const Vec2& normalised, const Vec2& radius,
                                 Camera* camera) {
  (void)radius;
  (void)camera;
  // With a deadZone of 0.2, (0.06, 0.08) has length 0.1 and becomes (0.6, 0.8), (3, 4) becomes the
  // same, and (0.3, 0.4) is kept. At the exact centre normalised is zero, so input is zero too.
  if (magnitude > 1 || magnitude <= deadZone) input = normalised;
}

void CircleJoystick::FormatInput() {
  if (axisOptions == AxisOptions::Horizontal)
    input = Vec2(input.x, 0);
  else if (axisOptions == AxisOptions::Vertical)
    input = Vec2(0, input.y);
}

float CircleJoystick::SnapFloat(float value, AxisOptions axis) const {
  if (value == 0) return 0;
  const float sign = value > 0 ? 1.0f : -1.0f;
  // With a single axis the other component is zero, so an angle would tell nothing and the sign is
  // enough.
  if (axisOptions != AxisOptions::Both) return sign;
  // The unsigned angle from straight up, to a thousandth of a degree, so that an input aimed
  // at a band's edge counts as on it whatever the float rounding of its two components.
  const double radians = std::atan2(std::fabs(static_cast<double>(input.x)), input.y);
  const double angle = std::round(radians * 180000.0 / 3.14159265358979323846) / 1000.0;
  // Each axis reads 0 within 22.5 degrees of the other one, which leaves eight directions. Input
  // (0.3, 0.9) lies about 18.4 degrees from up and snaps to (0, 1); (0.5, 0.5) lies at 45 and
  // snaps to (1, 1).
  if (axis == AxisOptions::Horizontal) return angle < 22.5 || angle > 157.5 ? 0 : sign;
  if (axis == AxisOptions::Vertical) return angle > 67.5 && angle < 112.5 ? 0 : sign;
  return value;
}

Vec2 CircleJoystick::ScreenPointToAnchoredPosition(const Vec2& screenPosition) const {
  const RectTransform* base = baseRect.get();
  const RectTransform* b = background.get();
  if (!base || !b) return Vec2(0, 0);
  const Vec2 size = base->size();
  const Vec2 local = base->ScreenToLocal(screenPosition);
  // Moves the origin from the base's pivot to the background's anchor. With size 400, pivot 0.5,
  // anchorMax 0 and a local x of 50 the result is 50 - 0 + 200 = 250.
  return local - b->anchorMax * size + base->pivot * size;
}

}  // namespace nf
