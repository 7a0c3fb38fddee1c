#include "jp2k/engine/t1_block.h"

#include <algorithm>
#include <bit>

#include "jp2k/engine/t1_contexts.h"

namespace {

// In the causal style a stripe does not learn of the one below it (T.800 D.7).
constexpr jpc_t1_column_marks column_marks(int row, bool causal, uint8_t above, uint8_t beside,
                                           uint8_t below) {
  std::array<uint8_t, sizeof(jpc_t1_column_marks)> cells{};
  cells[row] = causal && row == 0 ? 0 : above;
  cells[row + 1] = beside;
  cells[row + 2] = below;
  return std::bit_cast<jpc_t1_column_marks>(cells);
}

template <bool Causal>
constexpr auto ROW_RULES = make_table<jpc_t1_row_rules, JPC_STRIPE_ROWS>([](int row) {
  return jpc_t1_row_rules{.west = column_marks(row, Causal, JPC_SOUTH_EAST, JPC_EAST, JPC_NORTH_EAST),
                          .own = column_marks(row, Causal, JPC_SOUTH, 0, JPC_NORTH),
                          .east = column_marks(row, Causal, JPC_SOUTH_WEST, JPC_WEST, JPC_NORTH_WEST),
                          .south_sign_mask = Causal && row == JPC_STRIPE_ROWS - 1 ? 0 : ~uint64_t{0}};
});

// The samples in the first columns and rows of a group.
uint64_t corner(int32_t cols, int32_t rows) {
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
  block->cell_pitch = (block->stripes + 1) * JPC_STRIPE_ROWS;
  block->sees_next_stripe = causal ? 0 : ~uint64_t{0};
  block->row_rules = causal ? ROW_RULES<true> : ROW_RULES<false>;
  std::copy_n(&jpc_t1_zc_tables[256 * orientation], 256, block->zero_contexts.begin());
  jpc_mq_reset_contexts(block->contexts);
  clear_groups(block, rows);
  std::fill_n(block->neighbours.begin(), (cols + 2) * block->cell_pitch, 0);
  std::fill_n(block->signs.begin(), (cols + 2) * block->cell_pitch, 0);
}
