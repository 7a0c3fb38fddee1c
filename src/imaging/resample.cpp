/*
 * Resizes rows with two generic loops that take the input as a lambda: average_pairs asks for the
 * sum behind each output, and interpolate asks for the value of a column. The forms that read two
 * rows fold them into that lambda, so the loops see one row. Those that write two rows run a
 * one-row form twice. The exported functions only fix the sample type, which in turn sets the
 * width of the sums.
 */
#include "imaging/resample.h"

#include <cstddef>
#include <type_traits>

#include "imaging/lanes.h"

namespace {

// Holds sixteen samples. The narrower it is, the more lanes a vector has.
template <typename T>
using sum_of = std::conditional_t<sizeof(T) == 1, uint16_t, int32_t>;

// dst[k] = (sum(k) + Rounding + the parity of k) >> Shift. An output never overtakes the inputs still to be
// read.
template <int Rounding, int Shift, typename T>
PXCR_INLINE void average_pairs(T* dst, int32_t n, auto sum) {
  // For bytes this wraps to 0 after 65535, which does not disturb the parity because 65536 is
  // even.
  sum_of<T> count = 0;  // k again, in the width of the lanes
  PXCR_INDEPENDENT_STEPS
  for (ptrdiff_t k = 0; k < n / 2; ++k, ++count) {
    // With Rounding 0 and Shift 1, a pair that adds up to 3 gives (3 + 0) >> 1 = 1 at an even k
    // and (3 + 1) >> 1 = 2 at an odd one, so exact halves go down and up in turn.
    dst[k] = static_cast<sum_of<T>>(sum(k) + Rounding + (count & 1)) >> Shift;
  }
}

template <typename T>
int32_t downsample2x1(T* dst, const T* src, int32_t n) {
  // The loop makes n / 2 outputs, so the last sample of an odd row is ignored: n = 5 reads samples
  // 0 to 3.
  const auto sum = [=](ptrdiff_t k) { return src[2 * k] + src[2 * k + 1]; };
  PXCR_VECTORISED(average_pairs<0, 1>(dst, n, sum));
  return 0;
}

template <typename T>
int32_t downsample2x2(T* dst, const T* row0, const T* row1, int32_t n) {
  const auto sum = [=](ptrdiff_t k) { return row0[2 * k] + row0[2 * k + 1] + row1[2 * k] + row1[2 * k + 1]; };
  PXCR_VECTORISED(average_pairs<1, 2>(dst, n, sum));
  return 0;
}

template <typename T>
int32_t upsample2x1(T* dst, const T* src, int32_t n) {
  // dst must not be src: step 1 writes positions 2 and 3, which would still hold input for later
  // steps.
  pxcr_run_lanes(n, [=](ptrdiff_t j) { dst[2 * j] = dst[2 * j + 1] = src[j]; });
  return 0;
}

template <typename T>
int32_t upsample2x2(T* dst0, T* dst1, const T* src, int32_t n) {
  // src is read again for the second row, so dst0 must not overlap it.
  upsample2x1(dst0, src, n);
  return upsample2x1(dst1, src, n);
}

// Fills the two outputs between each pair of neighbouring columns, and one at each end of the row.
template <int EvenRounding, int OddRounding, int Shift, typename T>
int32_t interpolate(T* dst, int32_t n, auto column) {
  using Sum = sum_of<T>;
  // The weights add up to 4, hence a Shift of 2 for plain samples. Columns that already carry a 3
  // to 1 mix of two rows make it 16, hence 4. The largest sum for bytes, 16 * 255 + 8 = 4088, fits
  // the 16-bit lanes.
  const auto blend = [](Sum nearest, Sum other, Sum rounding) -> T {
    return static_cast<Sum>(3 * nearest + other + rounding) >> Shift;
  };
  // Must come before the two end writes, which would index column -1 and a negative output when n
  // is 0.
  if (n <= 0) return 0;
  // The n - 1 gaps between columns yield 2n - 2 outputs; the two ends complete the row, also when
  // n is 1.
  dst[0] = blend(column(0), column(0), EvenRounding);
  dst[2 * ptrdiff_t{n} - 1] = blend(column(n - 1), column(n - 1), OddRounding);
  pxcr_run_lanes(n - 1, [=](ptrdiff_t j) {
    const Sum left = column(j);
    const Sum right = column(j + 1);
    // Neighbours 10 and 20 in a single row give (30 + 20 + 2) >> 2 = 13 and (60 + 10 + 1) >> 2 =
    // 17: the exact 12.5 goes up and 17.5 goes down.
    dst[2 * j + 1] = blend(left, right, OddRounding);
    dst[2 * j + 2] = blend(right, left, EvenRounding);
  });
  return 0;
}

template <typename T>
int32_t upsample2x1_tri(T* dst, const T* src, int32_t n) {
  return interpolate<1, 2, 2>(dst, n, [=](ptrdiff_t j) { return src[j]; });
}

template <typename T>
int32_t interpolate_toward(T* dst, const T* cur, const T* other, int32_t n) {
  // The column stays unshifted at four times the sample scale, so rounding happens once, in blend.
  // With cur 10 and other 20 throughout, a column is 50, and outputs alternate between (200 + 8)
  // >> 4 = 13 and (200 + 7) >> 4 = 12.
  return interpolate<8, 7, 4>(dst, n, [=](ptrdiff_t j) { return 3 * cur[j] + other[j]; });
}

template <typename T>
int32_t upsample2x2_tri(T* upper, T* lower, const T* above, const T* cur, const T* below, int32_t n) {
  // Both outputs lie nearest to cur, which the second pass reads again, so upper must not overlap
  // cur or below.
  interpolate_toward(upper, cur, above, n);
  return interpolate_toward(lower, cur, below, n);
}

}  // namespace

int32_t pxcr_downsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n) {
  return downsample2x1(dst, src, n);
}

int32_t pxcr_downsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n) {
  return downsample2x1(dst, src, n);
}

int32_t pxcr_downsample2x2_u8(uint8_t* dst, const uint8_t* row0, const uint8_t* row1, int32_t n) {
  return downsample2x2(dst, row0, row1, n);
}

int32_t pxcr_downsample2x2_s16(int16_t* dst, const int16_t* row0, const int16_t* row1, int32_t n) {
  return downsample2x2(dst, row0, row1, n);
}

int32_t pxcr_upsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n) { return upsample2x1(dst, src, n); }

int32_t pxcr_upsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n) { return upsample2x1(dst, src, n); }

int32_t pxcr_upsample2x2_u8(uint8_t* dst0, uint8_t* dst1, const uint8_t* src, int32_t n) {
  return upsample2x2(dst0, dst1, src, n);
}

int32_t pxcr_upsample2x2_s16(int16_t* dst0, int16_t* dst1, const int16_t* src, int32_t n) {
  return upsample2x2(dst0, dst1, src, n);
}

int32_t pxcr_upsample2x1_u8_tri(uint8_t* dst, const uint8_t* src, int32_t n) {
  return upsample2x1_tri(dst, src, n);
}

int32_t pxcr_upsample2x1_s16_tri(int16_t* dst, const int16_t* src, int32_t n) {
  return upsample2x1_tri(dst, src, n);
}

int32_t pxcr_upsample2x2_u8_tri(uint8_t* upper, uint8_t* lower, const uint8_t* above, const uint8_t* cur,
                                const uint8_t* below, int32_t n) {
  return upsample2x2_tri(upper, lower, above, cur, below, n);
}

// Samples up to 4095 make sums of at most 16 * 4095 + 8 = 65528, well within the int32_t lanes.
int32_t pxcr_upsample2x2_s16_tri(int16_t* upper, int16_t* lower, const int16_t* above, const int16_t* cur,
                                 const int16_t* below, int32_t n) {
  return upsample2x2_tri(upper, lower, above, cur, below, n);
}
