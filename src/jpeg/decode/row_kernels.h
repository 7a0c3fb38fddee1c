// The imaging library's row kernels by sample type: uint8_t for 8-bit frames, int16_t for 12-bit ones.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"

// Lets code templated on the sample type name a row operation once, with the specialisation
// choosing the library function at compile time. The general template has no body here, so a
// sample type without a specialisation fails to compile, and both specialisations must keep the
// same member names for shared templates to build with either.
template <typename Sample>
struct jpeg_row_kernels;

template <>
struct jpeg_row_kernels<uint8_t> {
  // A constexpr function pointer: the choice costs no lookup at run time.
  static constexpr auto repeat2x1 = pxcr_upsample2x1_u8;
  static constexpr auto interpolate2x1 = pxcr_upsample2x1_u8_tri;
  static constexpr auto interpolate2x2 = pxcr_upsample2x2_u8_tri;
  static constexpr auto ycbcr_to_rgb = pxcr_jpeg_ycbcr_to_rgb;
  static constexpr auto deinterleave3 = pxcr_deinterleave_u8_3ch;
  static constexpr auto interleave2 = pxcr_interleave_u8_2ch;
  static constexpr auto interleave3 = pxcr_interleave_u8_3ch;
  static constexpr auto interleave4 = pxcr_interleave_u8_4ch;
};

template <>
struct jpeg_row_kernels<int16_t> {
  static constexpr auto repeat2x1 = pxcr_upsample2x1_s16;
  static constexpr auto interpolate2x1 = pxcr_upsample2x1_s16_tri;
  static constexpr auto interpolate2x2 = pxcr_upsample2x2_s16_tri;
  static constexpr auto ycbcr_to_rgb = pxcr_jpeg_ycbcr_to_rgb_12bit;
  static constexpr auto deinterleave3 = pxcr_deinterleave_s16_3ch;
  static constexpr auto interleave2 = pxcr_interleave_s16_2ch;
  static constexpr auto interleave3 = pxcr_interleave_s16_3ch;
  static constexpr auto interleave4 = pxcr_interleave_s16_4ch;
};
