// Eight bytes of a stream as one word, the first byte at the top.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "imaging/imaging.h"

PXCR_INLINE uint64_t jpeg_load_be64(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

PXCR_INLINE void jpeg_store_be64(uint8_t* bytes, uint64_t word) {
  if (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

PXCR_INLINE bool jpeg_has_ff_byte(uint64_t word) {
  return (~word - 0x0101010101010101) & word & 0x8080808080808080;
}
