// Y, Cb and Cr to pixels. The 8-bit forms work in half units: each product is rounded to half a sample, and
// their sum is rounded down.

#include <algorithm>
#include <array>

#include "imaging/byte_ramp.h"
#include "imaging/colour.h"
#include "imaging/lanes.h"
#include "imaging/numeric.h"
#include "imaging/resample.h"

namespace {

// (factor * i + offset) / 100000 to the nearest integer. The one exact half, 2.804 * 125, rounds down.
consteval pxcr_byte_ramp product_ramp(int factor, int offset = 0) {
  return pxcr_fit_ramp(factor / 1e5, [=](int i) { return (factor * i + offset + 49999) / 100000; });
}

struct inverse_ramps {
  pxcr_byte_ramp red_of_cr = product_ramp(280400);         // 2 * 1.402
  pxcr_byte_ramp green_of_cb = product_ramp(68828, 8032);  // 2 * 0.34414, rounded as 270.91968 less this
  pxcr_byte_ramp green_of_cr = product_ramp(142828);       // 2 * 0.71414
  pxcr_byte_ramp blue_of_cb = product_ramp(154400);        // 2 * 1.772 - 2: no ramp fits the whole of it
};

constexpr inverse_ramps RAMPS;

// What a pixel's chroma adds to twice its luminance.
struct colour_offsets {
  int16_t red;
  int16_t green;
  int16_t blue;
};

// The constants are the products for the neutral chroma of 128.
PXCR_INLINE colour_offsets offsets_of(uint8_t cb, uint8_t cr, const inverse_ramps& ramps) {
  return {static_cast<int16_t>(pxcr_ramp_entry(ramps.red_of_cr, cr) - 359),
          static_cast<int16_t>(271 - pxcr_ramp_entry(ramps.green_of_cb, cb) -
                               pxcr_ramp_entry(ramps.green_of_cr, cr)),
          static_cast<int16_t>(2 * cb + pxcr_ramp_entry(ramps.blue_of_cb, cb) - 454)};
}

PXCR_INLINE uint8_t add_half_units(uint8_t luminance, int16_t offset) {
  const int16_t sum = luminance + (offset >> 1);
  return std::min<int16_t>(std::max<int16_t>(sum, 0), 255);
}

PXCR_INLINE void put_rgb(uint8_t* pixel, uint8_t y, colour_offsets offsets) {
  pixel[0] = add_half_units(y, offsets.red);
  pixel[1] = add_half_units(y, offsets.green);
  pixel[2] = add_half_units(y, offsets.blue);
}

// The subsampled forms bring a piece of the chroma to full resolution and then convert it. The piece is taken
// with one more sample on each side, where the row has one, since the interpolation treats its ends as edges.
constexpr ptrdiff_t PIECE = 512;
using piece_row = std::array<uint8_t, 2 * (PIECE + 2)>;

struct chroma_piece {
  ptrdiff_t first;  // of the chroma samples to up-sample
  int32_t samples;
  ptrdiff_t x;  // of the pixels to convert
  int32_t pixels;
};

void for_each_piece(int32_t n, auto convert) {
  const ptrdiff_t samples = n / 2;
  for (ptrdiff_t start = 0; start < samples; start += PIECE) {
    const ptrdiff_t end = std::min(start + PIECE, samples);
    const ptrdiff_t first = std::max<ptrdiff_t>(start - 1, 0);
    convert(chroma_piece{first, static_cast<int32_t>(std::min(end + 1, samples) - first), 2 * start,
                         static_cast<int32_t>(2 * (end - start))});
  }
}

struct upsampled_chroma {
  piece_row cb;
  piece_row cr;
};

void convert_piece(uint8_t* dst, const uint8_t* y, const upsampled_chroma& chroma,
                   const chroma_piece& piece) {
  const ptrdiff_t margin = piece.x - 2 * piece.first;
  pxcr_jpeg_ycbcr_to_rgb(dst + 3 * piece.x, y + piece.x, &chroma.cb[margin], &chroma.cr[margin],
                         piece.pixels);
}

int32_t from_422(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int32_t n,
                 auto upsample) {
  for_each_piece(n, [=](const chroma_piece& piece) {
    upsampled_chroma chroma;
    upsample(chroma.cb.data(), cb + piece.first, piece.samples);
    upsample(chroma.cr.data(), cr + piece.first, piece.samples);
    convert_piece(dst, y, chroma, piece);
  });
  return 0;
}

constexpr int FRACTION_BITS = 20;

// From 12.20 fixed point, centred on 0 and with the half for rounding already added.
PXCR_INLINE int16_t sample_12bit(double fixed) {
  return (pxcr_saturate<int32_t>(static_cast<float>(fixed)) >> FRACTION_BITS) + 2048;
}

}  // namespace

int32_t pxcr_jpeg_ycbcr_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               int32_t n) {
  pxcr_run_lanes(n, [=, ramps = pxcr_opaque(RAMPS)](ptrdiff_t i) {
    put_rgb(dst + 3 * i, y[i], offsets_of(cb[i], cr[i], ramps));
  });
  return 0;
}

int32_t pxcr_jpeg_ycbcr_to_argb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                int32_t n) {
  pxcr_run_lanes(n, [=, ramps = pxcr_opaque(RAMPS)](ptrdiff_t i) {
    put_rgb(dst + 4 * i + 1, y[i], offsets_of(cb[i], cr[i], ramps));
    dst[4 * i] = 255;
  });
  return 0;
}

int32_t pxcr_jpeg_ycck_to_cmyk(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               const uint8_t* k, int32_t n) {
  pxcr_run_lanes(n, [=, ramps = pxcr_opaque(RAMPS)](ptrdiff_t i) {
    const uint8_t darkness = 255 - y[i];

    const colour_offsets light = offsets_of(cb[i], cr[i], ramps);
    const auto ink = [=](int16_t offset) -> uint32_t { return add_half_units(darkness, -offset); };
    pxcr_store_bytes(dst + 4 * i,
                     ink(light.red) | ink(light.green) << 8 | ink(light.blue) << 16 | uint32_t{k[i]} << 24);
  });
  return 0;
}

int32_t pxcr_jpeg_ycbcr422_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                  int32_t n) {
  return from_422(dst, y, cb, cr, n, pxcr_upsample2x1_u8);
}

int32_t pxcr_jpeg_ycbcr422_to_rgb_tri(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                      int32_t n) {
  return from_422(dst, y, cb, cr, n, pxcr_upsample2x1_u8_tri);
}

int32_t pxcr_jpeg_ycbcr420_to_rgb(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                  const uint8_t* cb, const uint8_t* cr, int32_t n) {
  pxcr_jpeg_ycbcr422_to_rgb(dst0, y0, cb, cr, n);
  return pxcr_jpeg_ycbcr422_to_rgb(dst1, y1, cb, cr, n);
}

int32_t pxcr_jpeg_ycbcr420_to_rgb_tri(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                      const uint8_t* cb_above, const uint8_t* cr_above, const uint8_t* cb_cur,
                                      const uint8_t* cr_cur, const uint8_t* cb_below, const uint8_t* cr_below,
                                      int32_t n) {
  for_each_piece(n, [=](const chroma_piece& piece) {
    const ptrdiff_t at = piece.first;
    upsampled_chroma upper;
    upsampled_chroma lower;
    pxcr_upsample2x2_u8_tri(upper.cb.data(), lower.cb.data(), cb_above + at, cb_cur + at, cb_below + at,
                            piece.samples);
    pxcr_upsample2x2_u8_tri(upper.cr.data(), lower.cr.data(), cr_above + at, cr_cur + at, cr_below + at,
                            piece.samples);
    convert_piece(dst0, y0, upper, piece);
    convert_piece(dst1, y1, lower, piece);
  });
  return 0;
}

// The weights are single precision, the arithmetic is double, and each result passes through single again.
int32_t pxcr_jpeg_ycbcr_to_rgb_12bit(int16_t* rgb, const int16_t* y, const int16_t* cb, const int16_t* cr,
                                     int32_t n) {
  pxcr_run_lanes(n, [=](ptrdiff_t i) {
    constexpr double one = 1 << FRACTION_BITS;
    const double luminance = (y[i] - 2047.5) * one;
    const double blueness = (cb[i] - 2048) * one;
    const double redness = (cr[i] - 2048) * one;
    rgb[3 * i] = sample_12bit(1.402f * redness + luminance);
    rgb[3 * i + 1] = sample_12bit(luminance - 0.34414f * blueness - 0.71414f * redness);
    rgb[3 * i + 2] = sample_12bit(1.772f * blueness + luminance);
  });
  return 0;
}
