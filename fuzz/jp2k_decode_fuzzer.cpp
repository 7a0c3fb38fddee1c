// Headers, boxes and samples of arbitrary input, in every mode and under every kind of limit. The input is
// the file itself; its last bytes double as the settings, so that any file serves as a seed.
#include <cstdlib>

#include "support/heap_watch.h"
#include "support/jp2k_source.h"

namespace {

// Declared images beyond this fail for want of memory, which keeps each run short.
constexpr int64_t MEMORY_BUDGET = 8 << 20;
constexpr int64_t MOST_TILE_COMPONENTS = 1 << 20;

enum setting_bits {
  MODE = 3,
  LIMIT_LAYERS = 4,
  LIMIT_LEVELS = 8,
  LIMIT_PACKETS = 16,
  LIMIT_RATE = 32,
  SHORT_READS = 64
};

void apply_settings(jp2k_source& source, int settings, int amount) {
  if (settings & LIMIT_LAYERS) jp2k_decode_set_maxlyrs(source.decoder, amount % 4);
  if (settings & LIMIT_LEVELS) jp2k_decode_set_maxlvls(source.decoder, amount % 4 - 1);
  if (settings & LIMIT_PACKETS) jp2k_decode_set_maxpkts(source.decoder, amount);
  if (settings & LIMIT_RATE) jp2k_decode_set_rate(source.decoder, (amount - 32) / 512.0, amount * 16);
  if (settings & SHORT_READS) source.stream.piece_limit = 1 + amount;
}

// Every byte is read, so that a payload shorter than its size is found.
void list_boxes(const jp2k_source& source) {
  while (const jp2k_box* box = jp2k_decode_box_next(source.decoder)) {
    [[maybe_unused]] volatile uint8_t byte = 0;
    for (int32_t i = 0; i < box->size; ++i) byte = box->data[i];
  }
}

void exercise(const byte_string& file, int settings, int amount) {
  jp2k_source source(file, settings & MODE);
  apply_settings(source, settings, amount);
  const jp2k_size_params size = source.size();
  pxcr_image header;
  jp2k_comp_params component;
  jp2k_decode_comp_size(&header, source.decoder, amount % 4);
  jp2k_decode_comp_params(&component, source.decoder, amount % 4);

  // Each tile looks at each component, whether that has samples there or not.
  const int64_t tiles = int64_t{size.nxtiles} * size.nytiles;
  if (tiles * size.csize > MOST_TILE_COMPONENTS) return;
  list_boxes(source);
  source.images(amount % (tiles + 1));
  if ((settings & LIMIT_RATE) || (settings & JP2K_MODE_TILE)) source.images();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const auto job = [&] { exercise({data, data + size}, data[size - 3], data[size - 4]); };
  if (watch_heap(job, -1, MEMORY_BUDGET).leaked_blocks != 0) std::abort();
  return 0;
}
