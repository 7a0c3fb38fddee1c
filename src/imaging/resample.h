// Row kernels that halve and double the resolution of a chroma plane.
//
// n counts the samples of an input row. The 16-bit forms take samples from 0 to 4095. Rounding alternates
// from one output to the next, so that it adds no bias. Nothing is checked, and every kernel returns 0.
#pragma once

#include <cstdint>

// Averages into n / 2 samples. `dst` may be `src` or `row0`.
int32_t pxcr_downsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n);
int32_t pxcr_downsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n);
int32_t pxcr_downsample2x2_u8(uint8_t* dst, const uint8_t* row0, const uint8_t* row1, int32_t n);
int32_t pxcr_downsample2x2_s16(int16_t* dst, const int16_t* row0, const int16_t* row1, int32_t n);

// Repeats each sample, giving rows of 2n.
int32_t pxcr_upsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n);
int32_t pxcr_upsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n);
int32_t pxcr_upsample2x2_u8(uint8_t* dst0, uint8_t* dst1, const uint8_t* src, int32_t n);
int32_t pxcr_upsample2x2_s16(int16_t* dst0, int16_t* dst1, const int16_t* src, int32_t n);

// Weighs the nearest sample 3 to 1 against the next nearest, giving rows of 2n. A row's end stands in for its
// missing neighbour; at the top and bottom of a plane, pass `cur` for the missing row.
int32_t pxcr_upsample2x1_u8_tri(uint8_t* dst, const uint8_t* src, int32_t n);
int32_t pxcr_upsample2x1_s16_tri(int16_t* dst, const int16_t* src, int32_t n);
int32_t pxcr_upsample2x2_u8_tri(uint8_t* upper, uint8_t* lower, const uint8_t* above, const uint8_t* cur,
                                const uint8_t* below, int32_t n);
int32_t pxcr_upsample2x2_s16_tri(int16_t* upper, int16_t* lower, const int16_t* above, const int16_t* cur,
                                 const int16_t* below, int32_t n);
