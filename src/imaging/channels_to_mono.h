#pragma once

#include "imaging/image.h"

// The weighted sum of three channels, as one channel of the same integer type, clamped to its range. 8-bit
// and 16-bit sums are rounded down, 32-bit sums toward zero. No weight may exceed 1 in magnitude.
pxcr_status pxcr_image_channels_to_mono(pxcr_image* dst, const pxcr_image* src, const double weights[3]);

// The same with the luminance weights 0.2125, 0.7154 and 0.0721.
pxcr_status pxcr_image_to_mono_default(pxcr_image* dst, const pxcr_image* src);
