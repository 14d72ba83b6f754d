#include "character/ClearView.h"

#include <algorithm>

namespace nf {

namespace {

// Whether `r` reaches into the open rectangle (lo, hi) by more than a hair.
bool ReachesInto(const Rect& r, const Vec2& lo, const Vec2& hi) {
  constexpr float kSlack = 1e-3f;
  const Vec2 rMax = r.max();
  return r.min.x < hi.x - kSlack && rMax.x > lo.x + kSlack && r.min.y < hi.y - kSlack &&
         rMax.y > lo.y + kSlack;
}

bool Free(const std::vector<Rect>& covered, const Vec2& lo, const Vec2& hi) {
  return std::none_of(covered.begin(), covered.end(),
                      [&](const Rect& c) { return ReachesInto(c, lo, hi); });
}

// The screen's edge and the edges of the covered rectangles that lie on the screen, along one
// axis: where a free rectangle can begin (`lower`) or end.
std::vector<float> Edges(const Rect& screen, const std::vector<Rect>& covered, int axis,
                         bool lower) {
  const float lo = screen.min[axis], hi = screen.max()[axis];
  std::vector<float> edges{lower ? lo : hi};
  for (const Rect& r : covered) {
    const float e = lower ? r.max()[axis] : r.min[axis];
    if (e > lo && e < hi) edges.push_back(e);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// Whether the free rectangle (lo, hi) can grow by a step on some side and stay free.
bool CanGrow(const Rect& screen, const std::vector<Rect>& covered, const Vec2& lo, const Vec2& hi) {
  constexpr float kStep = 0.01f;
  const Vec2 sMin = screen.min, sMax = screen.max();
  return (lo.x - kStep >= sMin.x && Free(covered, {lo.x - kStep, lo.y}, hi)) ||
         (lo.y - kStep >= sMin.y && Free(covered, {lo.x, lo.y - kStep}, hi)) ||
         (hi.x + kStep <= sMax.x && Free(covered, lo, {hi.x + kStep, hi.y})) ||
         (hi.y + kStep <= sMax.y && Free(covered, lo, {hi.x, hi.y + kStep}));
}

}  // namespace

std::vector<Rect> ClearRects(const Rect& screen, const std::vector<Rect>& covered) {
  std::vector<Rect> onScreen;
  for (const Rect& r : covered)
    if (r.size.x > 0 && r.size.y > 0 && ReachesInto(r, screen.min, screen.max()))
      onScreen.push_back(r);
  if (onScreen.empty()) return {screen};
  // A free rectangle that cannot grow has each of its sides on the screen's edge or on an edge
  // of a covered one: trying every such choice finds them all. The interface has a dozen
  // pieces, and the camera asks again only when one of them moves.
  const std::vector<float> lefts = Edges(screen, onScreen, 0, true);
  const std::vector<float> rights = Edges(screen, onScreen, 0, false);
  const std::vector<float> bottoms = Edges(screen, onScreen, 1, true);
  const std::vector<float> tops = Edges(screen, onScreen, 1, false);
  std::vector<Rect> found;
  for (float l : lefts)
    for (float r : rights) {
      if (r <= l) continue;
      for (float b : bottoms)
        for (float t : tops) {
          const Vec2 lo(l, b), hi(r, t);
          if (t <= b || !Free(onScreen, lo, hi) || CanGrow(screen, onScreen, lo, hi)) continue;
          found.push_back({lo, hi - lo});
        }
    }
  return found;
}

}  // namespace nf
