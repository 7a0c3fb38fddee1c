/*
 * Inverts the zigzag order at compile time, so that one lookup per column finds a block's nonzero
 * positions: row 1 of column 0 is bit 2.
 */
#include "jpeg/encode/symbols.h"

constinit const std::array<std::array<uint64_t, 256>, 8> jpeg_enc_zigzag_sets = [] {
  std::array<std::array<uint64_t, 256>, 8> sets{};
  for (int position = 0; position < 64; ++position) {
    const int row = JPEG_ZIGZAG[position] / 8;
    const int column = JPEG_ZIGZAG[position] % 8;
    for (int rows = 0; rows < 256; ++rows) {
      if (rows >> row & 1) sets[column][rows] |= uint64_t{1} << position;
    }
  }
  return sets;
}();
