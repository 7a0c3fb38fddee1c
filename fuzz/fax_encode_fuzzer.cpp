// Input: the option word, whose unused bit 0x02 chooses G4; the width in two bytes; K; the rows.

#include <cstdlib>

#include "support/fax_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t header = 4;
  if (size < header) return 0;
  const fax_format format{data[0] & 0x02 ? 4 : 3, data[0], static_cast<int8_t>(data[3])};
  const int32_t width = 1 + (data[1] << 8 | data[2]);
  const int32_t bytes_per_row = fax_bytes_per_row(width);
  const int32_t height = (size - header) / bytes_per_row;
  if (height == 0) return 0;
  bilevel_page page{width, height, {data + header, data + header + height * bytes_per_row}};
  const byte_string coded = encode_page(page, format);

  // Bits past the width come back as zeros.
  for (int32_t y = 1; y <= height; ++y) page.raster[y * bytes_per_row - 1] &= 0xFF << (-width & 7);
  bilevel_page decoded{width, height};
  if (decode_page(decoded, coded, format) != std::ssize(page.raster) || decoded.raster != page.raster) {
    std::abort();
  }
  return 0;
}
