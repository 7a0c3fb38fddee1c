// The scans of a JPEG-LS frame (T.87). Each line goes into its channel of the image as soon as it is decoded,
// however the components are spread over scans.

#include <algorithm>

#include "jpeg/decode/lossless_output.h"
#include "jpeg/decode/paths.h"
#include "jpeg/decode/segments.h"
#include "jpeg/ls/kept_scan.h"
#include "jpeg/ls/line_decoder.h"
#include "jpeg/ls/mapping.h"
#include "jpeg/markers.h"

namespace {

struct ls_scan {
  jpeg_decoder& decoder;
  jpeg_stream_buf* stream;  // the decoder's, or one over the scan's kept data
  const jpegls_mapping_table* map = nullptr;
  jpeg_per_component<int32_t> channels{};  // of the image, by scan position
  heap_object<jpegls_state> state{};
  heap_array<int8_t> region_table{};
  jpegls_reader reader{};
};

bool scan_is_supported(const jpeg_decoder& decoder) {
  return jpeg_dec_lossless_frame_is_supported(decoder) && decoder.ns <= decoder.nf - decoder.comps_done &&
         decoder.ls_pt == 0 && (decoder.nf == 1 || decoder.ls_ilv <= JPEGLS_ILV_SAMPLE) &&
         jpegls_parameters_are_legal(decoder.precision, decoder.ls_presets, decoder.ls_near);
}

// Only one-component frames are mapped. In T.87 a selector of 0 means no table, but stored files use 0 as an
// identifier too. False when the scan selects a table that is not there.
bool select_mapping_table(ls_scan& scan) {
  const jpeg_decoder& decoder = scan.decoder;
  scan.map = jpeg_dec_selected_map(decoder);
  return scan.map || decoder.nf > 1 || decoder.scan_tm[0] == 0;
}

// Among the components that no scan has coded: the one that the selector names, or else the first.
int32_t claim_component(jpeg_decoder& decoder, int32_t selector) {
  int32_t claimed = -1;
  for (int32_t c = 0; c < decoder.nf; ++c) {
    if (decoder.ls_coded[c]) continue;
    if (claimed < 0 || (decoder.comp_id[c] == selector && decoder.comp_id[claimed] != selector)) claimed = c;
  }
  decoder.ls_coded[claimed] = true;
  return claimed;
}

// Callers are told the stride, so the rounding of each kind of row is fixed.
bool obtain_images(const ls_scan& scan) {
  jpeg_decoder& decoder = scan.decoder;
  const int32_t channels = scan.map ? scan.map->width : decoder.nf;
  const int32_t pixels_in_8_bytes = 8 / pxcr_element_size(jpeg_dec_sample_type(decoder));
  return jpeg_dec_obtain_lossless_images(decoder, channels,
                                         jpeg_round_up(decoder.frame_width, pixels_in_8_bytes),
                                         jpeg_round_up(decoder.frame_width, 8));
}

bool begin_scan(ls_scan& scan) {
  jpeg_decoder& decoder = scan.decoder;
  if (!scan_is_supported(decoder) || !select_mapping_table(scan)) return false;
  if (decoder.comps_done == 0 && !obtain_images(scan)) return false;
  for (int32_t k = 0; k < decoder.ns; ++k) scan.channels[k] = claim_component(decoder, decoder.scan_cs[k]);
  return true;
}

// A fresh coding state, and a reader at the start of the data.
bool begin_coding(ls_scan& scan, jpegls_defaults defaults) {
  const jpeg_decoder& decoder = scan.decoder;
  const jpegls_parameters parameters =
      jpegls_derive_parameters(decoder.precision, decoder.ls_presets, decoder.ls_near, defaults);
  scan.state = jpegls_state_create(parameters, decoder.frame_width, decoder.ns);
  if (!scan.state) return false;
  scan.region_table = jpegls_dec_region_table(*scan.state);
  if (!scan.region_table) return false;
  if (scan.reader.buffer) {
    jpegls_reader_restart(scan.reader);
    return true;
  }
  return jpegls_reader_create(scan.reader, decoder.frame_width * decoder.ns);
}

void decode_row(ls_scan& scan) {
  const jpeg_decoder& decoder = scan.decoder;
  if (decoder.nf > 1 && decoder.ls_ilv == JPEGLS_ILV_SAMPLE)
    return jpegls_dec_pixels(*scan.state, scan.region_table.data(), scan.reader.bits, decoder.ns);
  for (int32_t k = 0; k < decoder.ns; ++k)
    jpegls_dec_line(*scan.state, scan.region_table.data(), scan.reader.bits, k);
}

template <typename Sample>
void store_line(pxcr_image* image, int32_t y, int32_t channel, const uint16_t* line) {
  Sample* samples = pxcr_image_row<Sample>(image, y) + channel;
  const ptrdiff_t width = image->width;
  const ptrdiff_t step = image->channels;
  for (ptrdiff_t x = 0; x < width; ++x) samples[x * step] = line[x];
}

bool store_row(const ls_scan& scan, int32_t y) {
  pxcr_image* image = jpeg_dec_lossless_target(scan.decoder);
  if (scan.map) return jpegls_map_line(image, y, scan.state->components[0].current, *scan.map);
  const auto store = image->type == PXCR_TYPE_U8 ? store_line<uint8_t> : store_line<uint16_t>;
  for (int32_t k = 0; k < scan.decoder.ns; ++k)
    store(image, y, scan.channels[k], scan.state->components[k].current);
  return true;
}

// The wrong thresholds give noise, and the only sign of it is that the data does not end with the picture.
bool must_end_exactly(const jpeg_decoder& decoder) {
  return jpegls_thresholds_are_ambiguous(decoder.precision, decoder.ls_presets);
}

// The rows of one restart interval. Those for which no data is left stay blank.
bool decode_segment(ls_scan& scan, int32_t top, int32_t bottom) {
  jpeg_stream_buf& stream = *scan.stream;
  int32_t y = top;
  for (; y < bottom && jpegls_dec_fill(scan.reader, stream); ++y) {
    decode_row(scan);
    if (!store_row(scan, y)) return false;
  }
  return !must_end_exactly(scan.decoder) ||
         (y == bottom && jpegls_reader_ended_at_marker(scan.reader, stream));
}

// Coding starts afresh behind a restart marker (T.87 D.2). False when the data ends instead.
bool restart(ls_scan& scan) {
  if (!jpeg_is_restart_marker(jpeg_dec_find_marker(*scan.stream))) return false;
  jpeg_dec_next_marker(*scan.stream);
  jpegls_reader_restart(scan.reader);
  jpegls_state_reset(*scan.state);
  return true;
}

bool jpegls_dec_scan(ls_scan& scan) {
  const jpeg_decoder& decoder = scan.decoder;
  const int32_t height = decoder.frame_height;
  const int32_t interval = decoder.restart_interval > 0 ? decoder.restart_interval : height;
  for (int32_t top = 0; top < height; top += interval) {
    if (top > 0 && !restart(scan)) return !must_end_exactly(decoder);
    if (!decode_segment(scan, top, std::min(top + interval, height))) return false;
  }
  return true;
}

// The most bytes that the data of a scan can take: every sample at its longest code, every byte stuffed, and
// a restart marker after every line.
int64_t most_scan_bytes(const jpeg_decoder& decoder, const jpegls_reader& reader) {
  constexpr int64_t restart_and_padding = 4;
  return (2 * static_cast<int64_t>(reader.line_bytes) + restart_and_padding) * decoder.frame_height;
}

// Beyond 12 bits, thresholds left unstated are ours in the files that our encoder wrote, and T.87's in those
// of other encoders. Only the right ones end the data with the picture, so the scan is kept and decoded with
// each in turn until one does.
bool decode_with_either_defaults(ls_scan& scan) {
  jpegls_kept_scan kept;
  if (!begin_coding(scan, JPEGLS_OWN_DEFAULTS) ||
      !jpegls_keep_scan(kept, scan.decoder.stream, most_scan_bytes(scan.decoder, scan.reader)))
    return false;
  for (const jpegls_defaults defaults : {JPEGLS_OWN_DEFAULTS, JPEGLS_STANDARD_DEFAULTS}) {
    jpeg_stream_buf stream = jpegls_kept_stream(kept);
    scan.stream = &stream;
    if (defaults != JPEGLS_OWN_DEFAULTS && !begin_coding(scan, defaults)) return false;
    if (jpegls_dec_scan(scan)) return true;
  }
  return false;
}

}  // namespace

bool jpeg_dec_ls_decode(jpeg_decoder& decoder) {
  ls_scan scan{decoder, &decoder.stream};
  if (!begin_scan(scan)) return false;
  if (must_end_exactly(decoder)) {
    if (!decode_with_either_defaults(scan)) return false;
  } else if (!begin_coding(scan, JPEGLS_OWN_DEFAULTS) || !jpegls_dec_scan(scan)) {
    return false;
  }
  decoder.comps_done += decoder.ns;
  return true;
}
