#pragma once
// Another place for an element on a screen held upright.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace nf {

class RectTransform;

/// Another place for its element on a screen taller than wide (a phone held upright); the
/// element's own place holds on a wider screen. The switch follows the screen as it turns: the
/// element's own values are kept aside while the portrait ones stand in for them.
class PortraitLayout : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  /// Puts the element in its portrait or its own place (done by the interface before layout).
  void Apply(bool portrait);
  bool inPortrait() const { return inPortrait_; }
  /// Mirrors, as RectTransform::MirrorX does, the place that is not on the element now (the
  /// portrait place, or the element's own one while in portrait).
  void MirrorX();
  void OnDisable() override;
  static void Describe(TypeBuilder<PortraitLayout>& b);

 private:
  struct Place {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  static Place Of(const RectTransform& r);
  static void Put(RectTransform& r, const Place& p);
  bool inPortrait_ = false;
  Place own_{};
};

}  // namespace nf
