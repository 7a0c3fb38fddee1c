// Most words of a page hold no change and cost one comparison. In the others the number of changes cannot be
// predicted, so nothing branches on it: each byte stores eight positions from a table, and keeps its own.

#include "fax/change_scan.h"

#include <array>

#include "fax/change_list.h"
#include "fax/fax.h"

namespace {

using four_positions [[gnu::vector_size(16)]] = int32_t;

// The 1 bits of each byte, counted from the most significant.
struct change_table {
  alignas(32) int32_t positions[256][8];
  uint8_t counts[256];
};

constexpr change_table fax_change_table = [] {
  change_table table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      if (byte & 0x80 >> bit) table.positions[byte][table.counts[byte]++] = bit;
    }
  }
  return table;
}();

FAX_INLINE void store_moved(int32_t* dst, const int32_t* src, four_positions distance) {
  four_positions positions;
  std::memcpy(&positions, src, sizeof positions);
  positions += distance;
  std::memcpy(dst, &positions, sizeof positions);
}

// Lists the changes in the 64 pixels from `x` on, which follow those of the word `before`.
FAX_INLINE int32_t* list_changes(int32_t* end, uint64_t pixels, uint64_t before, int32_t x) {
  const uint64_t changes = pixels ^ (pixels >> 1 | before << 63);
  if (changes == 0) return end;
  four_positions first_pixel = four_positions{} + x;
  for (int shift = 56; shift >= 0; shift -= 8, first_pixel += 8) {
    const uint8_t byte = changes >> shift;
    store_moved(end, fax_change_table.positions[byte], first_pixel);
    store_moved(end + 4, fax_change_table.positions[byte] + 4, first_pixel);
    end += fax_change_table.counts[byte];
  }
  return end;
}

}  // namespace

void fax_find_changes(int32_t* list, const uint8_t* row, int32_t width) {
  const int32_t bytes = fax_bytes_per_row(width);
  int32_t* end = list + 1;
  uint64_t before = 0;
  int32_t byte = 0;
  for (; byte + 8 <= bytes; byte += 8) {
    const uint64_t pixels = fax_load_word(row + byte);
    end = list_changes(end, pixels, before, 8 * byte);
    before = pixels;
  }
  if (byte < bytes) end = list_changes(end, fax_load_tail(row + byte, bytes - byte), before, 8 * byte);
  while (end[-1] >= width) --end;
  fax_end_list(end, width);
}
