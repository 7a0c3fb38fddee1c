// Tier-1 decoding: the codeword segments of one code block become its coefficients (T.800 Annex D).
#pragma once

#include <cstdint>
#include <span>

#include "imaging/imaging.h"
#include "jp2k/engine/pass_rules.h"
#include "jp2k/engine/sample_matrix.h"
#include "jp2k/engine/t1_block.h"

// One codeword segment, in one piece. No byte beyond it is read: missing data reads as 1-bits.
struct jpc_t1_segment {
  std::span<const uint8_t> bytes;
  int pass_count = 0;
};

struct jpc_t1_block_data {
  // In order from the block's first pass, cut as jpc_t1_segment_max_passes says. Passes below bit-plane 0 are
  // ignored, so no more than JPC_MAX_SEGMENT_PASSES segments ever matter.
  std::span<const jpc_t1_segment> segments;
  int bit_planes = 0;  // ROI shift + Mb - zero bit-planes; nothing is decoded when it is 0 or less
  int orientation = JPC_BAND_LL;
  int style = 0;  // jpc_code_block_style bits
  // 0, or 1 for a bit below bit-plane 0, so that a magnitude whose last plane is 0 stands in the middle of
  // its interval too. bit_planes + fraction_bits must not exceed 31.
  int fraction_bits = 0;
};

// Working memory for any number of blocks, too large for the stack: make it with heap_object_new.
struct jpc_t1_decoder {
  jpc_t1_block block;
};

// Writes every sample of the view: integers without fraction bits, each in the middle of the interval that
// the decoded planes leave, and exact once bit-plane 0 is in. Damaged data gives wrong samples and no error.
// Returns -1, with nothing written, for more than 31 bit-planes or a view larger than a code block can be.
int jpc_t1_dec_code_block(jpc_t1_decoder* decoder, const jpc_sample_matrix& samples,
                          const jpc_t1_block_data& data);
