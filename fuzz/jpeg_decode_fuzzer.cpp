// Decodes arbitrary bytes on all five paths. The last two bytes, which a decoder never reaches in a whole
// file, choose the output format, the chroma filter, the instruction set and the size of the reads.

#include <cstdlib>

#include "support/heap_watch.h"
#include "support/jpeg_decoding.h"

namespace {

// A few bytes can declare a frame that takes seconds to fill.
constexpr int64_t MAX_PIXELS = 1 << 16;
constexpr int64_t HEAP_BUDGET = 64 << 20;

void require(bool condition) {
  if (!condition) std::abort();
}

void decode(const byte_string& file, int32_t format, uint8_t options) {
  pxcr_active_isa = static_cast<pxcr_isa>(std::min<int>(options >> 1 & 3, pxcr_best_isa()));
  jpeg_decoding decoding(file, options & 0x80 ? 1 + (options >> 3 & 15) : INT32_MAX);
  const pxcr_image_ptr header(jpeg_decode_get_size(decoding.decoder.get()));
  if (header && int64_t{header->width} * header->height > MAX_PIXELS) return;

  const pxcr_image_ptr image = decoding.decode(format, options & 1);
  require(jpeg_decode_get_length(decoding.decoder.get()) == decoding.stream.position);
  if (!image) return;
  require(image->stride >= pxcr_packed_row_size(image->type, image->channels, image->width));
  // Java copies out every row with its padding.
  const byte_string copy(pxcr_image_row(image.get(), 0), pxcr_image_row(image.get(), image->height));
  require(!header || pxcr_image_same_size(header.get(), image.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const byte_string file(data, data + size - 2);
  const int32_t format = data[size - 2] % 17 - 1;
  require(watch_heap([&] { decode(file, format, data[size - 1]); }, -1, HEAP_BUDGET).leaked_blocks == 0);
  return 0;
}
