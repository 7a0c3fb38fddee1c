#include "jp2k/engine/t1_encoder.h"

#include <algorithm>
#include <bit>
#include <span>

#include "jp2k/engine/mq_encoder.h"
#include "jp2k/engine/raw_encoder.h"
#include "jp2k/engine/t1_distortion.h"
#include "jp2k/engine/t1_passes.h"

namespace {

// A column of four has at most ten symbols, a symbol at most 15 bits, and a byte holds at least seven.
constexpr int MAX_PASS_BYTES = JPC_MAX_BLOCK_AREA / 4 * 10 * 15 / 7 + 32;

// The bits of one plane, and the distortion that coding them removes.
template <bool Measure>
struct plane_reader {
  int32_t plane;
  const jpc_t1_distortion_tables* tables = plane > 0 ? &jpc_t1_distortion : &jpc_t1_distortion_plane0;
  int32_t distortion_sum = 0;

  PXCR_INLINE uint32_t bit(uint32_t sample) const { return sample >> (plane + JPC_T1_FRACTION_BITS) & 1; }
  PXCR_INLINE uint32_t sign(uint32_t sample) {
    if constexpr (Measure) distortion_sum += tables->sig_reduction[sample >> plane & 0x7F];
    return sample / JPC_T1_SIGN_BIT;
  }
  PXCR_INLINE uint32_t refine(uint32_t sample) {
    if constexpr (Measure) distortion_sum += tables->ref_reduction[sample >> plane & 0x7F];
    return bit(sample);
  }
};

void write_uniform_bits(jpc_mq_encoder& mq, jpc_mq_contexts& contexts, uint32_t value, int count) {
  while (count-- > 0) jpc_mq_encode_symbol(mq, contexts[JPC_CONTEXT_UNIFORM], value >> count & 1);
}

template <bool Measure>
struct mq_writer {
  jpc_mq_encoder coder;
  plane_reader<Measure> plane;

  PXCR_INLINE bool significance(jpc_mq_prob_state& context, uint32_t sample) {
    jpc_mq_encode_symbol(coder, context, plane.bit(sample));
    return plane.bit(sample);
  }
  PXCR_INLINE uint32_t sign(jpc_mq_prob_state& context, uint32_t flip, uint32_t sample) {
    const uint32_t negative = plane.sign(sample);
    jpc_mq_encode_symbol(coder, context, negative ^ flip);
    return negative;
  }
  PXCR_INLINE void refine(jpc_mq_prob_state& context, uint32_t sample) {
    jpc_mq_encode_symbol(coder, context, plane.refine(sample));
  }
  PXCR_INLINE int run(jpc_mq_contexts& contexts, const uint32_t* column) {
    const uint32_t broken = plane.bit(column[0] | column[1] | column[2] | column[3]);
    jpc_mq_encode_skewed(coder, contexts[JPC_CONTEXT_RUN], broken);
    if (!broken) return JPC_STRIPE_ROWS;
    const int row =
        std::countr_zero(plane.bit(column[0]) | plane.bit(column[1]) << 1 | plane.bit(column[2]) << 2 | 8);
    write_uniform_bits(coder, contexts, row, 2);
    return row;
  }
};

template <bool Measure>
struct raw_writer {
  jpc_raw_encoder coder;
  plane_reader<Measure> plane;

  PXCR_INLINE uint32_t put(uint32_t bit) {
    jpc_raw_put_bit(coder, bit);
    return bit;
  }
  PXCR_INLINE bool significance(jpc_mq_prob_state /*context*/, uint32_t sample) {
    return put(plane.bit(sample));
  }
  PXCR_INLINE uint32_t sign(jpc_mq_prob_state /*context*/, uint32_t /*flip*/, uint32_t sample) {
    return put(plane.sign(sample));
  }
  PXCR_INLINE void refine(jpc_mq_prob_state /*context*/, uint32_t sample) { put(plane.refine(sample)); }
};

// One block on its way through the passes.
struct block_coding {
  jpc_t1_encoder& encoder;
  const jpc_t1_band_params& band;
  uint8_t* bytes;
  uint8_t* segment = bytes;  // the start of the open one
  jpc_mq_encoder mq = jpc_mq_encoder_start(bytes);
  jpc_raw_encoder raw = {bytes};
};

// Where an unterminated MQ pass left the coder: its code interval, [low, low + width) in units of the lowest
// bit of C, and the newest byte, whose lowest bit lines up with C's bit `newest_bit`. Only such a pass has
// one, and only such a pass has a spill, so the marks are neither cleared nor flagged.
struct mq_mark {
  const uint8_t* newest;
  const uint8_t* segment;
  uint8_t newest_value;  // as it was then: a carry may yet raise it
  int newest_bit;
  uint64_t low, width;
};

struct pass_outcome {
  const uint8_t* written;  // the end of the finished bytes
  int spill;               // how many more a decoder may need, where the segment goes on
  int32_t distortion_sum;
};

template <template <bool> typename Writer, typename Coder>
int32_t run_pass(jpc_t1_encoder& encoder, Coder& coder, jpc_pass_type type, int plane) {
  const auto run = [&](const auto& writer) {
    const auto done = jpc_t1_code_pass(encoder.block, type, writer);
    coder = done.coder;
    return done.plane.distortion_sum;
  };
  return encoder.measure_distortion ? run(Writer<true>{coder, {plane}}) : run(Writer<false>{coder, {plane}});
}

const uint8_t* start_segment(block_coding& coding, uint8_t* start) {
  coding.mq = jpc_mq_encoder_start(start);
  coding.raw = {start};
  return coding.segment = start;
}

// Leaves a mark where one is asked for and the pass stays open.
pass_outcome code_mq_pass(block_coding& coding, jpc_pass_type type, int plane, bool terminate,
                          mq_mark* mark) {
  jpc_mq_encoder& mq = coding.mq;
  jpc_mq_contexts& contexts = coding.encoder.block.contexts;
  const int style = coding.band.style;
  const int32_t distortion_sum = run_pass<mq_writer>(coding.encoder, mq, type, plane);
  if (type == JPC_PASS_CLEANUP && style & JPC_STYLE_SEGMENTATION) {
    write_uniform_bits(mq, contexts, JPC_SEGMENTATION_SYMBOL, 4);
  }
  if (style & JPC_STYLE_RESET_CONTEXTS) jpc_mq_reset_contexts(contexts);
  if (terminate) {
    return {start_segment(coding, jpc_mq_encoder_terminate(mq, style & JPC_STYLE_PREDICTABLE)), 0,
            distortion_sum};
  }
  // The newest byte and the code register are still to come, and longer for the stuffing after an 0xFF.
  const uint8_t* written = std::max(mq.newest, coding.segment);
  if (mark) *mark = {mq.newest, coding.segment, *mq.newest, 27 - mq.ct, mq.c, mq.a >> 48};
  return {written, (mq.ct < 5 ? 5 : 4) + (written[-1] == 0xFF), distortion_sum};
}

// The shortest cut, no shorter than `from` and no longer than `limit`, at which the segment's final bytes
// followed by 1-bits, which is what decoders read past the end of the data (T.800 C.3.4), fall in the pass's
// code interval, so that they decode all its symbols; `limit` when there is none. The bytes before the newest
// are final, so the comparison starts at the newest byte. A cut never ends in 0xFF, nor leaves the segment
// empty.
const uint8_t* shortest_cut(const mq_mark& mark, const uint8_t* from, const uint8_t* limit) {
  // With 48 more bits, the 1-bits of any cut within a pass's reach stay above the lowest bit.
  using wide = unsigned __int128;
  constexpr int BELOW = 48;
  const wide low = (wide{mark.newest_value} << mark.newest_bit | mark.low) << BELOW;
  const wide high = low + (wide{mark.width} << BELOW);
  const uint8_t* const shortest = std::max(from, mark.segment + 1) - 1;
  wide prefix = 0;
  int lowest_bit = mark.newest_bit + BELOW;
  for (const uint8_t* byte = mark.newest; byte < limit; ++byte) {
    if (byte > mark.newest) lowest_bit -= byte[-1] == 0xFF ? 7 : 8;
    if (lowest_bit < 0) break;
    prefix += wide{*byte} << lowest_bit;
    const wide completed = prefix + (wide{1} << lowest_bit);
    if (byte >= shortest && *byte != 0xFF && completed <= high && prefix >= low) return byte + 1;
  }
  return limit;
}

pass_outcome code_raw_pass(block_coding& coding, jpc_pass_type type, int plane, bool terminate,
                           mq_mark* /*mark*/) {
  const int32_t distortion_sum = run_pass<raw_writer>(coding.encoder, coding.raw, type, plane);
  return {terminate ? start_segment(coding, jpc_raw_terminate(coding.raw)) : jpc_raw_reach(coding.raw), 0,
          distortion_sum};
}

// As squared error in the image.
double weighted_distortion(const jpc_t1_band_params& band, int plane, int32_t distortion_sum) {
  const auto square = [](int32_t fixed) { return (fixed / 1024.0) * (fixed / 1024.0); };
  const double step = 1 << plane;
  return square(band.mct_weight) * square(band.weight) * square(band.absolute_step) * step * step *
         (distortion_sum / 1024.0);
}

// Returns the passes that were coded; none when the output has no room. The last one is terminated after an
// early stop too, or its final bits would never leave the coder. Marks are left only where there are any.
std::span<jpc_coding_pass> code_passes(block_coding& coding, std::span<jpc_coding_pass> passes,
                                       std::span<mq_mark> marks, int bit_planes) {
  jpc_early_stop& early_stop = coding.encoder.early_stop;
  const uint8_t* last_room = coding.encoder.output.end() - MAX_PASS_BYTES;
  const bool bypass = coding.band.style & JPC_STYLE_BYPASS;
  int count = jpc_t1_pass_count(bit_planes);
  bool may_stop = coding.encoder.measure_distortion;
  double distortion = 0;
  int32_t length = 0;
  for (int pass = 0; pass < count; ++pass) {
    const jpc_pass_type type = jpc_t1_pass_type(pass);
    const int plane = bit_planes - 1 - jpc_t1_planes_above(pass);
    const bool terminate =
        jpc_t1_pass_terminated(pass, count, coding.band.style & JPC_STYLE_TERMINATE_ALL, bypass);
    const auto code_pass =
        jpc_t1_segment_type(pass, 0, bypass) == JPC_CODER_MQ ? code_mq_pass : code_raw_pass;
    const pass_outcome outcome =
        code_pass(coding, type, plane, terminate, marks.empty() ? nullptr : &marks[pass]);
    if (outcome.written > last_room) return {};

    const int32_t new_bytes = static_cast<int32_t>(outcome.written - coding.bytes) - length;
    length += new_bytes;
    distortion += weighted_distortion(coding.band, plane, outcome.distortion_sum);
    passes[pass] = {
        .end = length, .spill = outcome.spill, .terminated = terminate, .cumulative_distortion = distortion};
    if (!may_stop) continue;
    const bool too_flat = jpc_early_stop_enter_pass(early_stop, distortion, length, new_bytes);
    if (too_flat && type == JPC_PASS_CLEANUP) {
      count = std::min(count, pass + 3);  // the two cheap passes of the next plane may still pay
      may_stop = false;
    }
  }
  return passes.first(count);
}

// Turns the estimated ends into cuts: in order, within their segment, and never between an 0xFF and the byte
// after it, which could complete a marker. With marks, an unterminated MQ pass is cut where its code interval
// is reached rather than where the coder's register would be flushed.
void settle_lengths(std::span<jpc_coding_pass> passes, const uint8_t* bytes, std::span<const mq_mark> marks) {
  const auto is_terminated = [](const jpc_coding_pass& later) { return later.terminated; };
  int32_t previous_end = 0;
  // The first terminated pass at or after this one: the last pass always is.
  auto closing = std::find_if(passes.begin(), passes.end(), is_terminated);
  for (auto pass = passes.begin(); pass != passes.end(); ++pass) {
    if (closing < pass) closing = std::find_if(pass, passes.end(), is_terminated);
    pass->start = previous_end;
    pass->end = std::min(std::max(pass->end, previous_end) + pass->spill, closing->end);
    if (!marks.empty() && pass->spill > 0) {
      const mq_mark& mark = marks[pass - passes.begin()];
      pass->end = static_cast<int32_t>(shortest_cut(mark, bytes + previous_end, bytes + pass->end) - bytes);
    }
    if (pass->end > 0 && bytes[pass->end - 1] == 0xFF) ++pass->end;
    previous_end = pass->end;
  }
}

// Returns the OR of the magnitudes.
PXCR_INLINE uint32_t load_samples(jpc_t1_block& block, const jpc_sample_matrix& matrix) {
  const ptrdiff_t cols = matrix.cols;
  uint32_t magnitudes = 0;
  for (int32_t y = 0; y < matrix.rows; y += JPC_STRIPE_ROWS) {
    // A short stripe repeats its last row, which no pass looks at.
    const int32_t* rows[JPC_STRIPE_ROWS];
    for (int i = 0; i < JPC_STRIPE_ROWS; ++i)
      rows[i] = jpc_matrix_row(matrix, std::min(y + i, matrix.rows - 1));
    uint32_t* __restrict stripe = &block.samples[y * cols];
    for (ptrdiff_t x = 0; x < cols; ++x) {
      for (int i = 0; i < JPC_STRIPE_ROWS; ++i) {
        const uint32_t magnitude = jpc_magnitude(rows[i][x]);
        stripe[x * JPC_STRIPE_ROWS + i] = magnitude | (rows[i][x] & JPC_T1_SIGN_BIT);
        magnitudes |= magnitude;
      }
    }
  }
  return magnitudes;
}

template <typename T>
heap_array<T> heap_copy(std::span<const T> elements) {
  heap_array<T> copy = heap_array_new<T>(elements.size());
  if (copy) std::ranges::copy(elements, copy.begin());
  return copy;
}

}  // namespace

int jpc_t1_encode_code_block(jpc_t1_encoder* encoder, jpc_coded_block* coded,
                             const jpc_sample_matrix& samples, const jpc_t1_band_params& band) {
  *coded = {};
  if (!jpc_t1_block_fits(samples.cols, samples.rows)) return -1;
  const uint32_t magnitudes = PXCR_VECTORISED(load_samples(encoder->block, samples));
  if (magnitudes & JPC_T1_SIGN_BIT) return -1;
  coded->bit_planes = std::bit_width(magnitudes >> JPC_T1_FRACTION_BITS);
  if (coded->bit_planes == 0) return 0;

  jpc_t1_block_start(&encoder->block, samples.cols, samples.rows, band.orientation,
                     band.style & JPC_STYLE_CAUSAL);
  encoder->output[0] = 0;  // the MQ coder starts on the byte before its segment
  block_coding coding = {*encoder, band, &encoder->output[1]};
  std::array<mq_mark, JPC_T1_MAX_PASSES> room_for_marks;  // left uninitialised: written before it is read
  const std::span<mq_mark> marks =
      encoder->shortest_cuts ? std::span<mq_mark>(room_for_marks) : std::span<mq_mark>();
  const std::span<jpc_coding_pass> passes = code_passes(coding, encoder->passes, marks, coded->bit_planes);
  if (passes.empty()) return -1;
  settle_lengths(passes, coding.bytes, marks);
  jpc_early_stop_end_block(encoder->early_stop);

  coded->passes = heap_copy<jpc_coding_pass>(passes);
  coded->bytes = heap_copy<uint8_t>({coding.bytes, coding.segment});
  return coded->passes && coded->bytes ? 0 : -1;
}
