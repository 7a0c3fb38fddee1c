// Lossless frames (T.81 Annex H): one scan that interleaves all components. The differences of a row are
// decoded first, and a kernel for the scan's predictor then adds them to their predictions.

#include <algorithm>
#include <array>

#include "jpeg/decode/lossless_output.h"
#include "jpeg/decode/paths.h"
#include "jpeg/predictors.h"

namespace {

using scan_tables = jpeg_per_component<const jpeg_huff_dec_table*>;

// Category 16 is the difference 32768 and has no magnitude bits (T.81 H.1.2.2); higher ones are taken alike.
PXCR_INLINE int16_t decode_difference(jpeg_bits& bits, const jpeg_huff_dec_table& table) {
  const jpeg_huff_value found = table.values[jpeg_bits_peek(bits, JPEG_HUFF_LOOKAHEAD)];
  if (found.length != 0 && found.run == 0) [[likely]] {
    jpeg_bits_skip(bits, found.length);
    return found.value;
  }
  jpeg_bits_load(bits);
  const uint32_t category = jpeg_huff_decode_symbol(bits, table);
  const int16_t difference =
      category > 15 ? INT16_MIN : jpeg_extend(jpeg_bits_take(bits, category), category);
  jpeg_bits_load(bits);
  return difference;
}

template <int Channels>
PXCR_INLINE void jpeg_dec_decode_diffs(jpeg_bits& position, int16_t* diffs, int32_t count,
                                       scan_tables tables) {
  static_assert(Channels <= JPEG_VALUES_PER_LOAD);
  jpeg_bits bits = position;
  for (const int16_t* end = diffs + count; diffs < end; diffs += Channels) {
    jpeg_bits_load(bits);
#pragma GCC unroll 4
    for (int c = 0; c < Channels; ++c) diffs[c] = decode_difference(bits, *tables[c]);
  }
  position = bits;
}

// Reconstructs a row from its second pixel on. Sums wrap at the width of the sample type.
template <typename Sample, int Channels, int Predictor>
void jpeg_dec_unpredict(Sample* __restrict row, const Sample* above, const int16_t* diffs, ptrdiff_t count) {
  std::array<Sample, Channels> left;
  std::copy_n(row, Channels, left.begin());
  for (ptrdiff_t i = Channels; i < count; i += Channels) {
#pragma GCC unroll 4
    for (int c = 0; c < Channels; ++c) {
      const int32_t rb = Predictor > JPEG_PREDICTOR_LEFT ? above[i + c] : 0;
      const int32_t rc = Predictor > JPEG_PREDICTOR_LEFT ? above[i + c - Channels] : 0;
      row[i + c] = left[c] = jpeg_predict<Predictor>(left[c], rb, rc) + diffs[i + c];
    }
  }
}

// Predictions work on the samples as coded, so the point transform is undone only when all are there.
template <typename Sample>
void undo_point_transform(pxcr_image* image, int32_t shift) {
  const int32_t count = image->width * image->channels;
  for (int32_t y = 0; y < image->height; ++y) {
    Sample* row = pxcr_image_row<Sample>(image, y);
    for (int32_t i = 0; i < count; ++i) row[i] <<= shift;
  }
}

// A restart interval is a whole number of rows (T.81 H.1.1). 0 for one that is not.
int32_t rows_per_interval(const jpeg_decoder& decoder) {
  const int32_t pixels = decoder.restart_interval;
  if (pixels == 0 || pixels / decoder.frame_width >= decoder.frame_height) return decoder.frame_height;
  return pixels % decoder.frame_width == 0 ? pixels / decoder.frame_width : 0;
}

template <typename Sample, int Channels>
void decode_rows(jpeg_decoder& decoder, const scan_tables& tables, int16_t* diffs) {
  static constexpr auto unpredict =
      jpeg_predictor_kernels([]<int Predictor> { return jpeg_dec_unpredict<Sample, Channels, Predictor>; });
  pxcr_image* image = jpeg_dec_lossless_target(decoder);
  const int32_t count = image->width * Channels;
  const int32_t interval = rows_per_interval(decoder);
  const int32_t mid_range = 1 << (decoder.precision - decoder.al - 1);
  jpeg_bits bits = jpeg_bitreader_reset(decoder.bits);
  for (int32_t y = 0; y < image->height; ++y) {
    const bool starts_interval = y % interval == 0;
    if (starts_interval && y > 0) bits = jpeg_bitreader_restart(decoder.bits);
    PXCR_VECTORISED(jpeg_dec_decode_diffs<Channels>(bits, diffs, count, tables));

    Sample* row = pxcr_image_row<Sample>(image, y);
    const Sample* above = starts_interval ? nullptr : pxcr_image_row<Sample>(image, y - 1);
    for (int c = 0; c < Channels; ++c) row[c] = (above ? above[c] : mid_range) + diffs[c];
    unpredict[above ? decoder.ss : JPEG_PREDICTOR_LEFT](row, above, diffs, count);
  }
  if (decoder.al > 0) undo_point_transform<Sample>(image, decoder.al);
}

using row_decoder = void (*)(jpeg_decoder&, const scan_tables&, int16_t*);

// Null for the layouts that are not decoded.
row_decoder choose_row_decoder(const jpeg_decoder& decoder) {
  const bool wide = jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION);
  switch (decoder.nf) {
    case 1: return wide ? decode_rows<uint16_t, 1> : decode_rows<uint8_t, 1>;
    case 3: return wide ? decode_rows<uint16_t, 3> : decode_rows<uint8_t, 3>;
    case 4: return wide ? nullptr : decode_rows<uint8_t, 4>;
    default: return nullptr;
  }
}

bool scan_is_supported(const jpeg_decoder& decoder) {
  return jpeg_dec_lossless_frame_is_supported(decoder) && decoder.ns == decoder.nf &&
         decoder.ss < JPEG_PREDICTORS && decoder.al < decoder.precision && rows_per_interval(decoder) > 0;
}

}  // namespace

bool jpeg_dec_lossless_scan(jpeg_decoder& decoder) {
  const row_decoder decode = choose_row_decoder(decoder);
  if (!decode || !scan_is_supported(decoder)) return false;
  scan_tables tables{};
  for (int k = 0; k < decoder.ns; ++k) {
    tables[k] = jpeg_dec_scan_dc(decoder, k);
    if (!tables[k]) return false;
  }
  const int32_t width = decoder.frame_width;
  const heap_array<int16_t> diffs = heap_array_new<int16_t>(width, decoder.nf);
  if (!diffs || !jpeg_dec_obtain_lossless_images(decoder, decoder.nf, width, width)) return false;
  decode(decoder, tables, diffs.data());
  decoder.comps_done = decoder.nf;
  return true;
}
