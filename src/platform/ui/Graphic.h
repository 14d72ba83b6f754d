#pragma once
// What is drawn on a canvas: the base of images and texts.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace nf {

class RectTransform;
class UiSystem;
struct DrawList;

/// Anything drawn on a canvas; a raycast target also catches the pointer.
class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
  /// Adds the element's triangles to the frame, within `clip` (screen pixels).
  virtual void Build(DrawList& frame, UiSystem& ui, const Rect& clip) = 0;
};

}  // namespace nf
