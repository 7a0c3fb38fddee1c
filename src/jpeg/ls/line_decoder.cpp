// Each sample's context depends on the sample before it, so the time goes into one long chain of dependent
// steps. It is kept short: the two gradients of the line above are quantised for the whole line beforehand,
// in vectors; the context has its Golomb parameter ready; and the only branch is the one into run mode.
//
// Every code is also checked to be one that T.87's encoder writes. The checks stay off that chain: in regular
// mode with a RANGE of 2^n, each code is OR-ed into one value that is tested once a line; the other checks
// sit where codes are rare (escapes, runs and the samples that interrupt them) or where RANGE is not 2^n.

#include "jpeg/ls/line_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace {

// Copies of what a line needs, which the compiler can keep in registers. `Modular` stands for lossless coding
// with a MAXVAL of 2^n - 1, where a sample is simply the low bits of prediction plus error. `fault_end` notes
// where the first code that T.87's encoder could not have written ends.
template <bool Modular>
struct line_coder {
  const jpegls_parameters parameters;
  jpegls_state& state;
  const int8_t* const regions;  // by gradient, negative ones included
  jpegls_bits bits;
  size_t fault_end = SIZE_MAX;
  int32_t codes_seen = 0;  // of regular mode, OR-ed: with a RANGE of 2^n, a bit above n is a fault
};

// Notes a fault in the code that ends at the reader's position. Where the data has run out, the zeros that
// stand in for it may read as any code, so the caller needs to know whether the code lies within the data.
PXCR_INLINE void note_fault(size_t& fault_end, const jpegls_bits& bits, bool fault) {
  if (fault) [[unlikely]]
    fault_end = std::min(fault_end, bits.position);
}

// A limited-length Golomb code (A.5.3). Every valid one that does not escape fits the bits of one peek. An
// encoder escapes exactly the values whose unary part would reach the limit, with a prefix of just that.
PXCR_INLINE int32_t read_golomb(jpegls_bits& bits, int32_t k, int32_t limit_prefix, int32_t qbpp,
                                size_t& fault_end) {
  const uint64_t window = jpegls_bits_peek(bits);
  const int32_t prefix = std::countl_zero(window);
  if (prefix >= limit_prefix) [[unlikely]] {
    bits.position += limit_prefix + 1;
    const int32_t value = static_cast<int32_t>(jpegls_bits_take(bits, qbpp)) + 1;
    note_fault(fault_end, bits, prefix > limit_prefix || (value >> k) < limit_prefix);
    return value;
  }
  bits.position += prefix + 1 + k;
  // The closing 1 of the prefix stays on the low bits, and counts as one more unit of 2^k.
  return static_cast<int32_t>(window << prefix >> (63 - k)) + ((prefix - 1) << k);
}

// After the reduction modulo RANGE (A.4.5), an error lies from -RANGE/2 to (RANGE - 1)/2, both rounded down.
PXCR_INLINE bool is_reduced(int32_t error, int32_t range) {
  return error >= -(range / 2) && error <= (range - 1) / 2;
}

template <bool Modular>
PXCR_INLINE int32_t reconstruct(const line_coder<Modular>& coder, int32_t prediction, int32_t error) {
  const jpegls_parameters& parameters = coder.parameters;
  if constexpr (Modular) return (prediction + error) & parameters.maxval;
  const int32_t sample = prediction + error * parameters.quant_step;
  const int32_t wraps = (sample < -parameters.near) - (sample > parameters.maxval + parameters.near);
  return jpegls_clamp(sample + wraps * parameters.range * parameters.quant_step, 0, parameters.maxval);
}

template <bool Modular>
PXCR_INLINE int32_t jpegls_dec_regular(line_coder<Modular>& coder, int32_t number, int32_t prediction) {
  const jpegls_parameters& parameters = coder.parameters;
  const int32_t sign = number >> 31;
  jpegls_context& context = coder.state.contexts[static_cast<uint32_t>(std::abs(number))];
  const int32_t corrected = jpegls_correct(context, sign, prediction, parameters.maxval);
  const int32_t swap = Modular || parameters.near == 0 ? jpegls_error_swap(context) : 0;
  // The mask matters only to damaged data, where it keeps the context's sums in range.
  const int32_t mask = Modular ? parameters.maxval : (1 << parameters.qbpp) - 1;
  const int32_t coded =
      read_golomb(coder.bits, context.k, parameters.limit_prefix, parameters.qbpp, coder.fault_end);
  const int32_t mapped = coded & mask;
  const int32_t error = (mapped >> 1) ^ -(mapped & 1) ^ swap;
  // Each reduced error has a mapped value of its own (A.5.2). With a RANGE of 2^n they are those below it;
  // with an odd RANGE, the swap of lossless coding maps the largest error to RANGE itself.
  if constexpr (Modular) {
    coder.codes_seen |= coded;
  } else {
    note_fault(coder.fault_end, coder.bits,
               !is_reduced((coded >> 1) ^ -(coded & 1) ^ swap, parameters.range));
  }
  jpegls_update(context, error, Modular ? 1 : parameters.quant_step, parameters.reset);
  return reconstruct(coder, corrected, jpegls_apply_sign(error, sign));
}

// The length of a run, at most `left` (A.7.1). A shorter run leaves the index to be lowered once the samples
// that interrupt it have been read; an encoder codes it so only when a sample is left to do that.
PXCR_INLINE int32_t jpegls_dec_run(jpegls_bits& bits, jpegls_run_index& run, int32_t left,
                                   size_t& fault_end) {
  int32_t length = 0;
  while (jpegls_bits_take(bits, 1)) {
    length += jpegls_run_unit(run);
    if (length <= left) jpegls_run_raise(run);
    if (length >= left) return left;
  }
  length += static_cast<int32_t>(jpegls_bits_take(bits, jpegls_run_j(run)));
  note_fault(fault_end, bits, length >= left);
  return std::min(length, left - 1);
}

template <bool Modular>
PXCR_INLINE int32_t jpegls_dec_interrupt(line_coder<Modular>& coder, jpegls_run_index run, int32_t type,
                                         int32_t ra, int32_t rb) {
  const jpegls_parameters& parameters = coder.parameters;
  jpegls_interruption_context& context = coder.state.interruption_contexts[type];
  const int32_t k = jpegls_interruption_k(context, type);
  const int32_t limit_prefix = parameters.limit_prefix - jpegls_run_j(run) - 1;
  const int32_t coded = read_golomb(coder.bits, k, limit_prefix, parameters.qbpp, coder.fault_end);
  const int32_t mapped = std::min(coded, parameters.range);
  const int32_t negative = ((mapped + type) & 1) ^ jpegls_favours_positive(context, k);
  // The code is twice the magnitude of an error reduced modulo RANGE, less RItype and perhaps 1 (A.7.2).
  const int32_t magnitude = (coded + type + 1) >> 1;
  note_fault(coder.fault_end, coder.bits,
             negative ? magnitude > parameters.range / 2 : magnitude > (parameters.range - 1) / 2);
  const int32_t error = jpegls_apply_sign((mapped + type + 1) >> 1, -negative);
  jpegls_update(context, type, error, mapped, parameters.reset);
  const int32_t sign = -((type == 0) & (rb < ra));
  return reconstruct(coder, type ? ra : rb, jpegls_apply_sign(error, sign));
}

PXCR_INLINE void find_upper_contexts(int16_t* __restrict numbers, const uint16_t* __restrict above,
                                     int32_t width, jpegls_region_bounds bounds) {
  for (int32_t x = 0; x < width; ++x) {
    numbers[x] = jpegls_upper_context(bounds, above[x], above[x - 1], above[x + 1]);
  }
}

PXCR_INLINE void begin_line(const jpegls_state& state, jpegls_lines& lines) {
  jpegls_begin_line(lines, state.width);
  find_upper_contexts(lines.context_numbers, lines.above, state.width, state.region_bounds);
}

// A line of one component.
template <bool Modular>
PXCR_INLINE void decode_line(line_coder<Modular>& coder, jpegls_lines& lines) {
  begin_line(coder.state, lines);
  const ptrdiff_t width = coder.state.width;
  const uint16_t* above = lines.above;
  const int16_t* upper_contexts = lines.context_numbers;
  uint16_t* line = lines.current;
  int32_t ra = line[-1];
  for (ptrdiff_t x = 0; x < width; ++x) {
    const int32_t rc = above[x - 1];
    const int32_t number = upper_contexts[x] + coder.regions[ptrdiff_t{rc} - ra];
    if (number != 0) [[likely]] {
      ra = jpegls_dec_regular(coder, number, jpegls_predict(ra, above[x], rc));
    } else {
      const int32_t length = jpegls_dec_run(coder.bits, lines.run, width - x, coder.fault_end);
      std::fill_n(line + x, length, ra);
      x += length;
      if (x == width) return;
      const int32_t type = std::abs(ra - above[x]) <= coder.parameters.near;
      const int32_t interrupting = jpegls_dec_interrupt(coder, lines.run, type, ra, above[x]);
      // A run goes on while samples equal Ra within NEAR (A.7.1), so the one that ends it lies further
      // off, and is rebuilt within NEAR of itself: never as Ra.
      note_fault(coder.fault_end, coder.bits, interrupting == ra);
      ra = interrupting;
      jpegls_run_lower(lines.run);
    }
    line[x] = ra;
  }
}

// A run of whole pixels from x, and the pixel that interrupts it (B.3.2). Returns where they end.
template <bool Modular>
PXCR_INLINE int32_t decode_pixel_run(line_coder<Modular>& coder, std::span<jpegls_lines> components,
                                     int32_t x) {
  jpegls_run_index& run = components[0].run;
  const int32_t end = x + jpegls_dec_run(coder.bits, run, coder.state.width - x, coder.fault_end);
  for (jpegls_lines& lines : components)
    std::fill(lines.current + x, lines.current + end, lines.current[x - 1]);
  if (end == coder.state.width) return end;
  bool as_before = true;
  for (jpegls_lines& lines : components) {
    const int32_t ra = lines.current[end - 1];
    lines.current[end] = jpegls_dec_interrupt(coder, run, 0, ra, lines.above[end]);
    as_before &= lines.current[end] == ra;
  }
  // At least one of them ends the run, as in a line of one component.
  note_fault(coder.fault_end, coder.bits, as_before);
  jpegls_run_lower(run);
  return end + 1;
}

// A line of all components, sample-interleaved.
template <bool Modular>
PXCR_INLINE void decode_line(line_coder<Modular>& coder, std::span<jpegls_lines> components) {
  for (jpegls_lines& lines : components) begin_line(coder.state, lines);
  for (int32_t x = 0; x < coder.state.width;) {
    int32_t any_gradient = 0;
    for (jpegls_lines& lines : components) {
      lines.context_numbers[x] += coder.regions[lines.above[x - 1] - lines.current[x - 1]];
      any_gradient |= lines.context_numbers[x];
    }
    if (!any_gradient) {
      x = decode_pixel_run(coder, components, x);
      continue;
    }
    for (jpegls_lines& lines : components) {
      const int32_t prediction = jpegls_predict(lines.current[x - 1], lines.above[x], lines.above[x - 1]);
      lines.current[x] = jpegls_dec_regular(coder, lines.context_numbers[x], prediction);
    }
    ++x;
  }
}

template <bool Modular>
PXCR_INLINE void decode(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits, auto& lines) {
  line_coder<Modular> coder{state.parameters, state, region_table + state.parameters.maxval, bits};
  decode_line(coder, lines);
  bits = coder.bits;
  // A regular code too large for RANGE is so by 1 bits, which the zeros beyond the data never give.
  if (coder.codes_seen >= coder.parameters.range) coder.fault_end = 0;
  state.fault_end = std::min(state.fault_end, coder.fault_end);
}

void choose_and_decode(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits, auto& lines) {
  const bool modular = state.parameters.near == 0 && std::has_single_bit<uint32_t>(state.parameters.range);
  if (modular) {
    PXCR_VECTORISED(decode<true>(state, region_table, bits, lines));
  } else {
    PXCR_VECTORISED(decode<false>(state, region_table, bits, lines));
  }
}

}  // namespace

heap_array<int8_t> jpegls_dec_region_table(const jpegls_state& state) {
  const int32_t maxval = state.parameters.maxval;
  heap_array<int8_t> table = heap_array_new<int8_t>(2 * maxval + 1);
  if (!table) return {};
  for (int32_t gradient = 0; gradient <= maxval; ++gradient) {
    const int16_t region = jpegls_region(state.region_bounds, gradient, 0);
    table[maxval + gradient] = region;
    table[maxval - gradient] = -region;
  }
  return table;
}

void jpegls_dec_line(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits, int32_t component) {
  choose_and_decode(state, region_table, bits, state.components[component]);
}

void jpegls_dec_pixels(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits,
                       int32_t component_count) {
  std::span<jpegls_lines> components(state.components.data(), component_count);
  choose_and_decode(state, region_table, bits, components);
}
