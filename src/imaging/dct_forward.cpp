#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/dct.h"
#include "imaging/dct_lines.h"
#include "imaging/quantise.h"

namespace {

using namespace pxcr_dct;

constexpr double DC_LEVEL_SHIFT = 1024;  // 8 times 128

template <int Lanes>
PXCR_INLINE void butterfly(lines<Lanes>& group) {
  auto& x = group.at;
  const auto t0 = x[0] + x[7], t1 = x[1] + x[6], t2 = x[2] + x[5], t3 = x[3] + x[4];
  const auto d0 = x[0] - x[7], d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];

  const auto e0 = t3 + t0, e1 = t2 + t1, e2 = t1 - t2, e3 = t0 - t3;
  x[0] = e0 * K4 + e1 * K4;
  x[4] = e0 * K4 - e1 * K4;
  x[2] = e3 * K2 + e2 * K6;
  x[6] = e3 * K6 - e2 * K2;

  const auto p = d1 * R + d2 * R, q = d1 * R - d2 * R;
  const auto a = d0 + p, b = d3 + q, c = d0 - p, d = d3 - q;
  x[1] = a * K1 + b * K7;
  x[7] = a * K7 - b * K1;
  x[3] = c * K3 - d * K5;
  x[5] = c * K5 + d * K3;
}

PXCR_INLINE double round_half_up(double value) { return std::floor(value + 0.5); }

// Each line of `values` is a row of samples; it ends as a column of coefficients.
template <int Lanes>
PXCR_INLINE void transform_rows(block<Lanes>& values) {
  PXCR_UNROLLED
  for (lines<Lanes>& rows : values) butterfly(rows);
  transpose<Lanes>(values);
  PXCR_UNROLLED
  for (lines<Lanes>& columns : values) butterfly(columns);
}

template <int Lanes>
PXCR_INLINE void transform_rows(int16_t* coef, block<Lanes>& values) {
  transform_rows<Lanes>(values);
  store_columns<Lanes>(coef, values, [](double value) { return static_cast<int32_t>(round_half_up(value)); });
}

// With a row in each lane, shifts do the work of a transposition. A byte becomes a double by taking its place
// in the lowest bits of 2^52.
template <int Lanes>
PXCR_INLINE void load_rows(lines<Lanes>& rows, const uint8_t* src, ptrdiff_t stride) {
  constexpr double base = 0x1p52;
  pxcr_lanes<uint64_t, Lanes> words;
  for (int y = 0; y < Lanes; ++y) words[y] = pxcr_load_bytes<uint64_t>(src + y * stride);
  for (int x = 0; x < 8; ++x) {
    const auto bits = (words >> 8 * x & 0xFF) | std::bit_cast<uint64_t>(base);
    rows.at[x] = reinterpret_cast<typename lines<Lanes>::vector>(bits) - base;
  }
}

template <int Lanes>
PXCR_INLINE void forward(int16_t* coef, const uint8_t* src, ptrdiff_t stride) {
  block<Lanes> values;
  PXCR_UNROLLED
  for (int group = 0; group < 8 / Lanes; ++group)
    load_rows(values[group], src + group * Lanes * stride, stride);
  transform_rows<Lanes>(coef, values);
}

// The coefficients of 8-bit samples lie within 16 bits, so they go to the quantiser as the doubles that they
// are, and the reciprocals come as doubles too. That spares three conversions for each coefficient, which
// cost more than its arithmetic.
template <int Lanes>
PXCR_INLINE void forward_quantised(int16_t* quotients, const uint8_t* src, ptrdiff_t stride,
                                   const double* reciprocals) {
  block<Lanes> values;
  PXCR_UNROLLED
  for (int group = 0; group < 8 / Lanes; ++group)
    load_rows(values[group], src + group * Lanes * stride, stride);
  transform_rows<Lanes>(values);
  double coef[64];
  PXCR_UNROLLED
  for (int i = 0; i < 64 / Lanes; ++i)
    std::memcpy(&coef[column_position(i, Lanes)], &vector_at(values, i), Lanes * sizeof(double));
  for (double& value : coef) value = round_half_up(value);
  coef[0] -= DC_LEVEL_SHIFT;
  pxcr_quantize_block(quotients, coef, reciprocals);
}

template <int Lanes>
PXCR_INLINE void forward(int16_t* coef, const int16_t* src) {
  block<Lanes> values;
  load_columns<Lanes>(values, src);
  transpose<Lanes>(values);
  transform_rows<Lanes>(coef, values);
}

}  // namespace

int32_t pxcr_fdct8x8_u8(int16_t* coef, const uint8_t* src, int32_t stride) {
  PXCR_VECTORISED(forward<lanes_of(Isa)>(coef, src, stride));
  return 0;
}

int32_t pxcr_fdct8x8_u8_quantize(int16_t* quotients, const uint8_t* src, int32_t stride,
                                 const double* reciprocals) {
  PXCR_VECTORISED(forward_quantised<lanes_of(Isa)>(quotients, src, stride, reciprocals));
  return 0;
}

int32_t pxcr_fdct8x8_s16(int16_t* coef, const int16_t* src) {
  PXCR_VECTORISED(forward<lanes_of(Isa)>(coef, src));
  return 0;
}

pxcr_status pxcr_fdct8x8_u8_checked(int16_t* coef, const uint8_t* src, int32_t stride) {
  if (!coef || !src || stride <= 0) return PXCR_FAILED;
  pxcr_fdct8x8_u8(coef, src, stride);
  return PXCR_OK;
}

pxcr_status pxcr_fdct8x8_s16_checked(int16_t* coef, const int16_t* src) {
  if (!coef || !src) return PXCR_FAILED;
  pxcr_fdct8x8_s16(coef, src);
  return PXCR_OK;
}
