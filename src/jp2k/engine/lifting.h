// The two wavelets as lifting schemes (T.800 F.3.8 and F.4.8), one record for each direction.
//
// The steps update the high-pass and the low-pass samples in turn, each sample from its two neighbours of the
// other kind. An analysis begins with the high-pass samples and scales last; a synthesis scales first and
// begins with the low-pass samples. `lone` is what becomes of a signal of one sample at an odd coordinate.
#pragma once

#include <bit>
#include <cstdint>

#include "imaging/imaging.h"

enum jpc_direction { JPC_ANALYSIS, JPC_SYNTHESIS };

// Also the parity of a sample's coordinate.
enum jpc_half { JPC_LOW, JPC_HIGH };

// Reversible, on integers that wrap around.
template <jpc_direction Direction>
struct jpc_53_lifting {
  static constexpr jpc_direction direction = Direction;
  static constexpr int steps = 2;
  static constexpr bool scales = false;

  template <int Step>
  PXCR_INLINE static int32_t lift(uint32_t sample, uint32_t before, uint32_t after) {
    const int32_t prediction = static_cast<int32_t>(before + after) >> 1;
    const int32_t update = static_cast<int32_t>(before + after + 2) >> 2;
    if constexpr (Direction == JPC_ANALYSIS) return Step == 0 ? sample - prediction : sample + update;
    return Step == 0 ? sample - update : sample + prediction;
  }

  PXCR_INLINE static int32_t scale(int32_t sample, int /*half*/) { return sample; }
  PXCR_INLINE static int32_t lone(int32_t sample) {
    return Direction == JPC_ANALYSIS ? sample << 1 : sample >> 1;
  }
};

// Which constants the 9/7 lifting takes.
enum jpc_97_constants : int {
  // Those of ISO/IEC 15444-1 Annex F (Table F.4), rounded once to single precision; each direction is the
  // other's inverse, and other codecs read and write with them.
  JPC_97_STANDARD,
  // This library's first ones, which are coarser and not quite each other's inverse. Files that it wrote
  // before it took the standard's keep these, and decode to the samples that they always gave.
  JPC_97_EARLY,
};

// Irreversible, on cells that hold floats. Stored files depend on each step being rounded once, from double
// precision.
template <jpc_direction Direction, jpc_97_constants Constants = JPC_97_STANDARD>
struct jpc_97_lifting {
  static constexpr jpc_direction direction = Direction;
  static constexpr int steps = 4;
  static constexpr bool scales = true;

  // alpha, beta, gamma and delta, then their negations in the reverse order.
  static constexpr float factors[2][2][steps] = {
      {{-1.586134342059924f, -0.052980118572961f, 0.882911075530934f, 0.443506852043971f},
       {-0.443506852043971f, -0.882911075530934f, 0.052980118572961f, 1.586134342059924f}},
      {{-1.5859375f, -0.052734375f, 0.8829110860824585f, 0.4435068666934967f},
       {-0.443359375f, -0.8828125f, 0.052734375f, 1.5859375f}}};
  // 1 / K and K / 2 forward, K and 2 / K back: the high band carries twice the gain of the standard's.
  static constexpr float gains[2][2][2] = {
      {{0.8128930661159609f, 0.6150870524570005f}, {1.230174104914001f, 1.625786132231922f}},
      {{0.8128930926322937f, 0.6150870323181152f}, {1.2294921875f, 1.625f}}};

  template <int Step>
  PXCR_INLINE static int32_t lift(int32_t sample, int32_t before, int32_t after) {
    const double neighbours = double{std::bit_cast<float>(before)} + std::bit_cast<float>(after);
    const double lifted = std::bit_cast<float>(sample) + neighbours * factors[Constants][Direction][Step];
    return std::bit_cast<int32_t>(static_cast<float>(lifted));
  }

  PXCR_INLINE static int32_t scale(int32_t sample, int half) {
    return std::bit_cast<int32_t>(std::bit_cast<float>(sample) * gains[Constants][Direction][half]);
  }

  PXCR_INLINE static int32_t lone(int32_t sample) { return sample; }
};

// The samples that a step updates.
template <typename Lifting>
constexpr int jpc_lifted_half(int step) {
  return (step + (Lifting::direction == JPC_ANALYSIS ? JPC_HIGH : JPC_LOW)) & 1;
}
