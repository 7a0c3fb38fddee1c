// What the JPEG-LS encoder and decoder compute alike for each sample (T.87 Annex A).
//
// In a photograph the outcome of every comparison here is a toss of a coin, so all of it is arithmetic:
// a mispredicted branch would cost more than the whole sample.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "imaging/imaging.h"

// The longest Golomb code, and the most that a sample can take together with its share of a run's code.
constexpr int32_t JPEGLS_MAX_SAMPLE_BITS = 64;

// The value for a sign of 0, its negative for a sign of -1.
PXCR_INLINE int32_t jpegls_apply_sign(int32_t value, int32_t sign) { return (value ^ sign) - sign; }

PXCR_INLINE int32_t jpegls_clamp(int32_t value, int32_t low, int32_t high) {
  const int32_t raised = value > low ? value : low;
  return raised < high ? raised : high;
}

// The median edge detector (A.4.1).
PXCR_INLINE int32_t jpegls_predict(int32_t ra, int32_t rb, int32_t rc) {
  return jpegls_clamp(ra + rb - rc, ra < rb ? ra : rb, ra < rb ? rb : ra);
}

// The smallest k with count << k >= magnitude (A.5.1).
PXCR_INLINE int32_t jpegls_golomb_parameter(uint32_t count, uint32_t magnitude) {
  const int32_t k = std::countl_zero(count) - std::countl_zero(magnitude | count);
  return k + ((count << k) < magnitude);
}

// The least magnitudes of the gradient regions 1 to 4, in rising order.
using jpegls_region_bounds = std::array<uint16_t, 4>;

// The region, -4 to 4, of the gradient `to` - `from` (A.3.3). It stays within 16 bits, to fill wide vectors.
PXCR_INLINE int16_t jpegls_region(const jpegls_region_bounds& bounds, uint16_t to, uint16_t from) {
  const uint16_t magnitude = to < from ? from - to : to - from;
  const int16_t region = (magnitude >= bounds[0]) + (magnitude >= bounds[1]) + (magnitude >= bounds[2]) +
                         (magnitude >= bounds[3]);
  return to < from ? -region : region;
}

// A sample's context number is 81 Q1 + 9 Q2 + Q3. Its sign is that of the first region that is not 0, which
// is T.87's SIGN; its magnitude picks the context; 0 means run mode. This is the share of the line above.
PXCR_INLINE int16_t jpegls_upper_context(const jpegls_region_bounds& bounds, uint16_t rb, uint16_t rc,
                                         uint16_t rd) {
  return 81 * jpegls_region(bounds, rd, rb) + 9 * jpegls_region(bounds, rb, rc);
}

constexpr int32_t JPEGLS_REGULAR_CONTEXTS = 365;

// No error exceeds 2^15 and no count 2^16, so A fits and k is at most 16.
struct jpegls_context {
  uint32_t a = 0;  // the sum of the errors' magnitudes
  int32_t b = 0;   // the bias, 1 - N to 0
  int32_t n = 1;   // the count, 1 to RESET
  int16_t c = 0;   // the correction of the prediction, -128 to 127
  int16_t k = 0;   // the Golomb parameter for the next use
};

PXCR_INLINE int32_t jpegls_correct(const jpegls_context& context, int32_t sign, int32_t prediction,
                                   int32_t maxval) {
  return jpegls_clamp(prediction + jpegls_apply_sign(context.c, sign), 0, maxval);
}

// Lossless coding swaps the codes of the errors e and -e - 1 where k is 0 and 2 B <= -N (A.5.2): -1 there,
// else 0.
PXCR_INLINE int32_t jpegls_error_swap(const jpegls_context& context) {
  return ((context.k - 1) & (2 * context.b + context.n - 1)) >> 31;
}

// A.6.1 and A.6.2.
PXCR_INLINE void jpegls_update(jpegls_context& context, int32_t error, int32_t quant_step, int32_t reset) {
  const int32_t halve = context.n == reset;
  const uint32_t a = (context.a + std::abs(error)) >> halve;
  const int32_t b = (context.b + error * quant_step) >> halve;
  const int32_t n = (context.n >> halve) + 1;
  const int32_t drift = (b > 0) - (b + n <= 0);
  context.a = a;
  context.b = jpegls_clamp(b - drift * n, 1 - n, 0);
  context.n = n;
  context.c = jpegls_clamp(context.c + drift, INT8_MIN, INT8_MAX);
  context.k = jpegls_golomb_parameter(n, a);
}

// The context of the samples that interrupt a run (A.7.2). There is one for each RItype.
struct jpegls_interruption_context {
  uint32_t a = 0;
  int32_t n = 1;
  int32_t negatives = 0;  // Nn
};

PXCR_INLINE int32_t jpegls_interruption_k(const jpegls_interruption_context& context, int32_t type) {
  return jpegls_golomb_parameter(context.n, context.a + (context.n >> 1) * type);
}

// Whether a positive error takes the shorter code of the two of its magnitude.
PXCR_INLINE bool jpegls_favours_positive(const jpegls_interruption_context& context, int32_t k) {
  return (k == 0) & (2 * context.negatives < context.n);
}

PXCR_INLINE void jpegls_update(jpegls_interruption_context& context, int32_t type, int32_t error,
                               int32_t mapped_error, int32_t reset) {
  const int32_t halve = context.n == reset;
  context.a = (context.a + ((mapped_error + 1 - type) >> 1)) >> halve;
  context.negatives = (context.negatives + (error < 0)) >> halve;
  context.n = (context.n >> halve) + 1;
}

// J (A.2.1): a full segment of a run is 2^J[RUNindex] samples long. T.87 stops the index at 31. Here it goes
// on to 32, where segments are one sample long again, because stored files depend on that.
constexpr std::array<uint8_t, 33> JPEGLS_RUN_ORDERS = {
    0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

struct jpegls_run_index {
  uint32_t index = 0;
};

PXCR_INLINE int32_t jpegls_run_j(jpegls_run_index run) { return JPEGLS_RUN_ORDERS[run.index]; }
PXCR_INLINE int32_t jpegls_run_unit(jpegls_run_index run) { return 1 << jpegls_run_j(run); }
PXCR_INLINE void jpegls_run_raise(jpegls_run_index& run) {
  run.index += run.index + 1 < JPEGLS_RUN_ORDERS.size();
}
PXCR_INLINE void jpegls_run_lower(jpegls_run_index& run) { run.index -= run.index > 0; }
