#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/dct.h"
#include "imaging/numeric.h"

namespace {

constexpr double K1 = 0.4903926402016152, K2 = 0.46193976625564337, K3 = 0.4157348061512726,
                 K5 = 0.27778511650980114, K6 = 0.19134171618254492, K7 = 0.09754516100806417,
                 R = 0.7071067811865476, H = 0.35355339;

using plane = double[8][8];

PXCR_INLINE void pass(plane& out, const plane& y) {
  for (int i = 0; i < 8; ++i) {
    const double a1 = y[7][i] * K7 + y[1][i] * K1, a2 = y[1][i] * K7 - y[7][i] * K1;
    const double a3 = y[3][i] * K3 + y[5][i] * K5, a4 = y[5][i] * K3 - y[3][i] * K5;
    const double e0 = (y[4][i] + y[0][i]) * H, e1 = (y[0][i] - y[4][i]) * H;
    const double e2 = y[2][i] * K6 - y[6][i] * K2, e3 = y[6][i] * K6 + y[2][i] * K2;
    const double n = a1 + a3, b1 = (a1 - a3) * R, m = a2 + a4, b2 = (a2 - a4) * R;
    const double f0 = e0 + e3, f3 = e0 - e3, f1 = e1 + e2, f2 = e1 - e2, g1 = b1 + b2, g2 = b1 - b2;
    out[i][0] = f0 + n, out[i][1] = f1 + g1, out[i][2] = f2 + g2, out[i][3] = f3 + m;
    out[i][4] = f3 - m, out[i][5] = f2 - g2, out[i][6] = f1 - g1, out[i][7] = f0 - n;
  }
}

PXCR_INLINE void transform(plane& block, const int16_t* coef, int size, int dc_offset) {
  plane work;
  for (int i = 0; i < 64; ++i) block[i / 8][i % 8] = i / 8 < size && i % 8 < size ? coef[i] : 0;
  block[0][0] += dc_offset;
  pass(work, block);
  pass(block, work);
}

PXCR_INLINE int32_t inverse(uint8_t* dst, const int16_t* coef, ptrdiff_t stride, int size) {
  plane block;
  transform(block, coef, size, -1020);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      dst[y * stride + x] = (pxcr_saturate<int32_t>(block[y][x] * (1 << 24)) >> 24) + 128;
  }
  return 0;
}

PXCR_INLINE int32_t inverse(int16_t* dst, const int16_t* coef, int size) {
  plane block;
  transform(block, coef, size, 16388);
  for (int i = 0; i < 64; ++i) dst[i] = static_cast<int32_t>(block[i / 8][i % 8]) - 2048;
  return 0;
}

}  // namespace

int32_t pxcr_idct8x8_u8(uint8_t* dst, const int16_t* coef, int32_t stride) {
  return PXCR_VECTORISED(inverse(dst, coef, stride, 8));
}
int32_t pxcr_idct8x8_s16(int16_t* dst, const int16_t* coef) { return PXCR_VECTORISED(inverse(dst, coef, 8)); }
int32_t pxcr_idct8x8_u8_low4x4(uint8_t* dst, const int16_t* coef, int32_t stride) {
  return PXCR_VECTORISED(inverse(dst, coef, stride, 4));
}
int32_t pxcr_idct8x8_s16_low4x4(int16_t* dst, const int16_t* coef) {
  return PXCR_VECTORISED(inverse(dst, coef, 4));
}

int32_t pxcr_idct8x8_dc_u8(uint8_t* dst, const int16_t* coef, int32_t stride) {
  const uint8_t sample = pxcr_saturate<uint8_t>((coef[0] + 4) >> 3);
  for (ptrdiff_t y = 0; y < 8; ++y) std::memset(dst + y * stride, sample, 8);
  return 0;
}

int32_t pxcr_idct8x8_dc_s16(int16_t* dst, const int16_t* coef) {
  std::fill_n(dst, 64, (coef[0] + 4) >> 3);
  return 0;
}

pxcr_status pxcr_idct8x8_u8_checked(uint8_t* dst, const int16_t* coef, int32_t stride) {
  if (!dst || !coef) return PXCR_NULL_ARG;
  if (stride <= 0) return PXCR_OUT_OF_RANGE;
  pxcr_idct8x8_u8(dst, coef, stride);
  return PXCR_OK;
}

pxcr_status pxcr_idct8x8_s16_checked(int16_t* dst, const int16_t* coef) {
  if (!dst || !coef) return PXCR_NULL_ARG;
  pxcr_idct8x8_s16(dst, coef);
  return PXCR_OK;
}
