// The scans of a JPEG-LS frame (T.87). Each line goes into its channel of the image as soon as it is decoded,
// however the components are spread over scans.

#include <algorithm>
#include <cstdint>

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

  // Where the thresholds are in doubt, the scan is read both ways, and neither reading may run out of data.
  // The second is compared with the first, which the image holds, instead of being stored.
  bool read_both_ways = false;
  bool comparing = false;
  bool differs = false;
};

// How the data of a restart interval ends.
enum class interval_end : uint8_t {
  at_marker,  // after its last line, padded with 0 bits (T.87 A.1)
  cut,        // with the input: the lines not reached stay blank
  broken,     // anywhere else, or at a code that no encoder writes
};

bool scan_is_supported(const jpeg_decoder& decoder) {
  return jpeg_dec_lossless_frame_is_supported(decoder) && decoder.ns <= decoder.nf - decoder.comps_done &&
         decoder.ls_pt == 0 && (decoder.nf == 1 || decoder.ls_ilv <= JPEGLS_ILV_SAMPLE) &&
         jpegls_parameters_are_legal(decoder.precision, decoder.ls_presets, decoder.ls_near) &&
         jpeg_dec_ls_transform_is_undone(decoder);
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
  if (decoder.ls_ilv == JPEGLS_ILV_SAMPLE)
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
  jpeg_decoder& decoder = scan.decoder;
  pxcr_image* image = jpeg_dec_lossless_target(decoder);
  if (scan.map) return jpegls_map_line(image, y, scan.state->components[0].current, *scan.map);
  const auto store = image->type == PXCR_TYPE_U8 ? store_line<uint8_t> : store_line<uint16_t>;
  for (int32_t k = 0; k < decoder.ns; ++k) {
    store(image, y, scan.channels[k], scan.state->components[k].current);
    decoder.ls_rows[scan.channels[k]] = y + 1;
  }
  return true;
}

// Only frames beyond 12 bits are compared, so their samples are of 16 bits.
bool line_differs(const pxcr_image* image, int32_t y, int32_t channel, const uint16_t* line) {
  const uint16_t* samples = pxcr_image_row<uint16_t>(image, y) + channel;
  const ptrdiff_t step = image->channels;
  for (ptrdiff_t x = 0; x < image->width; ++x) {
    if (samples[x * step] != line[x]) return true;
  }
  return false;
}

// Scans that are read twice are never mapped, so the image holds their samples as decoded.
void compare_row(ls_scan& scan, int32_t y) {
  const pxcr_image* image = jpeg_dec_lossless_target(scan.decoder);
  for (int32_t k = 0; k < scan.decoder.ns; ++k)
    scan.differs |= line_differs(image, y, scan.channels[k], scan.state->components[k].current);
}

// Whether the stream stands on the EOI that its fills make up once the input has ended.
bool at_end_of_input(jpeg_stream_buf& stream) {
  constexpr int32_t marker_bytes = 2;
  return jpeg_dec_find_marker(stream) == JPEG_EOI && jpeg_stream_unread(stream) < marker_bytes;
}

// The data has run out before the lines of the interval. A stream that is cut short keeps the lines read so
// far. A marker stands where data is due, and a scan read both ways must end at a marker of its own: a
// reading that runs out with the data could fit by chance.
interval_end end_of_data(const ls_scan& scan) {
  return at_end_of_input(*scan.stream) && !scan.read_both_ways ? interval_end::cut : interval_end::broken;
}

// The rows of one restart interval. Its data must hold them and end with them, unless the stream is cut.
interval_end decode_segment(ls_scan& scan, int32_t top, int32_t bottom) {
  jpeg_stream_buf& stream = *scan.stream;
  for (int32_t y = top; y < bottom; ++y) {
    if (!jpegls_dec_fill(scan.reader, stream)) return end_of_data(scan);
    scan.state->fault_end = SIZE_MAX;
    decode_row(scan);
    if (scan.state->fault_end <= scan.reader.end) return interval_end::broken;
    if (scan.comparing) {
      compare_row(scan, y);
    } else if (!store_row(scan, y)) {
      return interval_end::broken;
    }
    if (jpegls_reader_overran(scan.reader)) return end_of_data(scan);
  }
  if (jpegls_reader_ended_at_marker(scan.reader, stream)) return interval_end::at_marker;
  return jpegls_reader_overran(scan.reader) ? end_of_data(scan) : interval_end::broken;
}

// Coding starts afresh behind a restart marker (T.87 D.2). Where there is none, the data has run out.
interval_end restart(ls_scan& scan) {
  if (!jpeg_is_restart_marker(jpeg_dec_find_marker(*scan.stream))) return end_of_data(scan);
  jpeg_dec_next_marker(*scan.stream);
  jpegls_reader_restart(scan.reader);
  jpegls_state_reset(*scan.state);
  return interval_end::at_marker;
}

bool jpegls_dec_scan(ls_scan& scan) {
  const jpeg_decoder& decoder = scan.decoder;
  const int32_t height = decoder.frame_height;
  const int32_t interval = decoder.restart_interval > 0 ? decoder.restart_interval : height;
  for (int32_t top = 0; top < height; top += interval) {
    interval_end end = top > 0 ? restart(scan) : interval_end::at_marker;
    if (end == interval_end::at_marker) end = decode_segment(scan, top, std::min(top + interval, height));
    if (end != interval_end::at_marker) return end == interval_end::cut;
  }
  return true;
}

// The most bytes that the data of a scan can take: every sample at its longest code, every byte stuffed, and
// a restart marker after every line.
int64_t most_scan_bytes(const jpeg_decoder& decoder, const jpegls_reader& reader) {
  constexpr int64_t restart_and_padding = 4;
  return (2 * static_cast<int64_t>(reader.line_bytes) + restart_and_padding) * decoder.frame_height;
}

// Our encoder wrote lossless frames of one scan, its components interleaved by line; it restarted only before
// every line of more than 32767 samples, wrote an Adobe segment only for four components, no LSE segment
// until it stated all its thresholds, and never a colour transform. A frame laid out otherwise was not coded
// with our thresholds. An LSE segment that states every value as 0 asks for the defaults, which are then
// T.87's.
bool could_be_ours(const jpeg_decoder& decoder) {
  constexpr int32_t longest_line_without_restarts = 32767;
  const int32_t interleave = decoder.nf > 1 ? JPEGLS_ILV_LINE : JPEGLS_ILV_NONE;
  const bool restarts_as_ours =
      decoder.restart_interval == 0 ||
      (decoder.restart_interval == 1 && decoder.frame_width > longest_line_without_restarts);
  const bool segments_as_ours = (!jpeg_dec_has(decoder, JPEG_DEC_ADOBE) || decoder.nf == 4) &&
                                !jpeg_dec_has(decoder, JPEG_DEC_LS_PRESETS | JPEG_DEC_LS_TRANSFORM) &&
                                !decoder.maps;
  return decoder.ls_near == 0 && decoder.ns == decoder.nf && decoder.ls_ilv == interleave &&
         restarts_as_ours && segments_as_ours;
}

// Beyond 12 bits, thresholds left unstated are ours in the files that our encoder once wrote without them,
// and T.87's in those of other encoders. In a frame laid out as ours were, the wrong ones soon give codes
// that no encoder writes, or data that does not end with the picture, so the scan is kept and read with each.
// Where both fit and give different samples, nothing tells which is meant, and the frame gives no image
// rather than a guess.
bool decode_by_the_evidence(ls_scan& scan) {
  jpegls_kept_scan kept;
  if (!begin_coding(scan, JPEGLS_OWN_DEFAULTS) ||
      !jpegls_keep_scan(kept, scan.decoder.stream, most_scan_bytes(scan.decoder, scan.reader)))
    return false;
  // The kept data ends as if cut; only a marker in the stream behind it shows that it was not.
  if (at_end_of_input(scan.decoder.stream)) return false;
  scan.read_both_ways = true;
  int32_t fitting = 0;
  for (const jpegls_defaults defaults : {JPEGLS_STANDARD_DEFAULTS, JPEGLS_OWN_DEFAULTS}) {
    jpeg_stream_buf stream = jpegls_kept_stream(kept);
    scan.stream = &stream;
    scan.comparing = fitting > 0;
    if (!begin_coding(scan, defaults)) return false;
    fitting += jpegls_dec_scan(scan);
  }
  return fitting == 1 || (fitting == 2 && !scan.differs);
}

}  // namespace

bool jpeg_dec_ls_decode(jpeg_decoder& decoder) {
  ls_scan scan{decoder, &decoder.stream};
  if (!begin_scan(scan)) return false;
  const bool in_doubt =
      jpegls_thresholds_are_ambiguous(decoder.precision, decoder.ls_presets, decoder.ls_near);
  if (in_doubt && could_be_ours(decoder)) {
    if (!decode_by_the_evidence(scan)) return false;
  } else if (!begin_coding(scan, in_doubt ? JPEGLS_STANDARD_DEFAULTS : JPEGLS_OWN_DEFAULTS) ||
             !jpegls_dec_scan(scan)) {
    return false;
  }
  decoder.comps_done += decoder.ns;
  return true;
}
