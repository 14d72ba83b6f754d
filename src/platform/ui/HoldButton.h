#pragma once
// Buttons that act while they are held.

#include "platform/reflect/Reflect.h"
#include "platform/ui/Selectable.h"

#include <vector>

namespace nf {

/// A button that reports the moment it is pressed and the moment it is let go, for controls
/// that act while they are held (a fire button).
class HoldButton : public Selectable {
 public:
  /// Handlers bound in data, called when a pointer presses the element.
  std::vector<BoundCall> onPress;
  /// Called when that pointer comes up again, wherever it is.
  std::vector<BoundCall> onRelease;

  /// Whether a pointer holds the button now.
  bool held() const { return pressed(); }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  static void Describe(TypeBuilder<HoldButton>& b);
};

}  // namespace nf
