// By how much coding one bit of a sample lowers its squared error, in 1/1024 of the squared step of the
// plane.
//
// The tables take seven bits of the magnitude: the one being coded and the six below it.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"

struct jpc_t1_distortion_tables {
  std::array<int16_t, 128> sig_reduction;
  std::array<int16_t, 128> ref_reduction;
};

// The reconstruction of a magnitude moves from one value to another. All three are in 64ths of the step, and
// the gain is rounded to a 64th.
constexpr int jpc_t1_error_reduction(int magnitude, int from, int to) {
  const int gain = (magnitude - from) * (magnitude - from) - (magnitude - to) * (magnitude - to);
  return 16 * ((gain + 32) >> 6);
}

// A decoder places a magnitude in the middle of the interval that is left.
inline constexpr jpc_t1_distortion_tables jpc_t1_distortion = {
    make_table<int16_t, 128>([](int i) { return jpc_t1_error_reduction(i, 0, 96); }),
    make_table<int16_t, 128>([](int i) { return jpc_t1_error_reduction(i, 64, i >= 64 ? 96 : 32); })};

// After bit-plane 0 no error is counted.
inline constexpr jpc_t1_distortion_tables jpc_t1_distortion_plane0 = {
    make_table<int16_t, 128>([](int i) { return jpc_t1_error_reduction(i, 0, i); }),
    make_table<int16_t, 128>([](int i) { return jpc_t1_error_reduction(i, 64, i); })};
