// One-dimensional signal helpers: arrays of eight element types to and from doubles, and matrix products.
//
// Counts and strides of complex arrays count pairs; the index of a store counts single values. A value that
// does not fit its type is clamped, or with `wrap` keeps its low bits. An unknown type code reads and stores
// nothing.
#pragma once

#include <cstdint>

#include "imaging/image.h"

enum pxcr_signal_type : int32_t {
  PXCR_SIGNAL_U8 = 0,
  PXCR_SIGNAL_S8 = 1,
  PXCR_SIGNAL_S16 = 2,
  PXCR_SIGNAL_S32 = 3,
  PXCR_SIGNAL_CU8 = 4,  // real and imaginary part side by side
  PXCR_SIGNAL_CS8 = 5,
  PXCR_SIGNAL_CS16 = 6,
  PXCR_SIGNAL_CS32 = 7,
};

// The angle of (x, y), from -pi to pi, good to about eight decimals.
double pxcr_atan2_int(int32_t y, int32_t x);

// The low 32 bits of the value's integer part; 0 for an infinity or a NaN.
int32_t pxcr_double_to_int_wrap(double value);

void pxcr_signal_to_double(pxcr_signal_type type, const void* src, int32_t n, double* dst);
void pxcr_signal_from_double(pxcr_signal_type type, bool wrap, const double* src, int32_t n, void* dst);

void pxcr_signal_store_sat(int32_t value, pxcr_signal_type type, void* dst, int64_t index);
void pxcr_signal_store_wrap(int32_t value, pxcr_signal_type type, void* dst, int64_t index);

// C = A x B, where A is m x l and packed, B is l x n and C is m x n, both with rows `stride` apart.
pxcr_status pxcr_signal_matmul(pxcr_signal_type type, pxcr_signal_type out_type, bool wrap, const void* a,
                               const void* b, int32_t m, int32_t l, int32_t n, int32_t stride, void* c);

// The same for 16-bit elements, each sum divided by 2^(shift mod 32): rounded down with `wrap`, else toward
// zero. A complex product with `wrap` is always stored as PXCR_SIGNAL_CS16.
pxcr_status pxcr_signal_matmul_s16_shift(pxcr_signal_type type, pxcr_signal_type out_type, bool wrap,
                                         const void* a, const void* b, int32_t m, int32_t l, int32_t n,
                                         int32_t stride, void* c, int32_t shift);
