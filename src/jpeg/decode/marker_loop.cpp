#include "jpeg/decode/marker_loop.h"

#include "jpeg/decode/paths.h"
#include "jpeg/decode/segments.h"
#include "jpeg/markers.h"

namespace {

constexpr int32_t SHORTEST_STREAM = 11;

// Whether the data ended within what has been read.
bool is_cut(const jpeg_decoder& decoder) { return jpeg_stream_unread(decoder.stream) < 0; }

// Whether the segment just read bears on the image: not once that is complete or lost, nor if it was cut
// short.
bool segment_matters(const jpeg_decoder& decoder) {
  return !jpeg_dec_is_complete(decoder) && !jpeg_dec_has(decoder, JPEG_DEC_FAILED) && !is_cut(decoder);
}

// Consumes nothing.
bool jpeg_dec_check_soi(jpeg_stream_buf& stream) {
  jpeg_stream_gather(stream, SHORTEST_STREAM);
  const uint8_t* start = stream.buf + stream.pos;
  return jpeg_stream_unread(stream) >= SHORTEST_STREAM && start[0] == JPEG_MARKER_PREFIX &&
         start[1] == JPEG_SOI && start[2] == JPEG_MARKER_PREFIX && start[3] >= JPEG_SOF0 &&
         start[3] != JPEG_MARKER_PREFIX;
}

// Arithmetic-coded and hierarchical frames count as unknown segments.
bool starts_frame(uint8_t marker) {
  return (marker >= JPEG_SOF0 && marker <= JPEG_SOF3) || marker == JPEG_SOF55;
}

uint32_t frame_flags(uint8_t marker) {
  switch (marker) {
    case JPEG_SOF2: return JPEG_DEC_PROGRESSIVE;
    case JPEG_SOF3: return JPEG_DEC_LOSSLESS;
    case JPEG_SOF55: return JPEG_DEC_LOSSLESS | JPEG_DEC_JPEGLS;
    default: return 0;
  }
}

// Reads tables and passes other segments, up to a frame header, a scan header or the end of the image.
void read_tables(jpeg_decoder& decoder) {
  for (;;) {
    const uint8_t marker = decoder.marker = jpeg_dec_next_marker(decoder.stream);
    if (starts_frame(marker) || marker == JPEG_SOS || marker == JPEG_EOI) return;
    if (marker == JPEG_SOI || jpeg_is_restart_marker(marker)) continue;  // these have no segment
    switch (marker) {
      case JPEG_DHT: jpeg_dec_read_dht(decoder); break;
      case JPEG_DQT: jpeg_dec_read_dqt(decoder); break;
      case JPEG_DRI: jpeg_dec_read_dri(decoder); break;
      case JPEG_APP0: jpeg_dec_read_app0(decoder); break;
      case JPEG_APP8: jpeg_dec_read_app8(decoder); break;
      case JPEG_APP14: jpeg_dec_read_app14(decoder); break;
      case JPEG_LSE:
        if (!jpeg_dec_read_lse(decoder) && segment_matters(decoder)) decoder.dec_flags |= JPEG_DEC_FAILED;
        break;
      default: jpeg_dec_skip_segment(decoder.stream);
    }
  }
}

bool jpeg_dec_decode_scan(jpeg_decoder& decoder) {
  if (decoder.frame_width == 0 || decoder.frame_height == 0) return false;
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS)) return jpeg_dec_ls_decode(decoder);
  if (jpeg_dec_has(decoder, JPEG_DEC_LOSSLESS)) return jpeg_dec_lossless_scan(decoder);
  if (jpeg_dec_has(decoder, JPEG_DEC_PROGRESSIVE)) return jpeg_dec_progressive_scan(decoder);
  return jpeg_dec_sequential_scan(decoder);
}

void read_scan(jpeg_decoder& decoder) {
  const bool valid = jpeg_dec_read_sos(decoder);
  if (!segment_matters(decoder)) return;
  if (!valid || !jpeg_dec_decode_scan(decoder)) decoder.dec_flags |= JPEG_DEC_FAILED;
}

// The header tells the channels of the image, which a mapping table sets, and what the components are, which
// a colour transform may leave unknown. The first scan's header settles both: it selects the table, and tells
// the coding and the interleaving that the transform needs. It is left to be read by the decoding.
void peek_scan_header(jpeg_decoder& decoder) {
  constexpr int32_t count_offset = 2;  // after the length
  constexpr int32_t longest = count_offset + 1 + 2 * JPEG_MAX_COMPONENTS + 3;
  jpeg_stream_gather(decoder.stream, longest);
  const uint8_t* header = decoder.stream.buf + decoder.stream.pos;
  const int32_t count = header[count_offset];
  if (count < 1 || count > JPEG_MAX_COMPONENTS) return;
  const uint8_t* components = header + count_offset + 1;
  decoder.ns = count;
  decoder.scan_tm[0] = components[1];
  decoder.ls_near = components[2 * count];
  decoder.ls_ilv = components[2 * count + 1];
}

}  // namespace

bool jpeg_dec_read_header(jpeg_decoder& decoder) {
  if (!jpeg_dec_check_soi(decoder.stream)) return false;
  read_tables(decoder);
  if (!starts_frame(decoder.marker)) return decoder.marker == JPEG_EOI;
  decoder.dec_flags |= frame_flags(decoder.marker);
  if (!jpeg_dec_read_sof(decoder) || is_cut(decoder)) return false;
  read_tables(decoder);
  if (starts_frame(decoder.marker)) return false;
  if (decoder.marker == JPEG_SOS && jpeg_dec_has(decoder, JPEG_DEC_JPEGLS)) peek_scan_header(decoder);
  return true;
}

// A second frame header ends the walk like an EOI: what follows it belongs to another picture.
void jpeg_dec_read_scans(jpeg_decoder& decoder) {
  while (decoder.marker == JPEG_SOS) {
    read_scan(decoder);
    read_tables(decoder);
  }
}
