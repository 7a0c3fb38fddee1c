// The Huffman symbols that values and blocks turn into (T.81 F.1.2), for coding them and for counting them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "imaging/imaging.h"
#include "jpeg/tables.h"

constexpr int JPEG_ENC_END_OF_BLOCK = 0x00;
constexpr int JPEG_ENC_SIXTEEN_ZEROS = 0xF0;

// The category SSSS: the number of significant bits in the magnitude. Of std::abs, GCC makes a 16-bit
// negation and a conditional move, which cost the whole encoder some 4%; the sign mask is three plain steps.
// The width of 2m + 1 needs no test for 0 where there is no LZCNT.
PXCR_INLINE int jpeg_enc_size_of(int32_t value) {
  const int32_t sign = value >> 31;
  const auto magnitude = static_cast<uint32_t>((value ^ sign) - sign);
  return std::bit_width(2 * magnitude + 1) - 1;
}

// For each column of a block and each set of its rows, the same coefficients as a set of zigzag positions.
[[gnu::visibility("hidden")]] extern const std::array<std::array<uint64_t, 256>, 8> jpeg_enc_zigzag_sets;

// Bit k is set when the coefficient at zigzag position k is not 0.
PXCR_INLINE uint64_t jpeg_enc_nonzero_positions(const pxcr_coef_block& block) {
  pxcr_lanes<int16_t, 8> rows{};
  for (int v = 0; v < 8; ++v) {
    pxcr_lanes<int16_t, 8> row;
    std::memcpy(&row, &block[8 * v], sizeof(row));
    rows |= (row != 0) & static_cast<int16_t>(1 << v);
  }
  uint64_t positions = 0;
  for (int u = 0; u < 8; ++u) positions |= jpeg_enc_zigzag_sets[u][rows[u]];
  return positions;
}

// Calls visit(symbol, value, size) for each AC symbol of a block, in order. Zeros are never looked at.
PXCR_INLINE void jpeg_enc_for_each_ac_symbol(const pxcr_coef_block& block, auto visit) {
  int previous = 0;
  for (uint64_t left = jpeg_enc_nonzero_positions(block) & ~uint64_t{1}; left != 0; left &= left - 1) {
    const int position = std::countr_zero(left);
    unsigned run = position - previous - 1;
    for (; run >= 16; run -= 16) {
      [[unlikely]] visit(JPEG_ENC_SIXTEEN_ZEROS, 0, 0);
    }
    const int32_t value = block[JPEG_ZIGZAG[position]];
    const int size = jpeg_enc_size_of(value);
    visit(16 * run + size, value, size);
    previous = position;
  }
  if (previous != 63) visit(JPEG_ENC_END_OF_BLOCK, 0, 0);
}
