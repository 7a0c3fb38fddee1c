// A lossless encoder knows every neighbour in advance, so a first pass finds the contexts and predictions of
// a whole line in vectors. That leaves the second pass with the adaptive part and the codes.

#include "jpeg/ls/line_encoder.h"

namespace {

// Copies of what a line needs, which the compiler can keep in registers.
struct line_coder {
  const jpegls_parameters parameters;
  jpegls_state& state;
  jpegls_writer writer;
};

// A limited-length Golomb code (A.5.3). One that does not escape has at most 57 bits.
PXCR_INLINE void put_golomb(line_coder& coder, uint32_t value, int32_t k, int32_t limit_prefix) {
  const uint32_t prefix = value >> k;
  if (prefix >= static_cast<uint32_t>(limit_prefix)) [[unlikely]] {
    jpegls_put_bits(coder.writer, 1, limit_prefix + 1);
    jpegls_put_bits(coder.writer, value - 1, coder.parameters.qbpp);
    return;
  }
  jpegls_put_bits(coder.writer, value - ((prefix - 1) << k), prefix + 1 + k);
}

// The error modulo 2^P, from -2^(P-1) up (A.4.5).
PXCR_INLINE int32_t reduce(const line_coder& coder, int32_t error) {
  const int32_t spare_bits = 32 - coder.parameters.qbpp;
  return error << spare_bits >> spare_bits;
}

PXCR_INLINE void jpegls_enc_regular(line_coder& coder, int32_t number, int32_t prediction, int32_t sample) {
  const int32_t sign = number >> 31;
  jpegls_context& context = coder.state.contexts[static_cast<uint32_t>(std::abs(number))];
  const int32_t corrected = jpegls_correct(context, sign, prediction, coder.parameters.maxval);
  const int32_t error = reduce(coder, jpegls_apply_sign(sample - corrected, sign));
  const int32_t mapped = (2 * error ^ error >> 31) ^ (jpegls_error_swap(context) & 1);
  const int32_t k = context.k;
  jpegls_update(context, error, 1, JPEGLS_DEFAULT_RESET);
  put_golomb(coder, mapped, k, coder.parameters.limit_prefix);
}

// A.7.1. An interrupted run leaves the index to be lowered once the interrupting sample has been coded.
PXCR_INLINE void jpegls_enc_run(jpegls_writer& writer, jpegls_run_index& run, int32_t length,
                                bool ends_line) {
  for (; length >= jpegls_run_unit(run); jpegls_run_raise(run)) {
    jpegls_put_bits(writer, 1, 1);
    length -= jpegls_run_unit(run);
  }
  if (!ends_line) {
    jpegls_put_bits(writer, length, 1 + jpegls_run_j(run));
  } else if (length > 0) {
    jpegls_put_bits(writer, 1, 1);
  }
}

PXCR_INLINE void jpegls_enc_interrupt(line_coder& coder, jpegls_run_index run, int32_t ra, int32_t rb,
                                      int32_t sample) {
  const int32_t type = ra == rb;
  jpegls_interruption_context& context = coder.state.interruption_contexts[type];
  const int32_t k = jpegls_interruption_k(context, type);
  const int32_t error = reduce(coder, jpegls_apply_sign(sample - rb, (rb - ra) >> 31));
  const int32_t favoured = (error != 0) & ((error > 0) == jpegls_favours_positive(context, k));
  const int32_t mapped = 2 * std::abs(error) - type - favoured;
  jpegls_update(context, type, error, mapped, JPEGLS_DEFAULT_RESET);
  put_golomb(coder, mapped, k, coder.parameters.limit_prefix - jpegls_run_j(run) - 1);
}

PXCR_INLINE void model_line(int16_t* __restrict numbers, uint16_t* __restrict predictions,
                            const uint16_t* __restrict line, const uint16_t* __restrict above, int32_t width,
                            jpegls_region_bounds bounds) {
  for (int32_t x = 0; x < width; ++x) {
    const uint16_t ra = line[x - 1];
    const uint16_t rb = above[x];
    const uint16_t rc = above[x - 1];
    numbers[x] = jpegls_upper_context(bounds, rb, rc, above[x + 1]) + jpegls_region(bounds, rc, ra);
    predictions[x] = jpegls_predict(ra, rb, rc);
  }
}

PXCR_INLINE void encode_line(jpegls_state& state, jpegls_writer& writer, jpegls_lines& lines) {
  const ptrdiff_t width = state.width;
  const uint16_t* line = lines.current;
  int16_t* numbers = lines.context_numbers;
  uint16_t* predictions = state.predictions.data();
  model_line(numbers, predictions, line, lines.above, width, state.region_bounds);

  line_coder coder{state.parameters, state, writer};
  for (ptrdiff_t x = 0; x < width; ++x) {
    if (numbers[x] != 0) [[likely]] {
      jpegls_enc_regular(coder, numbers[x], predictions[x], line[x]);
      continue;
    }
    const ptrdiff_t start = x;
    const uint16_t ra = line[x - 1];
    while (x < width && line[x] == ra) ++x;
    jpegls_enc_run(coder.writer, lines.run, x - start, x == width);
    if (x == width) break;
    jpegls_enc_interrupt(coder, lines.run, ra, lines.above[x], line[x]);
    jpegls_run_lower(lines.run);
  }
  writer = coder.writer;
}

}  // namespace

void jpegls_enc_line(jpegls_state& state, jpegls_writer& writer, int32_t component) {
  PXCR_VECTORISED(encode_line(state, writer, state.components[component]));
}
