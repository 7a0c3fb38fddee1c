#pragma once

#include "imaging/image.h"

// Converts between images of the same channels and size but of different types, by the rule of pxcr_saturate.
// A bit becomes 0 or 1; a value becomes a set bit when it is above zero (a NaN: when its sign is clear).
pxcr_status pxcr_image_convert_type(pxcr_image* dst, const pxcr_image* src);
