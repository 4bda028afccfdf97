/*
 * Checks how a page zoom moves along a fixed ladder of steps and which text scales are accepted.
 * Both functions are called with plain numbers and keep nothing between calls, so the cases can
 * run in any order.
 */
#include "core/zoom_steps.h"

#include <gtest/gtest.h>

#include <limits>

namespace qingribu {
namespace {

TEST(ZoomSteps, StepsUpDownAndBack) {
  struct Case {
    double current;
    int direction;
    double expected;
  };
  // From 1.2, which is no step, the nearest step in the given direction is taken: 1.25 up, 1.1
  // down. Beyond the ladder, a move further out leaves the value alone. Direction 0 and NaN both
  // give 1.0.
  const Case cases[] = {
      {1.0, +1, 1.1},   {1.1, +1, 1.25},  {1.5, +1, 1.75}, {2.0, +1, 2.0},   // the largest stays
      {1.0, -1, 0.9},   {0.8, -1, 0.67},  {0.67, -1, 0.67},                   // the smallest stays
      {1.2, +1, 1.25},  {1.2, -1, 1.1},                                       // between steps
      {3.0, +1, 3.0},   {3.0, -1, 2.0},   {0.3, -1, 0.3},  {0.3, +1, 0.67},  // outside the steps
      {1.75, 0, 1.0},   {std::numeric_limits<double>::quiet_NaN(), +1, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(next_zoom_step(c.current, c.direction), c.expected)
        << "from " << c.current << " direction " << c.direction;
  }
}

TEST(ZoomSteps, TextScaleOutsideTheDesktopsRangeIsIgnored) {
  EXPECT_DOUBLE_EQ(usable_text_scale(1.25), 1.25);
  EXPECT_DOUBLE_EQ(usable_text_scale(0.5), 0.5);
  EXPECT_DOUBLE_EQ(usable_text_scale(3.0), 3.0);
  // Zero, negative, huge and non-finite scales become 1.0 instead of being clamped to the nearest
  // bound.
  EXPECT_DOUBLE_EQ(usable_text_scale(0.0), 1.0);
  EXPECT_DOUBLE_EQ(usable_text_scale(-2.0), 1.0);
  EXPECT_DOUBLE_EQ(usable_text_scale(40.0), 1.0);
  EXPECT_DOUBLE_EQ(usable_text_scale(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_DOUBLE_EQ(usable_text_scale(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

}  // namespace
}  // namespace qingribu
