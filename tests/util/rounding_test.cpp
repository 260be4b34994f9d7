/*
 * Checks RoundHalfEven, which rounds a double to the nearest integer and sends exact halves to the
 * even neighbour. The cases cover both signs and values near 1e12, where halves are still exact.
 */
#include "util/rounding.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

struct RoundCase {
  double value;
  std::int64_t expected;
};

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  const RoundCase cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-3.5, -4},
      {2.5001, 3},
      {0.0, 0},
      {7.0, 7},
      {-7.2, -7},
      {-7.6, -8},
      {1e12 + 0.5, 1000000000000},
      {1e12 + 1.5, 1000000000002},
  };
  // Non-half fractions go to the nearest integer, so -7.6 gives -8, and -0.5 gives 0.
  for (const RoundCase& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace quenlar
