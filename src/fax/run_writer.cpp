/*
 * Recovers pixels from marked colour changes with a running XOR, carrying colour across words.
 */
#include "fax/run_writer.h"

#include <utility>

void fax_store_runs(uint8_t* dst, uint64_t* words, int32_t count) {
  uint64_t colour = 0;  // of the pixel before the word, in every bit
  for (const uint64_t* last = words + count / 64; words < last; dst += 8) {
    const uint64_t changes = std::exchange(*words++, 0);
    fax_store_word(dst, changes ^ colour);
    // The lowest bit is set after an odd number of changes.
    colour ^= -(changes & 1);
  }
  uint64_t rest = fax_first_bits(std::exchange(*words, 0) ^ colour, count % 64);
  for (int32_t x = 0; x < count % 64; x += 8, rest <<= 8) *dst++ = rest >> 56;
}
