/*
 * Consumes the fill bits that end a run of header bits.
 */
#include "jp2k/stuffed_bits.h"

int jpc_stuffed_bits_check_fill(jpc_stuffed_bits& bits, uint32_t mask, uint32_t pattern) {
  constexpr int32_t PATTERN_BITS = 7;
  int32_t count = bits.bits_left;
  uint32_t fill = jpc_stuffed_bits_read(bits, count);
  if ((bits.byte_pair & 0xFF) == 0xFF) {
    fill = fill << PATTERN_BITS | jpc_stuffed_bits_read(bits, PATTERN_BITS);
    count += PATTERN_BITS;
  }
  // With 3 bits left, unused is 4 and the pattern's top three bits are compared.
  if (count > PATTERN_BITS) return ((fill >> (count - PATTERN_BITS) ^ pattern) & mask) != 0;
  const int32_t unused = PATTERN_BITS - count;
  return ((fill ^ pattern >> unused) & mask >> unused) != 0;
}
