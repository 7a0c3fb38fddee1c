#pragma once

#include "imaging/image.h"

// The weighted sum of three channels, as one channel of the same integer type, clamped to its range. 8-bit
// and 16-bit sums are rounded down, 32-bit sums toward zero. No weight may exceed 1 in magnitude.
pxcr_status pxcr_image_channels_to_mono(pxcr_image* dst, const pxcr_image* src, const double weights[3]);

// The same with the luminance weights 0.2125, 0.7154 and 0.0721.
pxcr_status pxcr_image_to_mono_default(pxcr_image* dst, const pxcr_image* src);

// The kernels under the image operation, one for each type. Strides count elements; rows advance by them, so
// padding between rows is neither read nor written. They need no scratch memory, so they always return 0.
int32_t pxcr_channels_to_mono_u8(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride,
                                 int32_t width, int32_t height, const double weights[3]);
int32_t pxcr_channels_to_mono_s16(const int16_t* src, int32_t src_stride, int16_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]);
int32_t pxcr_channels_to_mono_u16(const uint16_t* src, int32_t src_stride, uint16_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]);
int32_t pxcr_channels_to_mono_s32(const int32_t* src, int32_t src_stride, int32_t* dst, int32_t dst_stride,
                                  int32_t width, int32_t height, const double weights[3]);
