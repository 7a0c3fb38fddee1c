// Rows and coded bits are handled 64 at a time, the first of them in the most significant bit of a word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#define FAX_INLINE [[gnu::always_inline]] inline

enum fax_bit_order { FAX_MSB_FIRST, FAX_LSB_FIRST };

constexpr uint64_t fax_big_endian(uint64_t word) {
  return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

inline uint64_t fax_load_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return fax_big_endian(word);
}

// Fewer than eight bytes, followed by zeros.
inline uint64_t fax_load_tail(const uint8_t* bytes, int64_t count) {
  uint64_t word = 0;
  for (int i = 0; i < count; ++i) word |= uint64_t{bytes[i]} << (56 - 8 * i);
  return word;
}

inline void fax_store_word(uint8_t* bytes, uint64_t word) {
  word = fax_big_endian(word);
  std::memcpy(bytes, &word, sizeof word);
}

// The first `count` bits of a word, from 0 to 63, followed by zeros.
constexpr uint64_t fax_first_bits(uint64_t word, int count) { return word & ~(~uint64_t{0} >> count); }

// Reverses the bits within each byte.
constexpr uint64_t fax_bit_reverse(uint64_t word) {
  word = (word >> 1 & 0x5555555555555555) | (word & 0x5555555555555555) << 1;
  word = (word >> 2 & 0x3333333333333333) | (word & 0x3333333333333333) << 2;
  return (word >> 4 & 0x0F0F0F0F0F0F0F0F) | (word & 0x0F0F0F0F0F0F0F0F) << 4;
}

// Between the order of the coded bytes and that of a word, either way.
template <fax_bit_order Order>
constexpr uint64_t fax_reorder(uint64_t word) {
  return Order == FAX_LSB_FIRST ? fax_bit_reverse(word) : word;
}
