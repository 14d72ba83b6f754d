// The free rectangles the interface's pieces leave on the screen: the screen itself when nothing
// covers it, none when everything does, and otherwise every free rectangle that cannot grow.

#include "character/ClearView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nf::test {
namespace {

// Takes the lower corner and a size, not two corners. With y growing upward, R(0, 50, 100, 10)
// spans y 50 to 60, the top strip of the 60-high screen.
Rect R(float x, float y, float w, float h) {
  return {{x, y}, {w, h}};
}

// Compares corner and size field by field with a tolerance of 1e-3, so float rounding in a
// computed edge does not fail a case.
bool Same(const Rect& a, const Rect& b) {
  return std::abs(a.min.x - b.min.x) < 1e-3f && std::abs(a.min.y - b.min.y) < 1e-3f &&
         std::abs(a.size.x - b.size.x) < 1e-3f && std::abs(a.size.y - b.size.y) < 1e-3f;
}

std::string Show(const std::vector<Rect>& rects) {
  std::string out;
  for (const Rect& r : rects)
    out += "(" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + " " +
           std::to_string(r.size.x) + "x" + std::to_string(r.size.y) + ") ";
  return out;
}

TEST(ClearRects, FindsEveryFreeRectangleThatCannotGrow) {
  const Rect screen = R(0, 0, 100, 60);
  // The expected rectangles may overlap. With the bar from y 50 up and the 20x20 corner control,
  // the space right of the control is 80x50 and the space above it is 100x30, and both share an
  // 80x30 part.
  struct Case {
    const char* what;
    std::vector<Rect> covered;
    std::vector<Rect> expected;
  } cases[] = {
      {"nothing covers the screen", {}, {screen}},
      {"a piece off the screen, or one of no size, covers nothing",
       {R(120, 0, 10, 10), R(10, 10, 0, 20)},
       {screen}},
      {"a bar across the top", {R(0, 50, 100, 10)}, {R(0, 0, 100, 50)}},
      {"a bar that only touches the screen's edge", {R(0, 60, 100, 10)}, {screen}},
      {"a bar and a corner control",
       {R(0, 50, 100, 10), R(0, 0, 20, 20)},
       {R(20, 0, 80, 50), R(0, 20, 100, 30)}},
      {"a control in the middle of the bottom",
       {R(40, 0, 20, 10)},
       {R(0, 0, 40, 60), R(60, 0, 40, 60), R(0, 10, 100, 50)}},
      {"everything covered", {R(-5, -5, 110, 70)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Rect> found = ClearRects(screen, c.covered);
    // Together with the search below, the count rules out extra or repeated rectangles, and it is
    // the only check when nothing is expected.
    EXPECT_EQ(found.size(), c.expected.size()) << Show(found);
    for (const Rect& e : c.expected)
      EXPECT_TRUE(
          std::any_of(found.begin(), found.end(), [&](const Rect& f) { return Same(f, e); }))
          << "missing " << Show({e}) << " in " << Show(found);
  }
}

}  // namespace
}  // namespace nf::test
