#pragma once
// The movement joystick.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

namespace nf {

/// The movement joystick: a background with a handle that follows the pointer within the
/// background's circle. Horizontal and vertical values lie in [-1, 1].
class FixedJoystick : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> handle;
  /// How far the handle travels, as a fraction of the background's radius.
  float handleRange = 1;
  /// Deflections up to this fraction of the radius count as none.
  float deadZone = 0;
  /// The desktop's keys (WASD and arrows) also steer it.
  bool keyboard = true;

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool pressed() const { return pressed_; }
  /// Centres the handle and reports (0, 0), as a release does.
  void Reset();
  /// Holds the joystick at a deflection (scripts and tests).
  void Hold(const Vec2& value);

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  /// The handle follows the pointer: a press on the joystick stays its own, inside pages too.
  bool FollowsDrags() const override { return true; }
  void Update() override;
  /// Hidden or switched off: centred, and the keys' or a script's deflection dropped too, so
  /// the game reads no stale push while it is away.
  void OnDisable() override;
  static void Describe(TypeBuilder<FixedJoystick>& b);

 private:
  void Place(const Vec2& value);
  Vec2 input_{0, 0};
  bool pressed_ = false;
  bool held_ = false;  // by a script
};

}  // namespace nf
