#pragma once
// Where a user-interface element sits inside its parent's rectangle.
//
// Positions on a canvas are in canvas units, which the canvas scales to screen pixels from a
// reference resolution; screen points are pixels from the bottom-left.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace nf {

class Canvas;

/// Where a user-interface element sits inside its parent's rectangle. Anchors are fractions of
/// the parent's rectangle; with both anchors at one point the element has its own size.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of the element that its anchored position places, as fractions of its size.
  Vec2 pivot{0.5f, 0.5f};
  /// From the anchors' reference point to the pivot, in canvas units.
  Vec2 anchoredPosition{0, 0};
  /// The size beyond what the anchors stretch it to (its size, when the anchors meet).
  Vec2 sizeDelta{100, 100};
  /// The least width and height in dp (a 360th of the screen's short side), whatever the
  /// interface's size: room for the controls an element holds. 0 for none.
  Vec2 minSize{0, 0};
  /// The most width and height in dp, whatever the interface's size (a large joystick stays a
  /// thumb's reach on a large interface); the least sizes win over it. 0 for none.
  Vec2 maxSize{0, 0};
  /// Keeps the element inside its parent (a window on a small screen or a large interface):
  /// its size is held to the parent's less fitMargin on each side, and its place within it.
  bool fitParent = false;
  /// Canvas units kept clear along each side of the parent when fitParent holds.
  float fitMargin = 16;

  /// The element's rectangle in canvas units, within its canvas: a control's is grown about its
  /// pivot to the canvas's least touch size (Canvas::minTouchSize).
  Rect rect() const;
  /// The least size of the element in canvas units: its own minSize, and the canvas's touch
  /// size for a control (an element with a switched-on component that takes the pointer).
  Vec2 MinSize() const;
  /// `size` (canvas units) held within the element's most and least sizes, as rect() holds it.
  Vec2 Bounded(const Vec2& size) const;
  /// The element's rectangle in screen pixels.
  Rect screenRect() const;
  Vec2 size() const { return rect().size; }
  void SetSize(const Vec2& size);
  /// The canvas the element is on, or null.
  Canvas* canvas() const;
  /// A screen point in the element's own units, from its pivot.
  Vec2 ScreenToLocal(const Vec2& screen) const;
  /// Puts the element in its mirror place across its parent's vertical middle (done twice, it
  /// is back where it was).
  void MirrorX();

  static void Describe(TypeBuilder<RectTransform>& b);
};

}  // namespace nf
