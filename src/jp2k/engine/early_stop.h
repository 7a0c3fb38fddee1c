// Spares tier-1 the bit-planes that the rate allocation would drop anyway.
//
// The blocks of a tile enter their bytes in a histogram by slope, the distortion removed for each byte. Once
// the steep bins alone overfill the tile's budget, later blocks stop where they become far flatter than
// those.
#pragma once

#include <array>
#include <cstdint>

constexpr int JPC_STEEPEST_BIN = 19;

struct jpc_early_stop {
  int64_t budget = -1;                                         // in bytes; -1 never stops a block
  std::array<int64_t, JPC_STEEPEST_BIN + 1> bytes_by_slope{};  // bin i: slopes of i significant bits
  double threshold = 0;
};

// Enters a pass's new bytes under its block's slope so far, and returns whether that is below the threshold.
bool jpc_early_stop_enter_pass(jpc_early_stop& stop, double distortion, int32_t length, int32_t new_bytes);

// Raises the threshold for the blocks to come.
void jpc_early_stop_end_block(jpc_early_stop& stop);
