#include "imaging/quantise.h"

#include <algorithm>

#include "imaging/isa.h"
#include "imaging/lanes.h"
#include "imaging/numeric.h"

namespace {

constexpr int COEFFICIENTS = 64;

// Both keep the low 16 bits of a result. A divisor of 0 or a factor that is not a number gives no valid
// result, but the conversion saturates, so that it gives a defined one.

// The clamps are pxcr_saturate's, against bounds hidden from the optimiser: knowing them, GCC folds the
// clamps into the conversion as comparisons whose masks it narrows lane by lane, at some 120 cycles a block.
// Unknown, each is one maximum or minimum, which gives a NaN the same lower bound.
PXCR_INLINE void quantize(int16_t* block, const float* reciprocals) {
  constexpr int32_t lift = 32768;  // makes every product positive, so that truncation rounds down
  const double lowest = pxcr_opaque<double>(INT32_MIN);
  const double highest = pxcr_opaque<double>(INT32_MAX);
  for (int i = 0; i < COEFFICIENTS; ++i) {
    double lifted = block[i] * double{reciprocals[i]} + (lift + 0.5);
    lifted = lifted > lowest ? lifted : lowest;
    lifted = lifted < highest ? lifted : highest;
    block[i] = static_cast<int16_t>(static_cast<uint32_t>(static_cast<int32_t>(lifted)) - lift);
  }
}

PXCR_INLINE void dequantize(int16_t* block, const double* factors) {
  for (int i = 0; i < COEFFICIENTS; ++i)
    block[i] = static_cast<int16_t>(pxcr_saturate<int32_t>(block[i] * factors[i]));
}

}  // namespace

int32_t pxcr_quant_table_reciprocals(float* reciprocals, const int16_t* divisors) {
  for (int i = 0; i < COEFFICIENTS; ++i) reciprocals[i] = static_cast<float>(1.0 / divisors[i]);
  return 0;
}

int32_t pxcr_quantize8x8(int16_t* block, const float* reciprocals) {
  PXCR_VECTORISED(quantize(block, reciprocals));
  return 0;
}

int32_t pxcr_dequant_table_widen(double* factors, const int16_t* divisors) {
  std::copy_n(divisors, COEFFICIENTS, factors);
  return 0;
}

int32_t pxcr_dequantize8x8(int16_t* block, const double* factors) {
  PXCR_VECTORISED(dequantize(block, factors));
  return 0;
}
