// Small numeric rules that several kernel families share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "imaging/isa.h"

// A table whose entry i is rule(i), computed at compile time.
template <typename T, size_t Size>
constexpr std::array<T, Size> make_table(auto rule) {
  std::array<T, Size> table{};
  for (size_t i = 0; i < Size; ++i) table[i] = static_cast<T>(rule(static_cast<int>(i)));
  return table;
}

// The library's one rule for changing a value's type. Integers saturate. Floating values are clamped to the
// range of an integer destination and truncated toward zero, a NaN giving its lower bound. A floating
// destination gets the nearest value, ties to even.
template <typename To, typename From>
PXCR_INLINE constexpr To pxcr_saturate(From value) {
  constexpr To lowest = std::numeric_limits<To>::lowest();
  constexpr To highest = std::numeric_limits<To>::max();
  if constexpr (std::is_floating_point_v<To>) {
    return static_cast<To>(value);
  } else if constexpr (std::is_integral_v<From>) {
    using Wide = std::common_type_t<From, To, int32_t>;
    static_assert(std::is_signed_v<Wide>);
    return static_cast<To>(std::min<Wide>(std::max<Wide>(value, lowest), highest));
  } else {
    // Double holds the bounds of every destination exactly; float holds those of 8 and 16 bits.
    using Exact = std::conditional_t<(sizeof(To) > 2), double, From>;
    const Exact raised = value > Exact{lowest} ? value : Exact{lowest};
    return static_cast<To>(raised < Exact{highest} ? raised : Exact{highest});
  }
}

// Both are computed in double precision.
void pxcr_sincos(float angle, float* sine, float* cosine);

// The unbiased binary exponent; -INT32_MAX for 0 and NaN, INT32_MAX for infinity.
int32_t pxcr_ilogb(double value);
