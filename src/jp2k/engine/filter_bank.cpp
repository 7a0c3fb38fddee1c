// A level takes two sweeps over the matrix and no second copy of it.
//
// Columns are lifted while the rows are still, or again, in coordinate order: all steps slide down the matrix
// together, each a row behind the one before, so the few rows in use stay in the cache. Rows are transformed
// through a buffer, and written straight to the place that the vertical split gives them. Either way the
// inner loop is the same, one lifting step over a run of independent lanes.
#include "jp2k/engine/filter_bank.h"

#include <algorithm>

#include "imaging/imaging.h"
#include "jp2k/engine/lifting.h"

namespace {

// Cells around each half in the buffer: the mirrored neighbour, and room to start on a cache line.
constexpr int32_t MARGIN = 16;

// A row or a column.
struct signal_shape {
  int32_t length;
  int32_t first_half;  // that of the first sample

  int32_t half_at(int32_t index) const { return (index + first_half) & 1; }
  int32_t count(int half) const { return (length + (half == first_half)) / 2; }

  // Between the index of a sample in coordinate order and that of its coefficient after the split.
  int32_t place_of(int32_t index) const {
    return index / 2 + (half_at(index) == JPC_HIGH ? count(JPC_LOW) : 0);
  }
  int32_t index_at(int32_t place) const {
    const int32_t lows = count(JPC_LOW);
    return place < lows ? 2 * place + first_half : 2 * (place - lows) + 1 - first_half;
  }
};

signal_shape shape_of(int64_t start, int32_t length) { return {length, static_cast<int32_t>(start & 1)}; }

template <typename Lifting, int Step>
PXCR_INLINE void lift_run(int32_t* __restrict samples, const int32_t* before, const int32_t* after,
                          int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    samples[i] = Lifting::template lift<Step>(samples[i], before[i], after[i]);
}

template <typename Lifting>
PXCR_INLINE void scale_run(int32_t* dst, const int32_t* src, int32_t count, int half) {
  for (int32_t i = 0; i < count; ++i) dst[i] = Lifting::scale(src[i], half);
}

// Applies the steps from `Step` on to the rows from `y` upward, where these exist.
template <typename Lifting, int Step = 0>
PXCR_INLINE void lift_rows_from(const jpc_sample_matrix& matrix, int32_t y) {
  if (y >= 0 && y < matrix.rows) {
    const int32_t above = y > 0 ? y - 1 : y + 1;
    const int32_t below = y + 1 < matrix.rows ? y + 1 : y - 1;
    lift_run<Lifting, Step>(jpc_matrix_row(matrix, y), jpc_matrix_row(matrix, above),
                            jpc_matrix_row(matrix, below), matrix.cols);
  }
  if constexpr (Step + 1 < Lifting::steps) lift_rows_from<Lifting, Step + 1>(matrix, y - 1);
}

template <typename Lifting>
PXCR_INLINE void scale_row_pair(const jpc_sample_matrix& matrix, signal_shape column, int32_t first) {
  if constexpr (!Lifting::scales) return;
  for (int32_t y = std::max(first, 0); y < std::min(first + 2, matrix.rows); ++y) {
    int32_t* row = jpc_matrix_row(matrix, y);
    scale_run<Lifting>(row, row, matrix.cols, column.half_at(y));
  }
}

template <typename Lifting>
PXCR_INLINE void lift_columns(const jpc_sample_matrix& matrix) {
  const signal_shape column = shape_of(matrix.y0, matrix.rows);
  if (column.length == 1) {
    if (column.first_half == JPC_HIGH)
      std::transform(matrix.data, matrix.data + matrix.cols, matrix.data, Lifting::lone);
    return;
  }
  const int32_t first = column.first_half == jpc_lifted_half<Lifting>(0) ? 0 : -1;
  for (int32_t y = first; y < column.length + Lifting::steps; y += 2) {
    if (Lifting::direction == JPC_SYNTHESIS) scale_row_pair<Lifting>(matrix, column, y);
    lift_rows_from<Lifting>(matrix, y);
    if (Lifting::direction == JPC_ANALYSIS) scale_row_pair<Lifting>(matrix, column, y - Lifting::steps);
  }
}

// A row of two or more samples, split by the parity of their coordinates.
struct split_row {
  signal_shape shape;
  int32_t* halves[2];

  int32_t* leading() const { return halves[shape.first_half]; }
  int32_t* trailing() const { return halves[1 - shape.first_half]; }
};

split_row split_row_in(const jpc_filter_bank& bank, signal_shape shape) {
  const auto next_line = [](int32_t* cell) {
    return cell + MARGIN - reinterpret_cast<uintptr_t>(cell) / sizeof *cell % MARGIN;
  };
  int32_t* low = next_line(bank.halves.data());
  return {shape, {low, next_line(low + shape.count(JPC_LOW) + 1)}};
}

template <typename Lifting, int Step = 0>
PXCR_INLINE void lift_halves(const split_row& row) {
  constexpr int half = jpc_lifted_half<Lifting>(Step);
  int32_t* other = row.halves[1 - half];
  const int32_t other_count = row.shape.count(1 - half);
  other[-1] = other[0];
  other[other_count] = other[other_count - 1];
  const int32_t* before = half == row.shape.first_half ? other - 1 : other;
  lift_run<Lifting, Step>(row.halves[half], before, before + 1, row.shape.count(half));
  if constexpr (Step + 1 < Lifting::steps) lift_halves<Lifting, Step + 1>(row);
}

PXCR_INLINE void deinterleave(int32_t* __restrict leading, int32_t* __restrict trailing, const int32_t* src,
                              int32_t length) {
  for (ptrdiff_t i = 0; i < length / 2; ++i) {
    leading[i] = src[2 * i];
    trailing[i] = src[2 * i + 1];
  }
  if (length & 1) leading[length / 2] = src[length - 1];
}

PXCR_INLINE void interleave(int32_t* __restrict dst, const int32_t* leading, const int32_t* trailing,
                            int32_t length) {
  for (ptrdiff_t i = 0; i < length / 2; ++i) {
    dst[2 * i] = leading[i];
    dst[2 * i + 1] = trailing[i];
  }
  if (length & 1) dst[length - 1] = leading[length / 2];
}

// `dst` may be `src`.
template <typename Lifting>
PXCR_INLINE void transform_row(int32_t* dst, const int32_t* src, const split_row& row) {
  const int32_t lows = row.shape.count(JPC_LOW);
  const int32_t highs = row.shape.count(JPC_HIGH);
  if (row.shape.length == 1) {
    *dst = highs ? Lifting::lone(*src) : *src;
  } else if constexpr (Lifting::direction == JPC_ANALYSIS) {
    deinterleave(row.leading(), row.trailing(), src, row.shape.length);
    lift_halves<Lifting>(row);
    scale_run<Lifting>(dst, row.halves[JPC_LOW], lows, JPC_LOW);
    scale_run<Lifting>(dst + lows, row.halves[JPC_HIGH], highs, JPC_HIGH);
  } else {
    scale_run<Lifting>(row.halves[JPC_LOW], src, lows, JPC_LOW);
    scale_run<Lifting>(row.halves[JPC_HIGH], src + lows, highs, JPC_HIGH);
    lift_halves<Lifting>(row);
    interleave(dst, row.leading(), row.trailing(), row.shape.length);
  }
}

// Transforms the rows and splits or merges them vertically, by following each cycle of that permutation: a
// row is overwritten just after it was read, except for the first of a cycle, which is put aside.
template <typename Lifting>
PXCR_INLINE void transform_rows(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix) {
  const split_row buffer = split_row_in(bank, shape_of(matrix.x0, matrix.cols));
  const signal_shape column = shape_of(matrix.y0, matrix.rows);
  std::fill_n(bank.row_placed.data(), matrix.rows, false);
  for (int32_t start = 0; start < matrix.rows; ++start) {
    if (bank.row_placed[start]) continue;
    std::copy_n(jpc_matrix_row(matrix, start), matrix.cols, bank.spare_row.data());
    for (int32_t y = start; !bank.row_placed[y];) {
      const int32_t source = Lifting::direction == JPC_ANALYSIS ? column.index_at(y) : column.place_of(y);
      const int32_t* src = source == start ? bank.spare_row.data() : jpc_matrix_row(matrix, source);
      transform_row<Lifting>(jpc_matrix_row(matrix, y), src, buffer);
      bank.row_placed[y] = true;
      y = source;
    }
  }
}

template <typename Lifting>
void transform_level(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix) {
  if constexpr (Lifting::direction == JPC_ANALYSIS) PXCR_VECTORISED(lift_columns<Lifting>(matrix));
  PXCR_VECTORISED(transform_rows<Lifting>(bank, matrix));
  if constexpr (Lifting::direction == JPC_SYNTHESIS) PXCR_VECTORISED(lift_columns<Lifting>(matrix));
}

template <jpc_direction Direction>
void transform_level(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix) {
  if (bank.transform == JPC_WAVELET_53) {
    transform_level<jpc_53_lifting<Direction>>(bank, matrix);
  } else if (bank.constants == JPC_97_EARLY) {
    transform_level<jpc_97_lifting<Direction, JPC_97_EARLY>>(bank, matrix);
  } else {
    transform_level<jpc_97_lifting<Direction>>(bank, matrix);
  }
}

}  // namespace

bool jpc_filter_bank_create(jpc_filter_bank* bank, int transform, int constants, int32_t cols, int32_t rows) {
  *bank = {transform, constants, heap_array_new<int32_t>(int64_t{cols} + 3 * MARGIN),
           heap_array_new<int32_t>(cols), heap_array_new<bool>(rows)};
  return bank->halves && bank->spare_row && bank->row_placed;
}

void jpc_filter_bank_analysis(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix) {
  transform_level<JPC_ANALYSIS>(bank, matrix);
}

void jpc_filter_bank_synthesis(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix) {
  transform_level<JPC_SYNTHESIS>(bank, matrix);
}
