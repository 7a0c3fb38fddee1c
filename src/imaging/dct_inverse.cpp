#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "imaging/dct.h"
#include "imaging/dct_lines.h"
#include "imaging/numeric.h"

namespace {

using namespace pxcr_dct;

// K4 to eight decimals only. Its square lies just below 1/8, so an output that is exactly a half rounds down.
constexpr double H = 0.35355339;

// How many of a line's first coefficients may differ from 0.
constexpr int FULL = 8;
constexpr int LOW = 4;

// Added to the DC coefficient, of which every output gets an eighth. Both forms gain a half, for rounding.
// Bytes are centred on 0, to saturate like a signed word; 16-bit samples are lifted, to truncate downward.
constexpr int BYTE_DC_OFFSET = 4 - 8 * 128;
constexpr int WIDE_LIFT = 2048;
constexpr int WIDE_DC_OFFSET = 4 + 8 * WIDE_LIFT;

// The second pass of the 8-bit forms leaves each sample in the top byte of a word.
constexpr int BYTE_SCALE = 1 << 24;

// The second half of the butterfly, from the rotated odd (a) and even (e) coefficients.
template <typename Vector>
PXCR_INLINE void recombine(Vector (&y)[8], const Vector (&a)[4], const Vector (&e)[4]) {
  const Vector n = a[0] + a[2], b1 = (a[0] - a[2]) * R, m = a[1] + a[3], b2 = (a[1] - a[3]) * R;
  const Vector f0 = e[0] + e[3], f3 = e[0] - e[3], f1 = e[1] + e[2], f2 = e[1] - e[2];
  const Vector g1 = b1 + b2, g2 = b1 - b2;
  y[0] = f0 + n;
  y[1] = f1 + g1;
  y[2] = f2 + g2;
  y[3] = f3 + m;
  y[4] = f3 - m;
  y[5] = f2 - g2;
  y[6] = f1 - g1;
  y[7] = f0 - n;
}

template <int Extent, int Scale, int Lanes>
PXCR_INLINE void butterfly(lines<Lanes>& group) {
  constexpr double w1 = K1 * Scale, w2 = K2 * Scale, w3 = K3 * Scale, wh = H * Scale;
  constexpr double w5 = K5 * Scale, w6 = K6 * Scale, w7 = K7 * Scale;
  auto& y = group.at;
  if constexpr (Extent == FULL) {
    recombine(y, {y[7] * w7 + y[1] * w1, y[1] * w7 - y[7] * w1, y[3] * w3 + y[5] * w5, y[5] * w3 - y[3] * w5},
              {(y[4] + y[0]) * wh, (y[0] - y[4]) * wh, y[2] * w6 - y[6] * w2, y[6] * w6 + y[2] * w2});
  } else {
    recombine(y, {y[1] * w1, y[1] * w7, y[3] * w3, y[3] * -w5}, {y[0] * wh, y[0] * wh, y[2] * w6, y[2] * w2});
  }
}

// Leaves a row of samples in each line. Under LOW, the compiler drops whatever the second pass does not read.
template <int Extent, int Scale, int Lanes>
PXCR_INLINE void transform(block<Lanes>& values, const int16_t* coef, double dc_offset) {
  load_columns<Lanes>(values, coef);
  values[0].at[0] += typename lines<Lanes>::vector{dc_offset};
  PXCR_UNROLLED
  for (lines<Lanes>& columns : values) butterfly<Extent, 1>(columns);
  transpose<Lanes>(values);
  PXCR_UNROLLED
  for (lines<Lanes>& rows : values) butterfly<Extent, Scale>(rows);
}

// Row y is lane y of `left`, then lane y of `right`.
template <typename Words, int... I>
PXCR_INLINE void store_paired(uint8_t* dst, ptrdiff_t stride, const Words& left, const Words& right,
                              std::integer_sequence<int, I...>) {
  constexpr int lanes = sizeof...(I) / 2;
  const auto rows = reinterpret_cast<pxcr_lanes<uint64_t, lanes>>(
      __builtin_shufflevector(left, right, (I / 2 + I % 2 * lanes)...));
  for (int y = 0; y < lanes; ++y) pxcr_store_bytes<uint64_t>(dst + y * stride, rows[y]);
}

// With a row in each lane, shifts gather its samples into two words and do the work of a transposition.
template <int Lanes>
PXCR_INLINE void store_rows(uint8_t* dst, ptrdiff_t stride, const lines<Lanes>& rows) {
  using vector = typename lines<Lanes>::vector;
  using words = pxcr_lanes<uint32_t, Lanes>;
  const vector lowest = pxcr_opaque<double>(INT32_MIN) - vector{};
  const vector highest = pxcr_opaque<double>(INT32_MAX) - vector{};
  words halves[2] = {};
  for (int x = 0; x < 8; ++x) {
    vector clamped = rows.at[x] > lowest ? rows.at[x] : lowest;
    clamped = clamped < highest ? clamped : highest;
    const auto top = reinterpret_cast<words>(__builtin_convertvector(clamped, pxcr_lanes<int32_t, Lanes>));
    halves[x / 4] = halves[x / 4] >> 8 | (top & 0xFF000000);
  }
  constexpr uint32_t sign_bits = 0x80808080;
  store_paired(dst, stride, halves[0] ^ sign_bits, halves[1] ^ sign_bits,
               std::make_integer_sequence<int, 2 * Lanes>());
}

template <int Extent, int Lanes>
PXCR_INLINE int32_t inverse(uint8_t* dst, const int16_t* coef, ptrdiff_t stride) {
  block<Lanes> values;
  transform<Extent, BYTE_SCALE, Lanes>(values, coef, BYTE_DC_OFFSET);
  PXCR_UNROLLED
  for (int group = 0; group < 8 / Lanes; ++group)
    store_rows(dst + group * Lanes * stride, stride, values[group]);
  return 0;
}

template <int Extent, int Lanes>
PXCR_INLINE int32_t inverse(int16_t* dst, const int16_t* coef) {
  block<Lanes> values;
  transform<Extent, 1, Lanes>(values, coef, WIDE_DC_OFFSET);
  transpose<Lanes>(values);
  store_columns<Lanes>(dst, values, [](double value) { return static_cast<int32_t>(value) - WIDE_LIFT; });
  return 0;
}

}  // namespace

int32_t pxcr_idct8x8_u8(uint8_t* dst, const int16_t* coef, int32_t stride) {
  return PXCR_VECTORISED(inverse<FULL, lanes_of(Isa)>(dst, coef, stride));
}

int32_t pxcr_idct8x8_s16(int16_t* dst, const int16_t* coef) {
  return PXCR_VECTORISED(inverse<FULL, lanes_of(Isa)>(dst, coef));
}

int32_t pxcr_idct8x8_u8_low4x4(uint8_t* dst, const int16_t* coef, int32_t stride) {
  return PXCR_VECTORISED(inverse<LOW, lanes_of(Isa)>(dst, coef, stride));
}

int32_t pxcr_idct8x8_s16_low4x4(int16_t* dst, const int16_t* coef) {
  return PXCR_VECTORISED(inverse<LOW, lanes_of(Isa)>(dst, coef));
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
