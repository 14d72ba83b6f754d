#pragma once
// An axis-aligned rectangle of the user interface, in canvas units or screen pixels.

#include "platform/math/Math.h"

namespace nf {

/// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

}  // namespace nf
