// The limits and tables that decoder and encoder share.
#pragma once

#include <array>
#include <cstdint>

constexpr int JPEG_MAX_COMPONENTS = 4;
constexpr int JPEG_MAX_TABLES = 4;  // of each kind
constexpr int JPEG_MAX_CODE_LENGTH = 16;

constexpr int JPEG_BLOCK_SIDE = 8;
constexpr int JPEG_BLOCK_SIZE = 64;

// The level shift of 8-bit samples, 128, as the transforms carry it in the DC coefficient.
constexpr int JPEG_DC_LEVEL_SHIFT = 1024;

constexpr int32_t jpeg_ceil_div(int32_t value, int32_t divisor) { return (value + divisor - 1) / divisor; }
constexpr int32_t jpeg_round_up(int32_t value, int32_t step) { return jpeg_ceil_div(value, step) * step; }

// What the decoder weighs R, G and B by to make grey: the luminance weights of ITU-R BT.601.
constexpr double JPEG_LUMA_WEIGHTS[3] = {0.299, 0.587, 0.114};

// From zig-zag order (T.81 figure A.6) to row-major order. Sixteen more entries hold 63, so that a damaged
// run of zeros that overshoots the block lands on its last coefficient.
inline constexpr std::array<uint8_t, JPEG_BLOCK_SIZE + 16> JPEG_ZIGZAG = [] {
  std::array<uint8_t, JPEG_BLOCK_SIZE + 16> order{};
  order.fill(JPEG_BLOCK_SIZE - 1);
  int next = 0;
  for (int diagonal = 0; diagonal < 2 * JPEG_BLOCK_SIDE - 1; ++diagonal) {
    for (int step = 0; step <= diagonal; ++step) {
      const int row = diagonal % 2 ? step : diagonal - step;
      const int column = diagonal - row;
      if (row < JPEG_BLOCK_SIDE && column < JPEG_BLOCK_SIDE) order[next++] = row * JPEG_BLOCK_SIDE + column;
    }
  }
  return order;
}();
