#pragma once
// Keeping an element clear of the screen's notch and system bars.

#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace nf {

/// Keeps its element clear of the screen's notch, punch hole and system bars: the element's
/// anchors measure from its parent's rectangle less what the application's safe-area insets
/// (scaled to canvas units) cover of it. Elements that must fill the whole screen go without.
class SafeArea : public Behaviour {
 public:
  /// The part of `parent` (canvas units) clear of the insets, on the element's canvas.
  Rect Inset(const Rect& parent) const;
  static void Describe(TypeBuilder<SafeArea>& b) { (void)b; }
};

}  // namespace nf
