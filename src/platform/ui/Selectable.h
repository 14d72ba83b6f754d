#pragma once
// Elements that a press selects: the base of buttons and controls.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvent.h"

namespace nf {

/// An element that can be selected by a press (buttons and controls).
class Selectable : public Behaviour, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Image> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Whether the target graphic shows the normal, pressed and disabled colours; off for an
  /// element whose colour the game sets itself.
  bool colorTint = true;

  /// Whether a pointer holds the element down now.
  bool pressed() const { return pressed_; }

  void Start() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<Selectable>& b);

 protected:
  bool pressed_ = false;
};

}  // namespace nf
