/*
 * Fills a tile with component planes from one region of the image. Each row is first located, and
 * completed in a spare row where the region reaches beyond the image; then it is converted to luma
 * and chroma. The 8-bit path subsamples during the conversion, while the 12-bit path converts at
 * full size and shrinks the chroma planes afterwards. Both rely on the region starting inside the
 * image, since padding repeats a pixel that must exist.
 */
#include "jpeg/encode/tile.h"

#include <algorithm>

namespace {

constexpr int MAX_12BIT = 4095;

// The part of a row of the region that the image has.
template <typename Sample>
struct source_run {
  const Sample* samples;
  int32_t pixels;
};

template <typename Sample>
source_run<Sample> locate_row(const jpeg_encoder* encoder, jpeg_enc_region region, int row) {
  const pxcr_image* image = encoder->image;
  const bool covered = encoder->flags & JPEG_ENC_NO_PAD;
  // In an image 13 rows high, row 7 of a region at y 8 is held at row 12. With JPEG_ENC_NO_PAD the
  // rows and columns beyond the image are read from memory as they are.
  const int32_t y = covered ? region.y + row : std::min(region.y + row, image->height - 1);
  return {pxcr_image_row<Sample>(image, y) + region.x * image->channels,
          covered ? region.width : std::min(region.width, image->width - region.x)};
}

template <typename Sample>
void repeat_last_pixel(Sample* row, int channels, int32_t pixels, int32_t width) {
  // Going forwards matters: each sample copies the one a pixel before it, which this loop may just
  // have written, so one pixel spreads to the full width.
  for (int32_t i = pixels * channels; i < width * channels; ++i) row[i] = row[i - channels];
}

// A row of the region, whole: in the image itself where that has it all, else in `spare`.
const uint8_t* whole_row(uint8_t* spare, const jpeg_encoder* encoder, jpeg_enc_region region, int row) {
  const auto [samples, pixels] = locate_row<uint8_t>(encoder, region, row);
  // The usual case costs no copy. Callers get a pointer that may lead into the image, hence const.
  if (pixels == region.width) return samples;
  std::copy_n(samples, pixels * encoder->ncomps, spare);
  repeat_last_pixel(spare, encoder->ncomps, pixels, region.width);
  return spare;
}

template <typename Source>
PXCR_INLINE void clamp_to_12bit(int16_t* __restrict dst, const Source* __restrict src, int32_t count) {
  // The comparison is made in the source's own type: 60000 as uint16_t becomes 4095, and -5 as
  // int16_t becomes 0.
  for (int32_t i = 0; i < count; ++i) dst[i] = std::min<Source>(std::max<Source>(src[i], 0), MAX_12BIT);
}

// Samples beyond 12 bits would give coefficients that no table has a code for.
template <typename Source>
void copy_clamped_row(int16_t* dst, const jpeg_encoder* encoder, jpeg_enc_region region, int row) {
  const source_run<Source> run = locate_row<Source>(encoder, region, row);
  PXCR_VECTORISED(clamp_to_12bit(dst, run.samples, run.pixels * encoder->ncomps));
  repeat_last_pixel(dst, encoder->ncomps, run.pixels, region.width);
}

PXCR_INLINE void complement(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = 255 - src[i];
}

PXCR_INLINE void take_first_bytes(uint8_t* __restrict dst, const uint8_t* __restrict pixels, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = pixels[4 * i];
}

// Colour goes to the first three planes, and alpha or black to the fourth.
void convert_four_channels(jpeg_enc_tile<uint8_t>& tile, int row, const uint8_t* src, int32_t n,
                           pxcr_format format) {
  auto& [y, cb, cr, fourth] = tile.planes;
  // The second spare row, because `src` may already be the first one, holding a padded row.
  uint8_t* spare = tile.spare_rows[1];
  if (format == PXCR_FORMAT_CMYK) {
    // Files with an Adobe segment hold their inks inverted.
    PXCR_VECTORISED(complement(spare, src, 4 * n));
    pxcr_jpeg_cmyk_to_ycck(y[row], cb[row], cr[row], fourth[row], spare, n);
    return;
  }
  if (format == PXCR_FORMAT_RGBA) {
    // Reversal turns R, G, B, A into A, B, G, R. Alpha then comes first as in the other formats,
    // and the xBGR converter fits.
    pxcr_pixel32_reverse_bytes(spare, src, n, 1, 0, 0);
    src = spare;
  }
  const auto convert = format == PXCR_FORMAT_ARGB ? pxcr_jpeg_xrgb_to_ycbcr444 : pxcr_jpeg_xbgr_to_ycbcr444;
  convert(y[row], cb[row], cr[row], src, n);
  uint8_t* alpha = fourth[row];
  PXCR_VECTORISED(take_first_bytes(alpha, src, n));
}

}  // namespace

void jpeg_enc_fill_tile(jpeg_enc_tile<uint8_t>& tile, const jpeg_encoder* encoder, jpeg_enc_region region) {
  auto& [y, cb, cr, fourth] = tile.planes;
  const int32_t n = region.width;
  // A pass makes one row of chroma and v_samp rows of luma.
  for (int row = 0; row < 8; ++row) {  // of chroma
    const int top = row * encoder->v_samp;
    const uint8_t* src = whole_row(tile.spare_rows[0], encoder, region, top);
    // The branches for one and four components write a single luma row per pass, so they count on
    // a v_samp of 1.
    if (encoder->ncomps == 1) {
      std::copy_n(src, n, y[row]);
    } else if (encoder->ncomps == 4) {
      convert_four_channels(tile, row, src, n, encoder->image->format);
    } else if (encoder->h_samp == 1) {
      pxcr_jpeg_rgb_to_ycbcr444(y[row], cb[row], cr[row], src, n);
    } else if (encoder->v_samp == 1) {
      pxcr_jpeg_rgb_to_ycbcr422(y[row], cb[row], cr[row], src, n);
    } else {
      // Both source rows are needed at once, and each may have been padded, so they must not share
      // a spare row.
      const uint8_t* below = whole_row(tile.spare_rows[1], encoder, region, top + 1);
      pxcr_jpeg_rgb_to_ycbcr420(y[top], y[top + 1], cb[row], cr[row], src, below, n);
    }
  }
}

void jpeg_enc_fill_tile(jpeg_enc_tile<int16_t>& tile, const jpeg_encoder* encoder, jpeg_enc_region region) {
  auto& [y, cb, cr, unused] = tile.planes;
  const int32_t n = region.width;
  const auto copy_row =
      encoder->image->type == PXCR_TYPE_U16 ? copy_clamped_row<uint16_t> : copy_clamped_row<int16_t>;
  // Chroma is written for all these rows too, at full width, and is reduced only once the planes
  // are complete.
  for (int row = 0; row < 8 * encoder->v_samp; ++row) {
    if (encoder->ncomps == 1) {
      copy_row(y[row], encoder, region, row);
    } else {
      copy_row(tile.spare_rows[0], encoder, region, row);
      pxcr_jpeg_rgb_to_ycbcr_12bit(y[row], cb[row], cr[row], tile.spare_rows[0], n);
    }
  }
  if (encoder->h_samp == 1) return;
  for (auto* chroma : {cb, cr}) {
    for (int row = 0; row < 8; ++row) {
      if (encoder->v_samp == 1) {
        pxcr_downsample2x1_s16(chroma[row], chroma[row], n);
      } else {
        // Working in place is sound only from the top down: row 3 is made from rows 6 and 7, and
        // overwrites a row that was used up when row 1 was made.
        pxcr_downsample2x2_s16(chroma[row], chroma[2 * row], chroma[2 * row + 1], n);
      }
    }
  }
}
