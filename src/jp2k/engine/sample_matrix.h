// The array of 32-bit samples in which a tile component, its bands and their code blocks live.
//
// The cells hold integers or, between jpc_matrix_to_float and jpc_matrix_to_int, the bits of floats; nothing
// records which. Like a span, a const matrix still lets its samples be written. Every operation works on
// views, so a caller can take a block or a strip through several of them while it is in the cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/imaging.h"

struct jpc_sample_matrix {
  int32_t* data = nullptr;  // null when there are no samples
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t stride = 0;  // in cells
  int64_t y0 = 0;      // the coordinates of the first cell; their parity steers the wavelets
  int64_t x0 = 0;
  heap_array<int32_t> storage{};  // null in a view
};

// A sample's magnitude, and the way back with the sign of `like`. Neither can overflow.
constexpr uint32_t jpc_magnitude(int32_t value) { return value < 0 ? 0u - value : value; }
constexpr int32_t jpc_with_sign(uint32_t magnitude, int32_t like) {
  return like < 0 ? 0u - magnitude : magnitude;
}

inline int32_t* jpc_matrix_row(const jpc_sample_matrix& matrix, int32_t row) {
  return matrix.data + ptrdiff_t{row} * matrix.stride;
}

// Makes a matrix that owns the area [x0, x1) x [y0, y1); an empty area needs no storage. Null when the area
// is too large or memory runs out.
jpc_sample_matrix* jpc_matrix_create(jpc_sample_matrix* matrix, int64_t x0, int64_t y0, int64_t x1,
                                     int64_t y1, bool zero);

// An area that lies inside `parent`, in the parent's coordinates. The parent's storage must outlive it.
inline jpc_sample_matrix jpc_matrix_view(const jpc_sample_matrix& parent, int64_t x0, int64_t y0, int64_t x1,
                                         int64_t y1) {
  if (x0 >= x1 || y0 >= y1) return {.y0 = y0, .x0 = x0};
  return {.data = parent.data + (y0 - parent.y0) * parent.stride + (x0 - parent.x0),
          .rows = static_cast<int32_t>(y1 - y0),
          .cols = static_cast<int32_t>(x1 - x0),
          .stride = parent.stride,
          .y0 = y0,
          .x0 = x0};
}

inline void jpc_matrix_release(jpc_sample_matrix* matrix) { *matrix = {}; }

// Both shift by 0 to 31 bits. Going right rounds toward zero; going left wraps around.
void jpc_matrix_shift_right(const jpc_sample_matrix& matrix, int bits);
void jpc_matrix_shift_left(const jpc_sample_matrix& matrix, int bits);

// The bits that the largest magnitude needs, at most 31.
int jpc_matrix_magnitude_bits(const jpc_sample_matrix& matrix);

void jpc_matrix_to_float(const jpc_sample_matrix& matrix);

// Truncates toward zero. What does not fit is clamped to [-2^31, 2^31 - 128], and a NaN gives -2^31.
void jpc_matrix_to_int(const jpc_sample_matrix& matrix);
