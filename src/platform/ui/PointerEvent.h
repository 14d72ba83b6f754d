#pragma once
// A pointer's notifications and the interface of the components that take them.

#include "platform/math/Math.h"

namespace nf {

/// A pointer's notification, at its screen position.
struct PointerEvent {
  int pointerId = -1;  // -1 the mouse, otherwise the finger id
  Vec2 position{0, 0};
  Vec2 pressPosition{0, 0};
  Vec2 delta{0, 0};
  /// On a pointer-up: the press ended while the pointer was still down, because its element was
  /// hidden or switched off, or an element around it that follows drags took the pointer; no
  /// click follows.
  bool canceled = false;
};

/// Components that take pointer notifications for their element.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  /// The press ends: its pointer came up, wherever it is, or the element was hidden or switched
  /// off under it, or the pointer's drag went to an element around it (`canceled`; the handler
  /// may be switched off by then).
  virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
  /// A press and release on the element.
  virtual void OnPointerClick(const PointerEvent& e) { (void)e; }
  /// Whether the element follows a dragging pointer itself (pages, a joystick). Its own drags
  /// stay its own, and a press on an element inside it that moves past the drag threshold
  /// becomes its drag: the inner element's press ends canceled, with no click.
  virtual bool FollowsDrags() const { return false; }
};

}  // namespace nf
