// What the forward and inverse DCT share: their weights, and a block held as vectors.
//
// Every product and sum of the transforms is rounded to double in a fixed order, so no faster factorisation
// may stand in for them. The speed comes from running that one butterfly on several lines of the block at
// once, a line in each lane, with a transposition between the two passes.
#pragma once

#include <array>
#include <cstring>
#include <utility>

#include "imaging/lanes.h"

namespace pxcr_dct {

// Kn = cos(n pi / 16) / 2
constexpr double K1 = 0.4903926402016152;
constexpr double K2 = 0.46193976625564337;
constexpr double K3 = 0.4157348061512726;
constexpr double K4 = 0.3535533905932738;
constexpr double K5 = 0.27778511650980114;
constexpr double K6 = 0.19134171618254492;
constexpr double K7 = 0.09754516100806417;
constexpr double R = 0.7071067811865476;  // cos(pi / 4)

constexpr int lanes_of(pxcr_isa isa) { return pxcr_vector_bytes(isa) / sizeof(double); }

// As many lines as there are lanes: element k holds value k of each.
template <int Lanes>
struct lines {
  using vector = pxcr_lanes<double, Lanes>;
  vector at[8];
};

// All eight lines.
template <int Lanes>
using block = std::array<lines<Lanes>, 8 / Lanes>;

// Vector i of a block, counting through its groups of lines.
PXCR_INLINE auto& vector_at(auto& values, int i) { return values[i / 8].at[i % 8]; }

// Trades the odd runs of `Run` lanes in a for the even runs in b.
template <int Run, typename Vector, int... Lane>
PXCR_INLINE void trade_runs(Vector& a, Vector& b, std::integer_sequence<int, Lane...>) {
  constexpr int lanes = sizeof...(Lane);
  const Vector even = __builtin_shufflevector(a, b, (Lane & Run ? lanes + Lane - Run : Lane)...);
  b = __builtin_shufflevector(a, b, (Lane & Run ? lanes + Lane : Lane + Run)...);
  a = even;
}

// Turns the rows of a block into its columns: first within each square of Lanes x Lanes values, in runs of 1,
// 2 and 4, and then among the squares, which moves no lanes.
template <int Lanes, int Run = 1>
PXCR_INLINE void transpose(block<Lanes>& values) {
  PXCR_UNROLLED
  for (int i = 0; i < 64 / Lanes; ++i) {
    if constexpr (Run < Lanes) {
      if (i & Run) continue;
      trade_runs<Run>(vector_at(values, i), vector_at(values, i + Run),
                      std::make_integer_sequence<int, Lanes>());
    } else {
      const int mirror = i % 8 / Lanes * 8 + i / 8 * Lanes + i % Lanes;
      if (i < mirror) std::swap(vector_at(values, i), vector_at(values, mirror));
    }
  }
  if constexpr (Run < Lanes) transpose<Lanes, 2 * Run>(values);
}

// Where vector i starts among 64 values in row-major order, when each line is a column.
constexpr int column_position(int i, int lanes) { return i % 8 * 8 + i / 8 * lanes; }

// The conversions are plain loops over the whole block, for which compilers find the best instructions.
template <int Lanes>
PXCR_INLINE void load_columns(block<Lanes>& values, const int16_t* rows) {
  double wide[64];
  for (int i = 0; i < 64; ++i) wide[i] = rows[i];
  PXCR_UNROLLED
  for (int i = 0; i < 64 / Lanes; ++i)
    std::memcpy(&vector_at(values, i), &wide[column_position(i, Lanes)], Lanes * sizeof(double));
}

template <int Lanes>
PXCR_INLINE void store_columns(int16_t* rows, const block<Lanes>& values, auto narrow) {
  double wide[64];
  PXCR_UNROLLED
  for (int i = 0; i < 64 / Lanes; ++i)
    std::memcpy(&wide[column_position(i, Lanes)], &vector_at(values, i), Lanes * sizeof(double));
  for (int i = 0; i < 64; ++i) rows[i] = narrow(wide[i]);
}

}  // namespace pxcr_dct
