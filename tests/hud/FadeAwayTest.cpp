// How much of its colour a fading caption keeps, from the moment it is shown.

#include "hud/FadeAway.h"

#include <gtest/gtest.h>

#include <limits>

namespace nf::test {
namespace {

TEST(FadeAway, HoldsThenFadesAndStaysFaded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float seconds, hold, fade, share;
  } cases[] = {
      {0, 3, 1, 1},       {2.9f, 3, 1, 1},   {3, 3, 1, 1},     {3.25f, 3, 1, 0.75f},
      {3.5f, 3, 1, 0.5f}, {4, 3, 1, 0},      {600, 3, 1, 0},   {3.5f, 3, 0, 0},
      {0, 0, 2, 1},       {1, 0, 2, 0.5f},   {1, -5, 2, 0.5f}, {1, 3, nan, 1},
      {4, 3, nan, 0},     {1, nan, 2, 0.5f}, {nan, 3, 1, 0},   {inf, 3, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(FadeAway::Share(c.seconds, c.hold, c.fade), c.share)
        << c.seconds << " s shown, held " << c.hold << " s, faded over " << c.fade << " s";
}

}  // namespace
}  // namespace nf::test
