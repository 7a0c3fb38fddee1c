// The mapping tables of JPEG-LS (T.87 C.2.4.1.2): palettes that the samples of a one-component frame index.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"

constexpr int32_t JPEGLS_MAPPING_TABLE_IDS = 256;

// The entries as the stream gives them: `width` values each, of one byte, or of two in frames beyond 8 bits.
struct jpegls_mapping_table {
  int32_t width = 0;  // 0 for a table that is not defined
  heap_array<uint8_t> bytes;
};

// Fills row y of an image of `width` channels with the entries of the indices. False for an index that has
// none.
bool jpegls_map_line(pxcr_image* image, int32_t y, const uint16_t* indices,
                     const jpegls_mapping_table& table);
