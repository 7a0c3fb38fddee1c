// The passes of an image: seven when it is interlaced (ISO/IEC 15948 8.2), else one with every pixel.
#pragma once

#include <cstdint>
#include <span>

#include "png/format.h"

// Positions along an axis: start, start + step, and so on.
struct png_lattice {
  int32_t start = 0;
  int32_t step = 1;

  constexpr int32_t count_below(int32_t size) const {
    return size > start ? (size - start - 1) / step + 1 : 0;
  }
  constexpr int32_t at(int32_t index) const { return start + index * step; }
};

struct png_pass {
  png_lattice columns{};
  png_lattice rows{};
};

inline constexpr png_pass png_adam7_table[] = {
    {{0, 8}, {0, 8}}, {{4, 8}, {0, 8}}, {{0, 4}, {4, 8}}, {{2, 4}, {0, 4}},
    {{0, 2}, {2, 4}}, {{1, 2}, {0, 2}}, {{0, 1}, {1, 2}},
};

// Calls code(pass, width, height) for each pass that has pixels, until one fails. An empty pass has no place
// in the data, not even filter types.
bool png_for_each_pass(const png_header& header, auto code) {
  static constexpr png_pass whole_image[1];
  for (const png_pass& pass : header.interlaced ? std::span<const png_pass>(png_adam7_table) : whole_image) {
    const int32_t width = pass.columns.count_below(header.width);
    const int32_t height = pass.rows.count_below(header.height);
    if (width > 0 && height > 0 && !code(pass, width, height)) return false;
  }
  return true;
}
