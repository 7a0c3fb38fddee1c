// Tier-1 encoding: the coefficients of one code block become coded bytes, and a list of the passes at whose
// ends the bytes may be cut, each with the distortion that it removes (T.800 Annex D and J.14).
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/early_stop.h"
#include "jp2k/engine/pass_rules.h"
#include "jp2k/engine/sample_matrix.h"
#include "jp2k/engine/t1_block.h"

// The samples carry this many bits below bit-plane 0, which only the distortion estimates look at.
constexpr int JPC_T1_FRACTION_BITS = 6;
constexpr int JPC_T1_MAX_PASSES = jpc_t1_pass_count(31 - JPC_T1_FRACTION_BITS);

struct jpc_coding_pass {
  int32_t start = 0;        // the end of the pass before
  int32_t end = 0;          // the bytes that a decoder needs for all passes up to this one
  int32_t spill = 0;        // of those, the most that were still inside the MQ coder when the pass ended
  bool terminated = false;  // a codeword segment ends here
  int32_t layer = -1;       // this and the slope are the rate allocation's to set
  double slope = 0;
  double cumulative_distortion = 0;  // removed by all passes up to this one; 0 when it is not measured
};

struct jpc_coded_block {
  // Of the largest integer magnitude, at most 25. The caller checks it against the band's.
  int bit_planes = 0;
  // 3 * bit_planes - 2 of them, or fewer after an early stop. Both arrays are null without any.
  heap_array<jpc_coding_pass> passes;
  heap_array<uint8_t> bytes;
};

// What the blocks of one band have in common. The three factors have 10 fraction bits.
struct jpc_t1_band_params {
  int orientation = JPC_BAND_LL;
  int style = 0;  // jpc_code_block_style bits
  int32_t mct_weight = 1024;
  int32_t weight = 1024;
  int32_t absolute_step = 1024;
};

// Working memory for any number of tiles, too large for the stack: make it with heap_object_new.
struct jpc_t1_encoder {
  bool measure_distortion;
  bool shortest_cuts;  // unterminated MQ passes end where the decoder's 1-bits complete them
  jpc_early_stop early_stop;
  jpc_t1_block block;
  // A block's passes before they are settled, kept here so that a block need not set up a fresh array.
  std::array<jpc_coding_pass, JPC_T1_MAX_PASSES> passes;
  // A block takes little over four bytes a sample; the rest lets a pass run without checking for room.
  std::array<uint8_t, 16 * JPC_MAX_BLOCK_AREA> output;
};

// Starts a tile with the byte budgets of its first and last layers, -1 for none. Distortion is measured only
// when the first has one, and coding stops early only when both have. Without `shortest_cuts`, a pass that
// leaves bits in the MQ coder is charged all that the coder may still write for them.
inline void jpc_t1_enc_start_tile(jpc_t1_encoder* encoder, int64_t first_budget, int64_t last_budget,
                                  bool shortest_cuts = false) {
  encoder->measure_distortion = first_budget != -1;
  encoder->shortest_cuts = shortest_cuts;
  encoder->early_stop = {.budget = last_budget};
}

// Codes a block, leaving its samples as they are. The early stop depends on the blocks before it, so take a
// tile in the order component, resolution, band, precinct, block. Returns 0, or -1 when memory runs out or
// the block cannot be coded: it is too large, holds INT32_MIN, or would overrun the working buffer.
int jpc_t1_encode_code_block(jpc_t1_encoder* encoder, jpc_coded_block* coded,
                             const jpc_sample_matrix& samples, const jpc_t1_band_params& band);
