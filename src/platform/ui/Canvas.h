#pragma once
// The root of a user interface: the whole screen, scaled from a reference resolution.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

#include <cstdint>

namespace nf {

class UiSystem;

/// The root of a user interface: the whole screen, scaled from a reference resolution.
class Canvas : public Behaviour {
 public:
  Vec2 referenceResolution{1280, 720};
  /// 0 scales with the screen's width, 1 with its height, between blends the two.
  float matchWidthOrHeight = 0.5f;
  /// Scales with the screen's short side against the reference's, whichever way the screen is
  /// turned (matchWidthOrHeight is then unused): a canvas unit is then the same share of the
  /// short side on every screen, as the phone's own measure (the dp) is.
  bool matchShortSide = false;
  /// The least width and height, in dp (a 360th of the screen's short side), of every control
  /// on the canvas (an element with a component that takes the pointer), whatever the
  /// interface's size: a thumb's reach. 0 leaves controls at their own sizes.
  float minTouchSize = 0;
  /// Higher canvases are drawn later and hit first.
  int32_t sortingOrder = 0;

  /// Screen pixels per canvas unit, times the interface's scale (UiSystem::interfaceScale).
  float scaleFactor() const;
  /// Canvas units per dp (a 360th of the screen's short side) at the scale factor now.
  float unitsPerDp() const;
  /// The canvas's own rectangle in canvas units (the screen, from the origin).
  Rect rect() const;

  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;
  static void Describe(TypeBuilder<Canvas>& b);

 private:
  friend class UiSystem;
  UiSystem* system_ = nullptr;
};

}  // namespace nf
