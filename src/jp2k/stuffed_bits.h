// The bit reader of packet headers (T.800 B.10.1): most significant bit first, and the byte after an 0xFF
// holds seven bits only.
//
// Past the end of its bytes it delivers 1-bits for ever and sets `overrun` in the byte reader, so a loop that
// counts 1-bits needs a bound of its own.
#pragma once

#include <cstdint>

#include "jp2k/byte_reader.h"

struct jpc_stuffed_bits {
  jpc_byte_reader* bytes = nullptr;  // stands after the current byte
  uint16_t byte_pair = 0;            // the previous byte above the data bits of the current one
  int32_t bits_left = 0;             // in the current byte
};

inline jpc_stuffed_bits jpc_stuffed_bits_open(jpc_byte_reader& bytes) { return {&bytes}; }

// Moves to the next byte.
inline void jpc_stuffed_bits_fill(jpc_stuffed_bits& bits) {
  constexpr uint8_t SEVEN_BITS = 0x7F;
  const uint8_t previous = bits.byte_pair;
  const uint8_t next = jpc_get_u8(*bits.bytes);
  if (bits.bytes->overrun) {
    bits.byte_pair = SEVEN_BITS;
    bits.bits_left = 7;
    return;
  }
  const bool stuffed = previous == 0xFF;
  bits.byte_pair = previous << 8 | (stuffed ? next & SEVEN_BITS : next);
  bits.bits_left = stuffed ? 7 : 8;
}

inline int32_t jpc_stuffed_bits_getbit(jpc_stuffed_bits& bits) {
  if (bits.bits_left == 0) jpc_stuffed_bits_fill(bits);
  return bits.byte_pair >> --bits.bits_left & 1;
}

// The first bit is the most significant. Of more than 32 bits, the last 32 are kept.
inline uint32_t jpc_stuffed_bits_read(jpc_stuffed_bits& bits, int32_t count) {
  uint32_t value = 0;
  while (count-- > 0) value = value << 1 | jpc_stuffed_bits_getbit(bits);
  return value;
}

// Consumes the bits up to the next byte boundary, and the byte after an 0xFF. The first of them, seven at
// most, are compared with the top of the seven-bit pattern where the mask is set: 0 when they match, else 1.
int jpc_stuffed_bits_check_fill(jpc_stuffed_bits& bits, uint32_t mask, uint32_t pattern);

// Leaves the byte reader at the first byte after the bits.
inline void jpc_stuffed_bits_close(jpc_stuffed_bits& bits) { jpc_stuffed_bits_check_fill(bits, 0, 0); }

inline bool jpc_stuffed_bits_inside_byte(const jpc_stuffed_bits& bits) {
  return (bits.bits_left > 0 && bits.bits_left < 8) || bits.byte_pair >> 8 == 0xFF;
}
