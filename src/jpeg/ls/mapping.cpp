/*
 * Expands a line of palette indices into the pixels of an 8-bit or 16-bit image, stopping at the
 * first index beyond the table.
 */
#include "jpeg/ls/mapping.h"

#include <span>

namespace {

template <typename Sample>
bool map_line(Sample* row, std::span<const uint16_t> indices, const jpegls_mapping_table& table) {
  const int32_t entry_size = table.width * sizeof(Sample);
  // Rounds down, so an incomplete last entry cannot be used: 20 bytes at width 3 with two-byte
  // values make 3 entries, and index 3 fails. The width must not be 0.
  const int32_t entries = table.bytes.size() / entry_size;
  for (const uint16_t index : indices) {
    if (index >= entries) return false;
    const uint8_t* value = &table.bytes[index * entry_size];
    // Two-byte values come high byte first: 0x12, 0x34 gives 0x1234.
    for (int32_t c = 0; c < table.width; ++c, value += sizeof(Sample))
      *row++ = sizeof(Sample) == 1 ? value[0] : value[0] << 8 | value[1];
  }
  return true;
}

}  // namespace

bool jpegls_map_line(pxcr_image* image, int32_t y, const uint16_t* indices,
                     const jpegls_mapping_table& table) {
  const std::span line(indices, image->width);
  return image->type == PXCR_TYPE_U8 ? map_line(pxcr_image_row<uint8_t>(image, y), line, table)
                                     : map_line(pxcr_image_row<uint16_t>(image, y), line, table);
}
