/*
 * Computes the 8x8 DCT and its inverses in double precision, as two passes of an eight-point
 * transform. The first pass leaves its results transposed in a local block, so the second runs
 * across the other direction with the same kind of line function. Rounding happens once, when the
 * final value is stored. The inverses fold their level shift and rounding into the DC coefficient
 * beforehand.
 */
#include "support/plain_dct.h"

#include <array>
#include <cmath>

namespace {

// K1 to K7 are cos(n * pi / 16) / 2 and R is the square root of 1/2. H is K4 to eight digits, so
// swapping them can alter the inverse's results.
constexpr double K1 = 0.4903926402016152, K2 = 0.46193976625564337, K3 = 0.4157348061512726;
constexpr double K4 = 0.3535533905932738, K5 = 0.27778511650980114, K6 = 0.19134171618254492;
constexpr double K7 = 0.09754516100806417, R = 0.7071067811865476, H = 0.35355339;

using line = std::array<double, 8>;

// Neither butterfly is inlined, so that the compiler cannot run it across lines after all.
[[gnu::noinline]] line forward(const line& x) {
  const double t0 = x[0] + x[7], t1 = x[1] + x[6], t2 = x[2] + x[5], t3 = x[3] + x[4];
  const double d0 = x[0] - x[7], d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];
  const double e0 = t3 + t0, e1 = t2 + t1, e2 = t1 - t2, e3 = t0 - t3;
  // Factoring out R would be equal on paper, but could round differently.
  const double p = d1 * R + d2 * R, q = d1 * R - d2 * R;
  const double a = d0 + p, b = d3 + q, c = d0 - p, d = d3 - q;
  return {e0 * K4 + e1 * K4, a * K1 + b * K7, e3 * K2 + e2 * K6, c * K3 - d * K5,
          e0 * K4 - e1 * K4, c * K5 + d * K3, e3 * K6 - e2 * K2, a * K7 - b * K1};
}

// Scale multiplies the constants, so scaling the output costs no extra step.
template <int Scale>
[[gnu::noinline]] line inverse(const line& y) {
  constexpr double W1 = K1 * Scale, W2 = K2 * Scale, W3 = K3 * Scale, W5 = K5 * Scale, W6 = K6 * Scale;
  constexpr double W7 = K7 * Scale, WH = H * Scale;
  const double a1 = y[7] * W7 + y[1] * W1, a2 = y[1] * W7 - y[7] * W1;
  const double a3 = y[3] * W3 + y[5] * W5, a4 = y[5] * W3 - y[3] * W5;
  const double e0 = (y[4] + y[0]) * WH, e1 = (y[0] - y[4]) * WH;
  const double e2 = y[2] * W6 - y[6] * W2, e3 = y[6] * W6 + y[2] * W2;
  const double n = a1 + a3, b1 = (a1 - a3) * R, m = a2 + a4, b2 = (a2 - a4) * R;
  const double f0 = e0 + e3, f3 = e0 - e3, f1 = e1 + e2, f2 = e1 - e2, g1 = b1 + b2, g2 = b1 - b2;
  return {f0 + n, f1 + g1, f2 + g2, f3 + m, f3 - m, f2 - g2, f1 - g1, f0 - n};
}

// Runs `first` on the lines read(i, 0..7), then `second` across its results, and calls write(i, k, value).
void two_passes(auto read, auto first, auto second, auto write) {
  std::array<line, 8> work;
  for (int i = 0; i < 8; ++i) {
    line in;
    for (int k = 0; k < 8; ++k) in[k] = read(i, k);
    const line out = first(in);
    // Storing out[k] in row k is the transposition. All input is read before the first write, so
    // both may share a buffer.
    for (int k = 0; k < 8; ++k) work[k][i] = out[k];
  }
  for (int i = 0; i < 8; ++i) {
    const line out = second(work[i]);
    for (int k = 0; k < 8; ++k) write(i, k, out[k]);
  }
}

auto columns_of(const int16_t* coef, int dc_offset) {
  return [=](int u, int v) { return coef[8 * v + u] + (u + v == 0 ? dc_offset : 0); };
}

}  // namespace

void plain_fdct(int16_t* coef, const int16_t* samples) {
  two_passes(
      [=](int y, int x) { return samples[8 * y + x]; }, forward, forward,
      [=](int u, int v, double value) { coef[8 * v + u] = static_cast<int32_t>(std::floor(value + 0.5)); });
}

void plain_idct_u8(uint8_t* dst, const int16_t* coef, int32_t stride) {
  // DC has a gain of 1/8, so -1020 adds -127.5: the 128 added back leaves 0.5 for rounding. A DC
  // of 800 gives -27.5, which the shift floors to -28, hence 100. The factor 2^24 puts the sample
  // in the top byte, where the int32_t limits clamp it to 0 to 255.
  two_passes(columns_of(coef, -1020), inverse<1>, inverse<1 << 24>, [=](int y, int x, double z) {
    dst[y * stride + x] = z > 2147483647.0    ? 255
                          : z > -2147483648.0 ? (static_cast<int32_t>(z) >> 24) + 128
                                              : 0;
  });
}

void plain_idct_s16(int16_t* dst, const int16_t* coef) {
  // 16388 / 8 is 2048.5, which keeps values from -2048 up positive, where truncation rounds down:
  // -10 becomes 2038.5, then 2038, then -10.
  two_passes(columns_of(coef, 16388), inverse<1>, inverse<1>,
             [=](int y, int x, double z) { dst[8 * y + x] = static_cast<int32_t>(z) - 2048; });
}
