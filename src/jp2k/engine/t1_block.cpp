/*
 * Readies the state that the coding passes share: which samples exist, what a newly significant
 * sample tells its neighbours, and how far off those lie. jpc_t1_block_start sets both pitches
 * first, since the stripe links and the clearing are computed from them. The row rules are built
 * at compile time, then patched to the block's width and the causal style.
 */
#include "jp2k/engine/t1_block.h"

#include <algorithm>
#include <bit>

#include "jp2k/engine/t1_contexts.h"

namespace {

// What a sample tells the rows of a stripe, counting its own row from the top of that stripe.
constexpr jpc_t1_marks marks_from(int row) {
  constexpr uint8_t seen_as[3][3] = {{JPC_SOUTH_EAST, JPC_EAST, JPC_NORTH_EAST},
                                     {JPC_SOUTH, 0, JPC_NORTH},
                                     {JPC_SOUTH_WEST, JPC_WEST, JPC_NORTH_WEST}};
  return make_table<jpc_t1_column_marks, 3>([&](int column) {
    return std::bit_cast<jpc_t1_column_marks>(make_table<uint8_t, JPC_STRIPE_ROWS>(
        [&](int y) { return y >= row - 1 && y <= row + 1 ? seen_as[column][y - row + 1] : 0; }));
  });
}

constexpr auto ROW_RULES = make_table<jpc_t1_row_rules, JPC_STRIPE_ROWS>([](int row) {
  // Row 0 is row 4 to the stripe above and so marks row 3 there; row 3 is row -1 to the stripe
  // below and marks row 0. Rows 1 and 2 become -3 and -2, which reach nothing.
  const int row_in_other = row == 0 ? JPC_STRIPE_ROWS : row - JPC_STRIPE_ROWS;
  return jpc_t1_row_rules{marks_from(row), marks_from(row_in_other), 0, -1, 1};
});

// In the causal style a stripe does not learn of the one below it (T.800 D.7).
void link_stripes(jpc_t1_block* block, bool causal) {
  block->sees_next_stripe = causal ? 0 : ~uint64_t{0};
  block->row_rules = ROW_RULES;
  jpc_t1_row_rules& top = block->row_rules.front();
  jpc_t1_row_rules& bottom = block->row_rules.back();
  // From row 0 back to row 3 of the stripe above: 64 columns give a pitch of 264 and a step of
  // 261.
  const int32_t across = block->cell_pitch - (JPC_STRIPE_ROWS - 1);
  top.to_north = -across;
  top.to_other_stripe = -block->cell_pitch;
  if (causal) top.other_stripe = {};
  bottom.to_south = causal ? 0 : across;
  bottom.to_other_stripe = block->cell_pitch;
}

// The samples in the first columns and rows of a group.
uint64_t corner(int32_t cols, int32_t rows) {
  // For 3 columns and 2 rows, 0x3333333333333333 shifted by 52 leaves 0x333. `cols` must be at
  // least 1, or the shift would reach 64.
  const uint64_t whole_rows = JPC_TOP_ROW * ((1 << std::min(rows, JPC_STRIPE_ROWS)) - 1);
  return whole_rows >> JPC_STRIPE_ROWS * std::max(JPC_GROUP_COLS - cols, 0);
}

void clear_groups(jpc_t1_block* block, int32_t rows) {
  std::fill_n(block->groups.begin(), block->group_pitch * (block->stripes + 2), jpc_t1_group{});
  for (int32_t stripe = 0; stripe < block->stripes; ++stripe) {
    jpc_t1_group* group = &block->groups[(stripe + 1) * block->group_pitch + 1];
    for (int32_t x = 0; x < block->cols; x += JPC_GROUP_COLS, ++group) {
      group->present = corner(block->cols - x, rows - stripe * JPC_STRIPE_ROWS);
    }
  }
}

}  // namespace

void jpc_t1_block_start(jpc_t1_block* block, int32_t cols, int32_t rows, int orientation, bool causal) {
  block->cols = cols;
  block->stripes = jpc_t1_stripes(rows);
  block->group_pitch = (cols + JPC_GROUP_COLS - 1) / JPC_GROUP_COLS + 2;
  block->cell_pitch = (cols + 2) * JPC_STRIPE_ROWS;
  link_stripes(block, causal);
  std::copy_n(&jpc_t1_zc_tables[256 * orientation], 256, block->zero_contexts.begin());
  jpc_mq_reset_contexts(block->contexts);
  clear_groups(block, rows);
  // Clears just what this block's pitches span, border included.
  std::fill_n(block->neighbours.begin(), (block->stripes + 2) * block->cell_pitch, 0);
  std::fill_n(block->signs.begin(), (block->stripes + 2) * block->cell_pitch, 0);
}
