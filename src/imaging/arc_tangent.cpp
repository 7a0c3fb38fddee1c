// The arc tangent without the C runtime's, whose last bits differ from one system to the next.

#include <bit>
#include <cmath>
#include <numbers>

#include "imaging/numeric.h"
#include "imaging/signal.h"

namespace {

// The knots are the doubles from 1/4 to 1 that have only the six leading bits of their mantissa.
constexpr int KNOT_SHIFT = 52 - 6;
constexpr uint64_t FIRST_KNOT = std::bit_cast<uint64_t>(0.25) >> KNOT_SHIFT;

constexpr double knot(uint64_t index) { return std::bit_cast<double>((FIRST_KNOT + index) << KNOT_SHIFT); }

// Euler's series, whose terms at least halve for an argument up to 1.
constexpr long double exact_atan(long double x) {
  long double term = x / (1 + x * x);
  long double sum = 0;
  for (int n = 1; n <= 72; ++n) {
    sum += term;
    term *= 2 * n * x * x / ((2 * n + 1) * (1 + x * x));
  }
  return sum;
}

constexpr auto knot_angles = make_table<double, 129>([](int index) { return exact_atan(knot(index)); });

// For a ratio from 0 to 1.
double first_octant_angle(double ratio) {
  if (ratio <= 0.25) {
    const double s = ratio * ratio;
    return ratio + 0.1999949889529398 * ratio * s * (s - 1.6667083775817777) +
           0.10052391383572615 * ratio * s * (s - 1.417102495749078) * (s * s);
  }
  // The angle of the knot below, and the small angle whose tangent `rest` is left over.
  const uint64_t index = (std::bit_cast<uint64_t>(ratio) >> KNOT_SHIFT) - FIRST_KNOT;
  const double rest = (ratio - knot(index)) / (ratio * knot(index) + 1);
  return rest + knot_angles[index] + (-0.33332722995075126 * rest) * (rest * rest);
}

}  // namespace

double pxcr_atan2_int(int32_t y, int32_t x) {
  using std::numbers::pi;
  if (x == 0 && y == 0) return 0;
  const double across = std::fabs(x);
  const double up = std::fabs(y);

  double angle;
  if (across <= up) {
    const double from_vertical = first_octant_angle(across / up);
    angle = x >= 0 ? pi / 2 - from_vertical : pi / 2 + from_vertical;
  } else {
    const double from_horizontal = first_octant_angle(up / across);
    angle = x >= 0 ? from_horizontal : pi - from_horizontal;
  }
  return y < 0 ? -angle : angle;
}
