/*
 * Allocates sample matrices and rewrites their cells in place. The shifts and conversions pass a
 * per-cell rule to one shared loop, while the magnitude scan only reads. Both loops step by stride
 * but touch just `cols` cells a row, so a view leaves its parent's other cells alone.
 */
#include "jp2k/engine/sample_matrix.h"

#include <algorithm>
#include <bit>

#include "imaging/imaging.h"

namespace {

template <typename Rule>
PXCR_INLINE void map_samples(const jpc_sample_matrix& matrix, Rule rule) {
  // Writes through `row` could alias an int32_t field, so a local copy keeps the loop bound fixed.
  const int32_t cols = matrix.cols;
  for (int32_t y = 0; y < matrix.rows; ++y) {
    int32_t* row = jpc_matrix_row(matrix, y);
    for (int32_t x = 0; x < cols; ++x) row[x] = rule(row[x]);
  }
}

PXCR_INLINE uint32_t merge_magnitudes(const jpc_sample_matrix& matrix) {
  uint32_t bits = 0;
  for (int32_t y = 0; y < matrix.rows; ++y) {
    const int32_t* row = jpc_matrix_row(matrix, y);
    // The OR is as wide as the largest magnitude: 5 and 2 give 7, three bits like 5.
    for (int32_t x = 0; x < matrix.cols; ++x) bits |= jpc_magnitude(row[x]);
  }
  return bits;
}

}  // namespace

jpc_sample_matrix* jpc_matrix_create(jpc_sample_matrix* matrix, int64_t x0, int64_t y0, int64_t x1,
                                     int64_t y1, bool zero) {
  *matrix = {.y0 = y0, .x0 = x0};
  // Empty is a success with null data; a null return means failure.
  if (x0 >= x1 || y0 >= y1) return matrix;
  matrix->storage =
      zero ? heap_array_zeroed<int32_t>(x1 - x0, y1 - y0) : heap_array_new<int32_t>(x1 - x0, y1 - y0);
  if (!matrix->storage) return nullptr;
  matrix->data = matrix->storage.data();
  pxcr_prefer_large_pages(matrix->data, sizeof(int32_t) * matrix->storage.size());
  matrix->rows = static_cast<int32_t>(y1 - y0);
  matrix->cols = matrix->stride = static_cast<int32_t>(x1 - x0);
  return matrix;
}

void jpc_matrix_shift_right(const jpc_sample_matrix& matrix, int bits) {
  // Shifting the magnitude takes -5 by one bit to -2, where an arithmetic shift gives -3.
  const auto shift = [bits](int32_t value) { return jpc_with_sign(jpc_magnitude(value) >> bits, value); };
  PXCR_VECTORISED(map_samples(matrix, shift));
}

void jpc_matrix_shift_left(const jpc_sample_matrix& matrix, int bits) {
  const auto shift = [bits](int32_t value) { return value << bits; };
  PXCR_VECTORISED(map_samples(matrix, shift));
}

int jpc_matrix_magnitude_bits(const jpc_sample_matrix& matrix) {
  // Only -2^31 has a 32-bit magnitude, hence the cap.
  return std::min<int>(std::bit_width(PXCR_VECTORISED(merge_magnitudes(matrix))), 31);
}

void jpc_matrix_to_float(const jpc_sample_matrix& matrix) {
  const auto convert = [](int32_t value) { return std::bit_cast<int32_t>(static_cast<float>(value)); };
  PXCR_VECTORISED(map_samples(matrix, convert));
}

void jpc_matrix_to_int(const jpc_sample_matrix& matrix) {
  const auto convert = [](int32_t cell) {
    constexpr float lowest = -0x1p31f;
    constexpr float highest = 0x1p31f - 128;  // the last float below 2^31
    const float value = std::bit_cast<float>(cell);
    // A NaN fails this comparison and becomes `lowest`, so this clamp must come first.
    const float raised = value > lowest ? value : lowest;
    return static_cast<int32_t>(raised < highest ? raised : highest);
  };
  PXCR_VECTORISED(map_samples(matrix, convert));
}
