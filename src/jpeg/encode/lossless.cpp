// The scan of a lossless frame (T.81 Annex H). The differences of a whole row are formed in vectors, and then
// either coded or counted.

#include <algorithm>
#include <span>

#include "jpeg/encode/channel_order.h"
#include "jpeg/encode/scans.h"
#include "jpeg/predictors.h"

namespace {

// From the second pixel on. Differences are kept modulo 2^16.
template <typename Sample, int Predictor>
PXCR_INLINE void subtract_predictions(int16_t* __restrict diffs, const Sample* row, const Sample* above,
                                      Sample mask, ptrdiff_t channels, ptrdiff_t count) {
  // Starts at the second pixel because the first has no left neighbour. Going back by `channels`
  // reaches the same channel of the pixel before.
  for (ptrdiff_t i = channels; i < count; ++i) {
    // A sample of 65535 predicted as 0 is stored as -1, which is the same difference modulo 2^16.
    diffs[i] = (row[i] & mask) -
               jpeg_predict<Predictor>(row[i - channels] & mask, above[i] & mask, above[i - channels] & mask);
  }
}

template <typename Sample, int Predictor>
void jpeg_enc_diff_row(std::span<int16_t> diffs, const Sample* row, const Sample* above, Sample mask,
                       int32_t channels) {
  PXCR_VECTORISED(
      subtract_predictions<Sample, Predictor>(diffs.data(), row, above, mask, channels, diffs.size()));
}

// Each channel is predicted from itself alone, so reordering differences is reordering samples.
void reorder_four_channels(std::span<int16_t> diffs, jpeg_channel_order order) {
  // The pixel is copied first, since writing in place would overwrite values still to be read.
  // With order {1, 2, 3, 0}, A R G B becomes R G B A.
  for (size_t i = 0; i < diffs.size(); i += 4) {
    const int16_t stored[] = {diffs[i], diffs[i + 1], diffs[i + 2], diffs[i + 3]};
    for (int c = 0; c < 4; ++c) diffs[i + c] = stored[order[c]];
  }
}

// Bits of a sample above the precision are dropped.
template <typename Sample>
void form_differences(const jpeg_encoder* encoder, int32_t y, std::span<int16_t> diffs) {
  static constexpr auto diff_row =
      jpeg_predictor_kernels([]<int Predictor> { return jpeg_enc_diff_row<Sample, Predictor>; });
  const auto mask = static_cast<Sample>((1 << encoder->precision) - 1);
  // Stands in for the missing neighbours of the very first pixel: 128 at 8 bits, 32768 at 16.
  const int32_t mid_range = 1 << (encoder->precision - 1);
  const Sample* row = pxcr_image_row<Sample>(encoder->image, y);
  // In row 0 this is the row itself, which keeps the pointer inside the image.
  const Sample* above = pxcr_image_row<Sample>(encoder->image, std::max(y - 1, 0));
  for (int32_t c = 0; c < encoder->ncomps; ++c)
    diffs[c] = (row[c] & mask) - (y > 0 ? above[c] & mask : mid_range);
  diff_row[y > 0 ? encoder->predictor : JPEG_PREDICTOR_LEFT](diffs, row, above, mask, encoder->ncomps);
}

// Holds one row at a time. False means only that memory ran out; a failed output ends the loop
// early but still returns true, and shows in out->failed.
bool for_each_row_of_differences(const jpeg_encoder* encoder, auto consume) {
  const heap_array<int16_t> diffs = heap_array_new<int16_t>(encoder->image->width, encoder->ncomps);
  if (!diffs) return false;
  // Signed 16-bit samples are read as unsigned too, so at precision 16 a sample of -1 counts as
  // 65535.
  const auto form = encoder->flags & JPEG_ENC_WIDE ? form_differences<uint16_t> : form_differences<uint8_t>;
  const jpeg_channel_order order = jpeg_enc_channel_order(encoder->image);
  for (int32_t y = 0; y < encoder->image->height && !encoder->out->failed; ++y) {
    form(encoder, y, diffs);
    if (order != JPEG_STORED_ORDER) reorder_four_channels(diffs, order);
    consume(diffs.data(), diffs.size());
  }
  return true;
}

}  // namespace

// Counts the same differences that the scan codes, so a table built from the counts has a code for
// each of them.
bool jpeg_enc_lossless_stats(const jpeg_encoder* encoder, jpeg_frequencies& frequencies) {
  return for_each_row_of_differences(
      encoder, [&](const int16_t* diffs, int32_t count) { jpeg_enc_count_diffs(frequencies, diffs, count); });
}

// All components share one table, the one jpeg_enc_table_of names outside DCT mode.
bool jpeg_enc_lossless_scan(const jpeg_encoder* encoder, jpeg_bitwriter* writer) {
  return for_each_row_of_differences(encoder, [&](const int16_t* diffs, int32_t count) {
    jpeg_bitwriter_put_diffs(writer, diffs, count, encoder->dc_tables[JPEG_ENC_LUMINANCE]);
  });
}
