#pragma once

#include <cstdint>

#include "imaging/image.h"

// Copies or converts 1 to 4 bands between two layouts of any type but PXCR_TYPE_BIT. Sample x of row y of
// band b is element offsets[b] + y * line_stride + x * pixel_stride of bands[b]. Offsets and strides may be
// negative; they must keep within the caller's arrays, and the two sides must not overlap.
pxcr_status pxcr_reformat(void* const* dst_bands, const void* const* src_bands, int32_t nbands, int32_t width,
                          int32_t height, pxcr_type dst_type, const int32_t* dst_offsets,
                          int32_t dst_line_stride, int32_t dst_pixel_stride, pxcr_type src_type,
                          const int32_t* src_offsets, int32_t src_line_stride, int32_t src_pixel_stride);
