// Rectangles of 32-bit pixels: new orders of their bytes, and pixels built with a leading alpha byte.
//
// The comments give the bytes of an output pixel, in memory order, from those of the source (s0, s1, ...).
// Strides are in bytes; those of rows of 32-bit pixels are rounded down to a multiple of 4. The destination
// may be the source where both have 32-bit pixels. Nothing is checked.
#pragma once

#include <cstdint>

using pxcr_pixel32_reorder = void(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height,
                                  int32_t dst_stride, int32_t src_stride);

extern pxcr_pixel32_reorder& pxcr_pixel32_swap_bytes13;   // s0, s3, s2, s1
extern pxcr_pixel32_reorder& pxcr_pixel32_rotate_bytes;   // s3, s0, s1, s2
extern pxcr_pixel32_reorder& pxcr_pixel32_reverse_bytes;  // s3, s2, s1, s0

// Alpha comes from its plane or, where that is null, from the low byte of `alpha`.
using pxcr_pixel32_add_alpha = void(uint8_t* dst, const uint8_t* src, const uint8_t* alpha_plane,
                                    uint32_t alpha, int32_t width, int32_t height, int32_t dst_stride,
                                    int32_t src_stride, int32_t alpha_stride);

// The source of the rgb24 forms has three bytes a pixel.
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_rgb24;           // alpha, s0, s1, s2
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_rgb24_reversed;  // alpha, s2, s1, s0
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_low3;            // alpha, s0, s1, s2
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_low3_reversed;   // alpha, s2, s1, s0
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_high3_reversed;  // alpha, s3, s2, s1
extern pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_replace;         // alpha, s1, s2, s3

// p3 (or, where that is null, the low byte of `alpha`), p2, p1, p0
void pxcr_pixel32_merge_planes(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               const uint8_t* p3, uint32_t alpha, int32_t width, int32_t height,
                               int32_t dst_stride, int32_t plane_stride);
