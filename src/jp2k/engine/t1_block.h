// The coding state of one code block, shared by the tier-1 encoder and decoder.
//
// A block is scanned in stripes of four rows, a stripe column by column, a column from the top (T.800 D.1).
// Sixteen columns of a stripe make a group, and a set of a group's samples is one 64-bit word in that order:
// bit 4 * column + row. So a pass finds its samples by counting trailing zeros, and never sees the others.
#pragma once

#include <array>
#include <cstdint>

#include "jp2k/engine/mq_states.h"

constexpr int JPC_STRIPE_ROWS = 4;
constexpr int JPC_GROUP_COLS = 16;

// T.800 A.6.1. The area counts a short last stripe as a whole one.
constexpr int JPC_MAX_BLOCK_SIDE = 1024;
constexpr int JPC_MAX_BLOCK_AREA = 4096;

// Samples are held as sign and magnitude.
constexpr uint32_t JPC_T1_SIGN_BIT = 0x80000000;

constexpr uint64_t JPC_TOP_ROW = 0x1111111111111111;
constexpr uint64_t JPC_BOTTOM_ROW = JPC_TOP_ROW << 3;

struct jpc_t1_group {
  uint64_t present;  // inside the block
  uint64_t significant;
  uint64_t visited;  // coded by the significance pass of this bit-plane
  uint64_t refined;
};

// The neighbour bytes of the four samples in a column of a stripe, and of three such columns side by side.
using jpc_t1_column_marks = uint32_t;
using jpc_t1_marks = std::array<jpc_t1_column_marks, 3>;

// The surroundings of a sample in one row of a stripe.
struct jpc_t1_row_rules {
  jpc_t1_marks own_stripe;    // the neighbour bits that it sets on becoming significant
  jpc_t1_marks other_stripe;  // and in the stripe that it borders on, if any
                              // Distances in cells. With nothing to see, `to_south` is 0: the sample's own
                              // sign is still 0 when it looks.
  int16_t to_other_stripe;
  int16_t to_north;
  int16_t to_south;
};

struct jpc_t1_block {
  int32_t cols;
  int32_t stripes;
  int32_t group_pitch;        // groups from one stripe to the next
  int32_t cell_pitch;         // cells from one stripe to the next
  uint64_t sees_next_stripe;  // all ones, or 0 in the vertically causal style
  std::array<jpc_t1_row_rules, JPC_STRIPE_ROWS> row_rules;
  std::array<uint8_t, 256> zero_contexts;  // by neighbour byte
  jpc_mq_contexts contexts;

  // Groups and cells have a border all round, so that every sample has eight neighbours. The tallest block
  // needs the most groups, the widest the most cells.
  std::array<jpc_t1_group, 3 * (JPC_MAX_BLOCK_SIDE / JPC_STRIPE_ROWS + 2)> groups;

  // One cell for each sample, in scan order.
  static constexpr int MAX_CELLS = (JPC_MAX_BLOCK_SIDE + 2) * 3 * JPC_STRIPE_ROWS;
  std::array<uint8_t, MAX_CELLS> neighbours;  // jpc_t1_neighbour bits
  std::array<int8_t, MAX_CELLS> signs;        // +1 or -1 once significant

  // In scan order, with a short last stripe filled up.
  std::array<uint32_t, JPC_MAX_BLOCK_AREA> samples;
};

constexpr int32_t jpc_t1_stripes(int32_t rows) { return (rows + JPC_STRIPE_ROWS - 1) / JPC_STRIPE_ROWS; }

// The index in `samples` of a row's first sample; the others follow at every fourth.
constexpr int32_t jpc_t1_row_start(int32_t y, int32_t cols) {
  return y / JPC_STRIPE_ROWS * JPC_STRIPE_ROWS * cols + y % JPC_STRIPE_ROWS;
}

constexpr bool jpc_t1_block_fits(int32_t cols, int32_t rows) {
  return cols <= JPC_MAX_BLOCK_SIDE && rows <= JPC_MAX_BLOCK_SIDE &&
         cols * jpc_t1_stripes(rows) * JPC_STRIPE_ROWS <= JPC_MAX_BLOCK_AREA;
}

// Readies everything but the samples for the first pass over a block that fits.
void jpc_t1_block_start(jpc_t1_block* block, int32_t cols, int32_t rows, int orientation, bool causal);
