// The three coding passes over a bit-plane (T.800 D.3), once for both directions and both coders.
//
// A pass chooses samples and contexts; its `Coder` turns each choice into a symbol, read or written:
//
//   bool significance(context, sample)    whether the sample becomes significant in this plane
//   uint32_t sign(context, flip, sample)  1 for negative; called for every sample that does
//   void refine(context, sample)
//   int run(contexts, column)             the first of four rows that becomes significant, or 4
//
// Sets of samples are bit masks (t1_block.h), so a sample that a pass leaves alone costs it nothing, and
// neither a sign nor a refinement takes a branch.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "imaging/imaging.h"
#include "jp2k/engine/t1_block.h"
#include "jp2k/engine/t1_contexts.h"

// Where a group's first sample is in each array of the block.
struct jpc_t1_place {
  jpc_t1_group* group;
  uint32_t* samples;
  ptrdiff_t cell;
};

// The samples that have a significant one above or below them.
PXCR_INLINE uint64_t jpc_t1_vertical_reach(const jpc_t1_block& block, const jpc_t1_group* group) {
  const uint64_t above = group[-block.group_pitch].significant;
  const uint64_t below = group[block.group_pitch].significant & block.sees_next_stripe;
  const uint64_t from_above = (group->significant & ~JPC_BOTTOM_ROW) << 1 | (above & JPC_BOTTOM_ROW) >> 3;
  const uint64_t from_below = (group->significant & ~JPC_TOP_ROW) >> 1 | (below & JPC_TOP_ROW) << 3;
  return from_above | from_below;
}

// The samples that have a significant neighbour.
PXCR_INLINE uint64_t jpc_t1_near_significant(const jpc_t1_block& block, const jpc_t1_group* group) {
  constexpr int COLUMN = JPC_STRIPE_ROWS;
  const uint64_t vertical = jpc_t1_vertical_reach(block, group);
  const uint64_t own = vertical | group->significant;
  const uint64_t west = jpc_t1_vertical_reach(block, group - 1) | group[-1].significant;
  const uint64_t east = jpc_t1_vertical_reach(block, group + 1) | group[1].significant;
  return vertical | own << COLUMN | west >> (64 - COLUMN) | own >> COLUMN | east << (64 - COLUMN);
}

// The neighbours of a sample that come after it in its group.
PXCR_INLINE uint64_t jpc_t1_neighbours_ahead(unsigned index) {
  static constexpr uint8_t by_row[JPC_STRIPE_ROWS] = {0b110010, 0b111010, 0b111010, 0b011000};
  return uint64_t{by_row[index % JPC_STRIPE_ROWS]} << index;
}

// The top sample of each column whose four samples are all in the set.
constexpr uint64_t jpc_t1_whole_columns(uint64_t set) {
  const uint64_t pairs = set & set >> 1;
  return pairs & pairs >> 2 & JPC_TOP_ROW;
}

// Sets bits in the neighbour bytes of three columns.
PXCR_INLINE void jpc_t1_mark(uint8_t* middle_column, const jpc_t1_marks& marks) {
  for (int i = 0; i < 3; ++i) {
    uint8_t* cells = middle_column + (i - 1) * JPC_STRIPE_ROWS;
    jpc_t1_column_marks word;
    std::memcpy(&word, cells, sizeof word);
    word |= marks[i];
    std::memcpy(cells, &word, sizeof word);
  }
}

// Codes the sign of a sample that has become significant, and tells its neighbours.
template <typename Coder>
PXCR_INLINE void jpc_t1_turn_significant(jpc_t1_block& block, Coder& coder, const jpc_t1_place& place,
                                         unsigned index) {
  const ptrdiff_t cell = place.cell + index;
  const unsigned row = index % JPC_STRIPE_ROWS;
  const jpc_t1_row_rules& rules = block.row_rules[row];

  int8_t* sign = block.signs.data() + cell;
  const jpc_t1_sign_coding coding = jpc_t1_sc_table[jpc_t1_sign_index(
      sign[-JPC_STRIPE_ROWS] + sign[JPC_STRIPE_ROWS], sign[rules.to_north] + sign[rules.to_south])];

  uint8_t* column = block.neighbours.data() + cell - row;
  jpc_t1_mark(column, rules.own_stripe);
  jpc_t1_mark(column + rules.to_other_stripe, rules.other_stripe);
  place.group->significant |= uint64_t{1} << index;

  *sign = coder.sign(block.contexts[coding.context], coding.flip, place.samples[index]) ? -1 : 1;
}

template <typename Coder>
PXCR_INLINE bool jpc_t1_code_significance(jpc_t1_block& block, Coder& coder, const jpc_t1_place& place,
                                          unsigned index) {
  const uint8_t context = block.zero_contexts[block.neighbours[place.cell + index]];
  return coder.significance(block.contexts[context], place.samples[index]);
}

// Samples that are not yet significant but have a neighbour that is, or that becomes so before their turn.
template <typename Coder>
PXCR_INLINE void jpc_t1_significance(jpc_t1_block& block, Coder& coder, const jpc_t1_place& place) {
  const uint64_t insignificant = place.group->present & ~place.group->significant;
  uint64_t pending = insignificant & jpc_t1_near_significant(block, place.group);
  uint64_t visited = pending;
  while (pending) {
    const unsigned index = std::countr_zero(pending);
    pending &= pending - 1;
    if (!jpc_t1_code_significance(block, coder, place, index)) continue;
    pending |= insignificant & jpc_t1_neighbours_ahead(index);
    visited |= pending;
    jpc_t1_turn_significant(block, coder, place, index);
  }
  place.group->visited = visited;
}

// Samples that were significant before this bit-plane.
template <typename Coder>
PXCR_INLINE void jpc_t1_refinement(jpc_t1_block& block, Coder& coder, const jpc_t1_place& place) {
  uint64_t pending = place.group->significant & ~place.group->visited;
  if (!pending) return;
  const uint64_t refined = place.group->refined;
  const uint64_t near_or_refined = jpc_t1_near_significant(block, place.group) | refined;
  place.group->refined = pending;
  for (; pending; pending &= pending - 1) {
    const unsigned index = std::countr_zero(pending);
    const unsigned context = JPC_CONTEXT_REFINE + (near_or_refined >> index & 1) + (refined >> index & 1);
    coder.refine(block.contexts[context], place.samples[index]);
  }
}

// All other samples. A whole column of them with nothing significant near is coded as a run.
template <typename Coder>
PXCR_INLINE void jpc_t1_cleanup(jpc_t1_block& block, Coder& coder, const jpc_t1_place& place) {
  uint64_t pending = place.group->present & ~(place.group->significant | place.group->visited);
  if (!pending) return;
  uint64_t runs = jpc_t1_whole_columns(pending & ~jpc_t1_near_significant(block, place.group));
  while (pending) {
    unsigned index = std::countr_zero(pending);
    if (runs >> index & 1) {
      const int row = coder.run(block.contexts, place.samples + index);
      if (row == JPC_STRIPE_ROWS) {
        pending ^= uint64_t{0xF} << index;
        continue;
      }
      index += row;
      pending &= ~uint64_t{1} << index;
    } else {
      pending &= pending - 1;
      if (!jpc_t1_code_significance(block, coder, place, index)) continue;
    }
    runs &= ~(uint64_t{0x1E} << index);  // of these four bits, one is the top of the next column
    jpc_t1_turn_significant(block, coder, place, index);
  }
}

// The coder is passed and returned by value, so that it stays in registers for the length of the pass.
template <jpc_pass_type Type, typename Coder>
PXCR_INLINE Coder jpc_t1_scan(jpc_t1_block& block, Coder coder) {
  for (int32_t stripe = 0; stripe < block.stripes; ++stripe) {
    jpc_t1_group* group = &block.groups[(stripe + 1) * block.group_pitch + 1];
    for (int32_t x = 0; x < block.cols; x += JPC_GROUP_COLS, ++group) {
      const jpc_t1_place place = {group, &block.samples[(stripe * block.cols + x) * JPC_STRIPE_ROWS],
                                  (stripe + 1) * block.cell_pitch + (x + 1) * JPC_STRIPE_ROWS};
      if constexpr (Type == JPC_PASS_SIGNIFICANCE) jpc_t1_significance(block, coder, place);
      if constexpr (Type == JPC_PASS_REFINEMENT) jpc_t1_refinement(block, coder, place);
      if constexpr (Type == JPC_PASS_CLEANUP) jpc_t1_cleanup(block, coder, place);
    }
  }
  return coder;
}

// The five passes of T.800 D.3 and D.6, each built apart for its coder.
// A coder without runs, as the raw ones are, must not be given a cleanup pass.
template <typename Coder>
Coder jpc_t1_code_pass(jpc_t1_block& block, jpc_pass_type type, const Coder& coder) {
  if constexpr (requires { &Coder::run; }) {
    if (type == JPC_PASS_CLEANUP) return PXCR_SCALAR_KERNEL(jpc_t1_scan<JPC_PASS_CLEANUP>(block, coder));
  }
  if (type == JPC_PASS_REFINEMENT) return PXCR_SCALAR_KERNEL(jpc_t1_scan<JPC_PASS_REFINEMENT>(block, coder));
  return PXCR_SCALAR_KERNEL(jpc_t1_scan<JPC_PASS_SIGNIFICANCE>(block, coder));
}
