/*
 * Wraps standard math functions so that angles are worked out in double and special values give
 * fixed results.
 */
#include "imaging/numeric.h"

#include <cmath>

void pxcr_sincos(float angle, float* sine, float* cosine) {
  *sine = static_cast<float>(std::sin(double{angle}));
  *cosine = static_cast<float>(std::cos(double{angle}));
}

int32_t pxcr_ilogb(double value) {
  // What std::ilogb gives for 0 and NaN depends on the implementation, so they are answered before
  // the call.
  if (value == 0 || std::isnan(value)) return -INT32_MAX;
  if (std::isinf(value)) return INT32_MAX;
  return std::ilogb(value);
}
