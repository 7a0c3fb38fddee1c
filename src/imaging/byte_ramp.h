// A colour table without the table.
//
// The 8-bit colour conversions are defined by tables of rounded products, and vectors cannot look tables up.
// But each table climbs along a straight line, and a line is two 16-bit multiplications. The compiler
// searches for factors that give all 256 entries exactly; a table that has none does not compile.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "imaging/isa.h"

struct pxcr_byte_ramp {
  uint16_t step;
  uint16_t start;
  uint16_t scale;  // in units of 2^-16
};

PXCR_INLINE constexpr uint16_t pxcr_ramp_entry(pxcr_byte_ramp ramp, uint8_t index) {
  return uint32_t{static_cast<uint16_t>(index * ramp.step + ramp.start)} * ramp.scale >> 16;
}

// The lowest start with which these factors give entry(i) for every byte i.
constexpr std::optional<uint16_t> pxcr_ramp_start(int step, int scale, auto entry) {
  const auto least_giving = [&](int value) { return (value * 65536 + scale - 1) / scale; };
  int lowest = 0;
  int highest = UINT16_MAX - 255 * step;
  for (int i = 0; i < 256; ++i) {
    lowest = std::max(lowest, least_giving(entry(i)) - i * step);
    highest = std::min(highest, least_giving(entry(i) + 1) - 1 - i * step);
    if (lowest > highest) return {};
  }
  return lowest;
}

// The ramp for a table whose entries are near slope * i.
consteval pxcr_byte_ramp pxcr_fit_ramp(double slope, auto entry) {
  for (int step = 255;; --step) {
    const int scale = static_cast<int>(slope * 65536 / step + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    // The search is short only if it skips the factors that stray from the slope.
    const double stray = step * scale - slope * 65536;
    if (stray * stray > 16) continue;
    if (const auto start = pxcr_ramp_start(step, scale, entry)) {
      return {static_cast<uint16_t>(step), *start, static_cast<uint16_t>(scale)};
    }
  }
}
