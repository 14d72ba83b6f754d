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
  /// On a pointer-up: the press ended because its element was hidden or switched off while the
  /// pointer was still down; no click follows.
  bool canceled = false;
};

/// Components that take pointer notifications for their element.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  /// The press ends: its pointer came up, wherever it is, or the element was hidden or switched
  /// off under it (`canceled`; the handler may be switched off by then).
  virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
  /// A press and release on the element.
  virtual void OnPointerClick(const PointerEvent& e) { (void)e; }
};

}  // namespace nf
