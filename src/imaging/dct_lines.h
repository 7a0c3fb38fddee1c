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

// Trades the odd runs of `Run` lanes in a for the even runs in b.
template <int Run, typename Vector, int... Lane>
PXCR_INLINE void trade_runs(Vector& a, Vector& b, std::integer_sequence<int, Lane...>) {
  constexpr int lanes = sizeof...(Lane);
  const Vector even = __builtin_shufflevector(a, b, (Lane & Run ? lanes + Lane - Run : Lane)...);
  b = __builtin_shufflevector(a, b, (Lane & Run ? lanes + Lane : Lane + Run)...);
  a = even;
}

// Turns the rows of a block into its columns.
template <int Lanes, int Run = 1>
PXCR_INLINE void transpose(block<Lanes>& values) {
  if constexpr (Run < Lanes) {
    // Within each square of Lanes x Lanes values, in runs of 1, 2 and 4.
#pragma GCC unroll 8
    for (lines<Lanes>& group : values) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        if (!(k & Run))
          trade_runs<Run>(group.at[k], group.at[k + Run], std::make_integer_sequence<int, Lanes>());
      }
    }
    transpose<Lanes, 2 * Run>(values);
  } else {
    // Then the squares themselves, which moves no lanes.
#pragma GCC unroll 8
    for (int group = 0; group < 8 / Lanes; ++group) {
#pragma GCC unroll 8
      for (int k = 0; k < group * Lanes; ++k) {
        std::swap(values[group].at[k], values[k / Lanes].at[group * Lanes + k % Lanes]);
      }
    }
  }
}

// From and to 64 values in row-major order. Each line is a column.
template <int Lanes, typename T>
PXCR_INLINE void load_columns(block<Lanes>& values, const T* rows) {
  double wide[64];
  for (int i = 0; i < 64; ++i) wide[i] = rows[i];
#pragma GCC unroll 8
  for (int group = 0; group < 8 / Lanes; ++group) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
      std::memcpy(&values[group].at[k], &wide[8 * k + Lanes * group], Lanes * sizeof(double));
  }
}

template <int Lanes>
PXCR_INLINE void store_columns(int16_t* rows, const block<Lanes>& values, auto narrow) {
  double wide[64];
#pragma GCC unroll 8
  for (int group = 0; group < 8 / Lanes; ++group) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
      std::memcpy(&wide[8 * k + Lanes * group], &values[group].at[k], Lanes * sizeof(double));
  }
  for (int i = 0; i < 64; ++i) rows[i] = narrow(wide[i]);
}

}  // namespace pxcr_dct
