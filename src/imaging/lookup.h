#pragma once

#include <array>

#include "imaging/image.h"

// One table for each destination channel, with entries as wide as the destination's samples. Entry 0 serves
// the lowest value of the source type: 0, -32768 for PXCR_TYPE_S16, -2^31 for PXCR_TYPE_S32. Only the entries
// of values that occur are read, so a caller may pass the address that entry 0 of a partial table would have.
using pxcr_lut_tables = std::array<const void*, PXCR_MAX_CHANNELS>;

// Passes every sample of an integer or 1-bit image through the table of its channel. A source of one channel
// feeds every channel of the destination; a 1-bit source must be such, and the destination then PXCR_TYPE_U8.
pxcr_status pxcr_image_lookup(pxcr_image* dst, const pxcr_image* src, const pxcr_lut_tables& tables);
