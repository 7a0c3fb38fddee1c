/*
 * Scales the two standard tables by a percentage and clamps the results to 1 to 127, so that no
 * divisor is 0. The two entry points differ in where the percentage comes from, and in rounding to
 * nearest for a quality but down for a linear percentage.
 */
#include "jpeg/encode/quant_tables.h"

#include <algorithm>

#include "imaging/imaging.h"

namespace {

constexpr int32_t FINEST_QUALITY = 95;
constexpr int64_t MAX_DIVISOR = 127;

// clang-format off
constexpr uint8_t STANDARD_DIVISORS[2][64] = {
    {16, 11, 10, 16,  24,  40,  51,  61,
     12, 12, 14, 19,  26,  58,  60,  55,
     14, 13, 16, 24,  40,  57,  69,  56,
     14, 17, 22, 29,  51,  87,  80,  62,
     18, 22, 37, 56,  68, 109, 103,  77,
     24, 35, 55, 64,  81, 104, 113,  92,
     49, 64, 78, 87, 103, 121, 120, 101,
     72, 92, 95, 98, 112, 100, 103,  99},
    {17, 18, 24, 47, 99, 99, 99, 99,
     18, 21, 26, 66, 99, 99, 99, 99,
     24, 26, 56, 99, 99, 99, 99, 99,
     47, 66, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99}};
// clang-format on

jpeg_enc_quant_table scaled(int id, int64_t percent, int rounding) {
  return make_table<int16_t, 64>([&](int i) {
    return std::clamp<int64_t>((STANDARD_DIVISORS[id][i] * percent + rounding) / 100, 1, MAX_DIVISOR);
  });
}

}  // namespace

jpeg_enc_quant_table jpeg_enc_scale_quant_table(int id, int32_t quality) {
  quality = std::min(quality, FINEST_QUALITY);
  // Quality 75 gives 50%, so 16 becomes (16 * 50 + 50) / 100 = 8. A quality of 0 would divide by
  // zero, so callers must pass at least 1.
  return scaled(id, quality < 50 ? 5000 / quality : 200 - 2 * quality, 50);
}

jpeg_enc_quant_table jpeg_enc_scale_quant_table_linear(int id, int32_t percent) {
  return scaled(id, percent, 0);
}
