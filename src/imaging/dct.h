// The 8x8 discrete cosine transform of ITU-T T.81 A.3.3, in double precision.
//
// A block of 8-bit samples is eight rows, `stride` bytes apart. It is not level-shifted, so its DC
// coefficient is 1024 higher than the one in a JPEG stream. A block of 16-bit samples is 64 contiguous
// values, centred on 0, and is not clamped. Only the _checked forms test their arguments; the others return
// 0.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/image.h"

// Element 8v + u is the coefficient of vertical frequency v and horizontal frequency u.
using pxcr_coef_block = std::array<int16_t, 64>;

int32_t pxcr_fdct8x8_u8(int16_t* coef, const uint8_t* src, int32_t stride);
int32_t pxcr_fdct8x8_s16(int16_t* coef, const int16_t* src);

// The coefficients of a JPEG stream, quantised: the same as pxcr_fdct8x8_u8, then 1024 less in coef[0], then
// pxcr_quantize8x8 with single-precision reciprocals of which `reciprocals` holds the exact widening.
int32_t pxcr_fdct8x8_u8_quantize(int16_t* quotients, const uint8_t* src, int32_t stride,
                                 const double* reciprocals);

int32_t pxcr_idct8x8_u8(uint8_t* dst, const int16_t* coef, int32_t stride);
int32_t pxcr_idct8x8_s16(int16_t* dst, const int16_t* coef);

// These take every coefficient outside the first four rows and columns as 0.
int32_t pxcr_idct8x8_u8_low4x4(uint8_t* dst, const int16_t* coef, int32_t stride);
int32_t pxcr_idct8x8_s16_low4x4(int16_t* dst, const int16_t* coef);

// These read only coef[0]. They round an exact half up, where the other inverse forms round it down.
int32_t pxcr_idct8x8_dc_u8(uint8_t* dst, const int16_t* coef, int32_t stride);
int32_t pxcr_idct8x8_dc_s16(int16_t* dst, const int16_t* coef);

// PXCR_FAILED for a null pointer or a stride below 1.
pxcr_status pxcr_fdct8x8_u8_checked(int16_t* coef, const uint8_t* src, int32_t stride);
pxcr_status pxcr_fdct8x8_s16_checked(int16_t* coef, const int16_t* src);

// PXCR_NULL_ARG for a null pointer, PXCR_OUT_OF_RANGE for a stride below 1.
pxcr_status pxcr_idct8x8_u8_checked(uint8_t* dst, const int16_t* coef, int32_t stride);
pxcr_status pxcr_idct8x8_s16_checked(int16_t* dst, const int16_t* coef);
