/*
 * Rebuilds a code block's coefficients from its codeword segments. The entry point resets the
 * block state, runs the segments through the passes in order, then copies the samples out as
 * signed integers. The same pass code serves both kinds of segment: it asks a reader for symbols,
 * and the reader, MQ or raw, also writes the sample through its plane_writer. Contexts and
 * significance carry over from one segment to the next, while a coder's position lasts for one
 * segment.
 */
#include "jp2k/engine/t1_decoder.h"

#include <algorithm>

#include "jp2k/engine/mq_decoder.h"
#include "jp2k/engine/t1_passes.h"
#include "jp2k/stuffed_bits.h"
#include "jp2k/util.h"

namespace {

// Bit 31 holds the sign, so the highest plane can be at most bit 30.
constexpr int MAX_BIT_PLANES = 31;

// A magnitude stands in the middle of what its known bits allow: it has a 1 just below them, which the next
// refinement replaces. Below bit-plane 0 that 1 needs a fraction bit; without one, nothing stands there.
struct plane_writer {
  uint32_t bit;  // of this plane

  PXCR_INLINE uint32_t sign(uint32_t& sample, uint32_t negative) const {
    // In the plane of 8 a new sample becomes 8 | 4 = 12, the middle of 8 to 15.
    sample = negative * JPC_T1_SIGN_BIT | bit | bit >> 1;
    return negative;
  }
  PXCR_INLINE void refine(uint32_t& sample, uint32_t symbol) const {
    // The bit of this plane is already 1, as the earlier plane's middle mark. A 0 symbol clears it
    // and a 1 keeps it, and the mark moves one down: in the plane of 4, 12 becomes 10 or 14.
    sample ^= ((symbol - 1) & bit) | bit >> 1;
  }
};

uint32_t read_uniform_bits(jpc_mq_decoder& mq, jpc_mq_contexts& contexts, int count) {
  uint32_t value = 0;
  while (count-- > 0) value = value << 1 | jpc_mq_decode_symbol(mq, contexts[JPC_CONTEXT_UNIFORM]);
  return value;
}

struct mq_reader {
  jpc_mq_decoder mq;
  plane_writer plane;

  PXCR_INLINE bool significance(jpc_mq_prob_state& context, uint32_t /*sample*/) {
    return jpc_mq_decode_symbol(mq, context);
  }
  PXCR_INLINE uint32_t sign(jpc_mq_prob_state& context, uint32_t flip, uint32_t& sample) {
    return plane.sign(sample, jpc_mq_decode_symbol(mq, context) ^ flip);
  }
  PXCR_INLINE void refine(jpc_mq_prob_state& context, uint32_t& sample) {
    plane.refine(sample, jpc_mq_decode_symbol(mq, context));
  }
  PXCR_INLINE int run(jpc_mq_contexts& contexts, const uint32_t* /*column*/) {
    // A whole column without a new significant sample gives 4; otherwise two more symbols, high
    // bit first, name the row of the first one.
    if (!jpc_mq_decode_skewed(mq, contexts[JPC_CONTEXT_RUN])) return JPC_STRIPE_ROWS;
    return read_uniform_bits(mq, contexts, 2);
  }
};

struct raw_reader {
  jpc_stuffed_bits bits;
  plane_writer plane;

  PXCR_INLINE bool significance(jpc_mq_prob_state /*context*/, uint32_t /*sample*/) {
    return jpc_stuffed_bits_getbit(bits);
  }
  PXCR_INLINE uint32_t sign(jpc_mq_prob_state /*context*/, uint32_t /*flip*/, uint32_t& sample) {
    // The raw sign is stored as it is, so there is no flip to undo.
    return plane.sign(sample, jpc_stuffed_bits_getbit(bits));
  }
  PXCR_INLINE void refine(jpc_mq_prob_state /*context*/, uint32_t& sample) {
    plane.refine(sample, jpc_stuffed_bits_getbit(bits));
  }
};

// Passes are numbered from the block's first.
template <typename Reader>
void decode_pass(jpc_t1_block& block, const jpc_t1_block_data& data, Reader& reader, int pass) {
  reader.plane.bit = uint32_t{1} << (data.bit_planes + data.fraction_bits - 1 - jpc_t1_planes_above(pass));
  // The pass hands back the reader with its coder moved on; the next pass in the segment must
  // continue from that one.
  reader = jpc_t1_code_pass(block, jpc_t1_pass_type(pass), reader);
}

void decode_mq_segment(jpc_t1_block& block, const jpc_t1_block_data& data, std::span<const uint8_t> bytes,
                       int first, int end) {
  mq_reader reader = {jpc_mq_decoder_start(bytes), {}};
  for (int pass = first; pass < end; ++pass) {
    decode_pass(block, data, reader, pass);
    // The four symbols are part of the codeword, so they must be read before the next pass, and
    // before the contexts are reset. A mismatch is reported and decoding goes on.
    if (data.style & JPC_STYLE_SEGMENTATION && jpc_t1_pass_type(pass) == JPC_PASS_CLEANUP &&
        read_uniform_bits(reader.mq, block.contexts, 4) != JPC_SEGMENTATION_SYMBOL) {
      jp2k_report("warning: bad segmentation symbol\n");
    }
    if (data.style & JPC_STYLE_RESET_CONTEXTS) jpc_mq_reset_contexts(block.contexts);
  }
}

void decode_raw_segment(jpc_t1_block& block, const jpc_t1_block_data& data, std::span<const uint8_t> bytes,
                        int first, int end) {
  jpc_byte_reader source = {bytes};
  raw_reader reader = {jpc_stuffed_bits_open(source), {}};
  for (int pass = first; pass < end; ++pass) decode_pass(block, data, reader, pass);
  if (data.style & JPC_STYLE_PREDICTABLE && jpc_stuffed_bits_check_fill(reader.bits, 0x7F, JPC_RAW_PADDING)) {
    jp2k_report("warning: bad termination pattern detected\n");
  }
}

void decode_segments(jpc_t1_block& block, const jpc_t1_block_data& data) {
  const int pass_count = jpc_t1_pass_count(data.bit_planes);
  int first = 0;
  for (const jpc_t1_segment& segment : data.segments) {
    if (first == pass_count) return;
    // With 10 passes in the block and 7 done, a segment that claims 5 is cut to 3.
    const int end = first + std::min(segment.pass_count, pass_count - first);
    if (jpc_t1_segment_type(first, 0, data.style & JPC_STYLE_BYPASS) == JPC_CODER_MQ) {
      decode_mq_segment(block, data, segment.bytes, first, end);
    } else {
      decode_raw_segment(block, data, segment.bytes, first, end);
    }
    first = end;
  }
}

PXCR_INLINE void store_samples(const jpc_sample_matrix& matrix, const jpc_t1_block& block) {
  const ptrdiff_t cols = matrix.cols;
  for (int32_t y = 0; y < matrix.rows; ++y) {
    // Row 5 of a 64-column block starts at 4 * 64 + 1 = 257, and its samples lie four apart.
    const uint32_t* __restrict samples = &block.samples[jpc_t1_row_start(y, matrix.cols)];
    int32_t* __restrict row = jpc_matrix_row(matrix, y);
    for (ptrdiff_t x = 0; x < cols; ++x) {
      const uint32_t sample = samples[x * JPC_STRIPE_ROWS];
      row[x] = jpc_with_sign(sample & ~JPC_T1_SIGN_BIT, sample);
    }
  }
}

}  // namespace

int jpc_t1_dec_code_block(jpc_t1_decoder* decoder, const jpc_sample_matrix& samples,
                          const jpc_t1_block_data& data) {
  // Checked before anything is written: the limit keeps the shift in decode_pass below the sign
  // bit, and the size keeps the block within its arrays.
  if (data.bit_planes + data.fraction_bits > MAX_BIT_PLANES || !jpc_t1_block_fits(samples.cols, samples.rows))
    return -1;
  jpc_t1_block& block = decoder->block;
  jpc_t1_block_start(&block, samples.cols, samples.rows, data.orientation, data.style & JPC_STYLE_CAUSAL);
  // Samples that never become significant are not written by the readers, so they must start as 0.
  std::fill_n(block.samples.begin(), block.stripes * JPC_STRIPE_ROWS * block.cols, 0);
  decode_segments(block, data);
  PXCR_VECTORISED(store_samples(samples, block));
  return 0;
}
