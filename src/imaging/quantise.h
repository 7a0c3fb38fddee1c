// Quantisation of one block of 64 DCT coefficients, in place. Tables are in the block's order, and their
// divisors are 1 or more. Nothing is checked, and every kernel returns 0.
#pragma once

#include <cstdint>

#include "imaging/isa.h"
#include "imaging/lanes.h"

int32_t pxcr_quant_table_reciprocals(float* reciprocals, const int16_t* divisors);

// Rounds each product to the nearest integer, halves upward. The reciprocals are single precision, so a
// quotient that is exactly a half may fall on either side.
int32_t pxcr_quantize8x8(int16_t* block, const float* reciprocals);

int32_t pxcr_dequant_table_widen(double* factors, const int16_t* divisors);

// Truncates each product toward zero and keeps its low 16 bits.
int32_t pxcr_dequantize8x8(int16_t* block, const double* factors);

// The rule of pxcr_quantize8x8, for kernels that quantise what they compute: 64 whole numbers, as integers or
// doubles, to `quotients`, which may be `coefficients`. The reciprocals are floats, or doubles that hold
// floats. Each quotient keeps the low 16 bits of its result. A divisor of 0 gives no valid result, but the
// conversion saturates, so that it gives a defined one.
//
// The clamps are those of pxcr_saturate, against bounds hidden from the optimiser. Knowing them, GCC folds
// the clamps into the conversion as comparisons whose masks it narrows lane by lane; not knowing them, it
// makes each one vector maximum or minimum, which gives a NaN the same bound.
template <typename Coefficient, typename Reciprocal>
PXCR_INLINE void pxcr_quantize_block(int16_t* quotients, const Coefficient* coefficients,
                                     const Reciprocal* reciprocals) {
  constexpr int32_t lift = 32768;  // makes every product positive, so that truncation rounds down
  const double lowest = pxcr_opaque<double>(INT32_MIN);
  const double highest = pxcr_opaque<double>(INT32_MAX);
  for (int i = 0; i < 64; ++i) {
    double lifted = static_cast<double>(coefficients[i]) * static_cast<double>(reciprocals[i]) + (lift + 0.5);
    lifted = lifted > lowest ? lifted : lowest;
    lifted = lifted < highest ? lifted : highest;
    quotients[i] = static_cast<int16_t>(static_cast<uint32_t>(static_cast<int32_t>(lifted)) - lift);
  }
}
