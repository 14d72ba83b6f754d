#pragma once
// The aiming joystick: a circular background and a handle that follows the finger. Unlike the
// movement joystick it keeps its last direction after release, starts out pointing up, pushes
// deflections inside its dead zone out to full length, and tells whether it is held.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

namespace nf {

class Camera;

/// Which axes the aiming joystick reports.
enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
std::span<const EnumEntry> EnumNames(AxisOptions);

class CircleJoystick : public Behaviour, public PointerHandler {
 public:
  /// True from a press on the control until its release (or a reset when the survivor dies or
  /// shooting is reset).
  bool isPressed = false;

  /// The deflection now, x right and y up, in units of the background's radius.
  float Horizontal() const;
  float Vertical() const;
  Vec2 Direction() const { return {Horizontal(), Vertical()}; }
  float HandleRange() const { return handleRange; }
  /// Stores the absolute value.
  void SetHandleRange(float value);
  float DeadZone() const { return deadZone; }
  /// Stores the absolute value.
  void SetDeadZone(float value);
  AxisOptions GetAxisOptions() const { return axisOptions; }
  void SetAxisOptions(AxisOptions value) { axisOptions = value; }
  bool SnapX() const { return snapX; }
  void SetSnapX(bool value) { snapX = value; }
  bool SnapY() const { return snapY; }
  void SetSnapY(bool value) { snapY = value; }

  /// Makes the handle's anchors and pivot central, finds the canvas, and points the handle up.
  void Start() override;
  /// A press: the drag's work, then held.
  void OnPointerDown(const PointerEvent& e) override;
  /// The handle follows the finger; the deflection is measured from the background's centre.
  void OnDrag(const PointerEvent& e) final;
  /// Let go: the last direction stays.
  void OnPointerUp(const PointerEvent& e) override;

  static void Describe(TypeBuilder<CircleJoystick>& b);

 protected:
  /// Pulls a deflection beyond the rim back to length 1 and pushes one inside the dead zone out
  /// to length 1; the radius and camera are for joystick kinds built on this one.
  virtual void HandleInput(float magnitude, const Vec2& normalised, const Vec2& radius,
                           Camera* camera);
  /// A screen point as an anchored position for the background.
  Vec2 ScreenPointToAnchoredPosition(const Vec2& screenPosition) const;
  /// `value` snapped to -1, 0 or 1 for `axis` (Horizontal or Vertical).
  float SnapFloat(float value, AxisOptions axis) const;

  /// How far the handle travels, as a fraction of the background's radius.
  float handleRange = 1;
  /// Deflections of at most this length are pushed out to length 1.
  float deadZone = 0;
  /// Which axes the joystick reports.
  AxisOptions axisOptions = AxisOptions::Both;
  /// Report the horizontal (snapX) or vertical (snapY) value snapped to -1, 0 or 1.
  bool snapX = false;
  bool snapY = false;
  /// The circular base.
  Ref<RectTransform> background;
  /// The knob.
  Ref<RectTransform> handle;
  /// The control's own rectangle.
  Ref<RectTransform> baseRect;
  /// The canvas that holds the control.
  Ref<Canvas> canvas;
  /// The camera the canvas is drawn through; screen-space canvases have none.
  Ref<Camera> cam;
  /// The deflection, x right and y up, in units of the background's radius.
  Vec2 input{0, 1};

 private:
  void FormatInput();
};

}  // namespace nf
