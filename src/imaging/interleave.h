// Rows of n pixels, merged from planes and split into planes. Nothing is checked, rows must not overlap, and
// every kernel returns 0.
#pragma once

#include <cstdint>

// Declares the row kernels that turn two, three or four planes of 8-bit or 16-bit samples into
// interleaved pixels and back, destinations first in both directions. Each plane holds n samples
// and the interleaved row n times the channel count.
int32_t pxcr_interleave_u8_2ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, int32_t n);
int32_t pxcr_interleave_u8_3ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               int32_t n);
int32_t pxcr_interleave_u8_4ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               const uint8_t* p3, int32_t n);
// n counts pixels, not bytes: two channels with n = 8 fill 16 samples, or 32 bytes.
int32_t pxcr_interleave_s16_2ch(int16_t* dst, const int16_t* p0, const int16_t* p1, int32_t n);
int32_t pxcr_interleave_s16_3ch(int16_t* dst, const int16_t* p0, const int16_t* p1, const int16_t* p2,
                                int32_t n);
int32_t pxcr_interleave_s16_4ch(int16_t* dst, const int16_t* p0, const int16_t* p1, const int16_t* p2,
                                const int16_t* p3, int32_t n);

// The inverse of the merges: sample c of pixel i goes to element i of plane c, so with three
// channels src[7] lands in p1[2].
int32_t pxcr_deinterleave_u8_2ch(uint8_t* p0, uint8_t* p1, const uint8_t* src, int32_t n);
int32_t pxcr_deinterleave_u8_3ch(uint8_t* p0, uint8_t* p1, uint8_t* p2, const uint8_t* src, int32_t n);
int32_t pxcr_deinterleave_u8_4ch(uint8_t* p0, uint8_t* p1, uint8_t* p2, uint8_t* p3, const uint8_t* src,
                                 int32_t n);
int32_t pxcr_deinterleave_s16_2ch(int16_t* p0, int16_t* p1, const int16_t* src, int32_t n);
int32_t pxcr_deinterleave_s16_3ch(int16_t* p0, int16_t* p1, int16_t* p2, const int16_t* src, int32_t n);
int32_t pxcr_deinterleave_s16_4ch(int16_t* p0, int16_t* p1, int16_t* p2, int16_t* p3, const int16_t* src,
                                  int32_t n);
