#include "imaging/quantise.h"

#include <algorithm>

#include "imaging/isa.h"
#include "imaging/numeric.h"

namespace {

constexpr int COEFFICIENTS = 64;

// Like pxcr_quantize_block, this keeps the low 16 bits of a result, and a factor that is not a number gives a
// defined one.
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
  PXCR_VECTORISED(pxcr_quantize_block(block, block, reciprocals));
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
