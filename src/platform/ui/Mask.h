#pragma once
// Clipping of an element's children to its rectangle.

#include "platform/scene/Component.h"

namespace nf {

/// Clips what its element's children draw (and where they catch the pointer) to its rectangle:
/// a scroll view's window onto its pages.
class Mask : public Behaviour {
 public:
  static void Describe(TypeBuilder<Mask>& b) { (void)b; }
};

}  // namespace nf
