/*
 * Turns a scan's precision, presets and NEAR into its full set of coding parameters. The
 * derivation works out the range and the code lengths first, then fills in the thresholds left at
 * 0, which needs MAXVAL and NEAR in place. The legality check judges the same effective MAXVAL as
 * the derivation uses. The ambiguity check derives twice, once with each kind of default, and
 * compares the thresholds.
 */
#include "jpeg/ls/parameters.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int32_t STANDARD_FACTOR_LIMIT = 16;  // the FACTOR of MAXVAL 4095

int32_t largest_sample(int32_t precision) { return (1 << precision) - 1; }

int32_t maxval_of(int32_t precision, const jpegls_presets& presets) {
  return presets.maxval > 0 ? presets.maxval : largest_sample(precision);
}

// Rounds to the nearest whole factor: 255 gives 1, 4095 gives 16 and 65535 gives 256. The standard
// limit first matters at MAXVAL 4224, where this reaches 17.
int32_t threshold_factor(int32_t maxval) { return (maxval + 128) / 256; }

int32_t bits_to_hold(int32_t value) { return std::bit_width(static_cast<uint32_t>(value)); }

// T.87 takes MAXVAL as 4095 at most here. We do not, because stored files depend on that.
int32_t default_factor(int32_t maxval, jpegls_defaults defaults) {
  const int32_t factor = threshold_factor(maxval);
  return defaults == JPEGLS_STANDARD_DEFAULTS ? std::min(factor, STANDARD_FACTOR_LIMIT) : factor;
}

// The default of threshold 1, 2 or 3, before it is clamped.
int32_t scaled_threshold(int32_t number, int32_t maxval, int32_t near, jpegls_defaults defaults) {
  constexpr int32_t of_8_bits[] = {3, 7, 21};
  const int32_t basic = of_8_bits[number - 1];
  const int32_t least = number + 1;
  const int32_t tolerance = (2 * number + 1) * near;
  // With NEAR 0, MAXVAL 4095 gives 16 * (3 - 2) + 2 = 18, then 67 and 276.
  if (maxval >= 128) return default_factor(maxval, defaults) * (basic - least) + least + tolerance;
  // At MAXVAL 15 the divisor is 16, which shrinks 3, 7 and 21 to 0, 0 and 1, so the least values
  // 2, 3 and 4 hold.
  return std::max(least, basic / (256 / (maxval + 1)) + tolerance);
}

void jpegls_default_thresholds(jpegls_parameters& parameters, jpegls_defaults defaults) {
  // The floor of T2 and T3 is the threshold before, so the calls must keep this order. A default
  // outside floor to MAXVAL becomes the floor: with T1 stated as 10 at MAXVAL 255 and NEAR 0, T2
  // rises from 7 to 10 and T3 stays 21.
  const auto settle = [&](int32_t& threshold, int32_t number, int32_t floor) {
    if (threshold > 0) return;
    const int32_t scaled = scaled_threshold(number, parameters.maxval, parameters.near, defaults);
    threshold = scaled < floor || scaled > parameters.maxval ? floor : scaled;
  };
  settle(parameters.t1, 1, parameters.near + 1);
  settle(parameters.t2, 2, parameters.t1);
  settle(parameters.t3, 3, parameters.t2);
}

}  // namespace

bool jpegls_parameters_are_legal(int32_t precision, const jpegls_presets& presets, int32_t near) {
  return presets.maxval <= largest_sample(precision) && near <= maxval_of(precision, presets) / 2;
}

jpegls_parameters jpegls_derive_parameters(int32_t precision, const jpegls_presets& presets, int32_t near,
                                           jpegls_defaults defaults) {
  const int32_t maxval = maxval_of(precision, presets);
  const int32_t quant_step = 2 * near + 1;
  // For MAXVAL 255, NEAR 0 gives a range of 256, qbpp 8 and limit_prefix 32 - 8 - 1 = 23. NEAR 2
  // gives 52, 6 and 25.
  const int32_t range = (maxval + 2 * near) / quant_step + 1;
  const int32_t qbpp = bits_to_hold(range - 1);
  const int32_t bpp = std::max(2, bits_to_hold(maxval));
  // The length of an escaped code, prefix and value together. At 16 bits it is 64, which is all
  // that JPEGLS_MAX_SAMPLE_BITS allows.
  const int32_t limit = 2 * (bpp + std::max(8, bpp));
  jpegls_parameters parameters{.maxval = maxval,
                               .near = near,
                               .t1 = presets.t1,
                               .t2 = presets.t2,
                               .t3 = presets.t3,
                               .reset = presets.reset > 0 ? presets.reset : JPEGLS_DEFAULT_RESET,
                               .quant_step = quant_step,
                               .range = range,
                               .qbpp = qbpp,
                               .limit_prefix = limit - qbpp - 1};
  jpegls_default_thresholds(parameters, defaults);
  return parameters;
}

// At 16 bits without presets T1 is 258 against 18. Where all three thresholds are stated, the two
// sets agree.
bool jpegls_thresholds_are_ambiguous(int32_t precision, const jpegls_presets& presets, int32_t near) {
  const jpegls_parameters own = jpegls_derive_parameters(precision, presets, near, JPEGLS_OWN_DEFAULTS);
  const jpegls_parameters standard =
      jpegls_derive_parameters(precision, presets, near, JPEGLS_STANDARD_DEFAULTS);
  return own.t1 != standard.t1 || own.t2 != standard.t2 || own.t3 != standard.t3;
}
