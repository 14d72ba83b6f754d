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
  return edges;
}

}  // namespace

Rect LargestClearRect(const Rect& screen, const std::vector<Rect>& covered) {
  std::vector<Rect> onScreen;
  for (const Rect& r : covered)
    if (r.size.x > 0 && r.size.y > 0 && ReachesInto(r, screen.min, screen.max()))
      onScreen.push_back(r);
  if (onScreen.empty()) return screen;
  // The largest free rectangle has each of its sides on the screen's edge or on an edge of a
  // covered one: trying every such choice finds it. The interface has a dozen pieces, and the
  // camera asks again only when one of them moves.
  const std::vector<float> lefts = Edges(screen, onScreen, 0, true);
  const std::vector<float> rights = Edges(screen, onScreen, 0, false);
  const std::vector<float> bottoms = Edges(screen, onScreen, 1, true);
  const std::vector<float> tops = Edges(screen, onScreen, 1, false);
  Rect best{screen.center(), {0, 0}};
  float bestArea = 0;
  for (float l : lefts)
    for (float r : rights) {
      if (r <= l) continue;
      for (float b : bottoms)
        for (float t : tops) {
          const float area = (r - l) * (t - b);
          if (t <= b || area <= bestArea) continue;
          const Vec2 lo(l, b), hi(r, t);
          if (std::any_of(onScreen.begin(), onScreen.end(),
                          [&](const Rect& c) { return ReachesInto(c, lo, hi); }))
            continue;
          best = {lo, hi - lo};
          bestArea = area;
        }
    }
  return best;
}

}  // namespace nf
