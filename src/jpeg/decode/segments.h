// Markers and marker segments (T.81 B.2). Each reader starts at the segment's length field; what it leaves
// unread is passed over by the search for the next marker.
#pragma once

#include <cstdint>

#include "jpeg/decode/decoder.h"
#include "jpeg/stream.h"

inline int32_t jpeg_dec_read_u8(jpeg_stream_buf& stream) {
  if (stream.pos >= stream.end) jpeg_stream_fill(stream);
  return stream.buf[stream.pos++];
}

inline int32_t jpeg_dec_read_u16(jpeg_stream_buf& stream) {
  const int32_t high = jpeg_dec_read_u8(stream);
  return high << 8 | jpeg_dec_read_u8(stream);
}

// Passes data and fill bytes up to the next marker, and returns its code. The window stays on its two bytes.
uint8_t jpeg_dec_find_marker(jpeg_stream_buf& stream);

// The same, stepping over the marker.
uint8_t jpeg_dec_next_marker(jpeg_stream_buf& stream);

// A count of 0 or less does nothing.
void jpeg_dec_skip(jpeg_stream_buf& stream, int32_t count);
void jpeg_dec_skip_segment(jpeg_stream_buf& stream);

// False for a header with no components, or more than the decoder has room for.
bool jpeg_dec_read_sof(jpeg_decoder& decoder);
bool jpeg_dec_read_sos(jpeg_decoder& decoder);

// A table that cannot be used is left undefined, which matters only if a scan selects it.
void jpeg_dec_read_dqt(jpeg_decoder& decoder);
void jpeg_dec_read_dht(jpeg_decoder& decoder);

void jpeg_dec_read_dri(jpeg_decoder& decoder);
void jpeg_dec_read_app0(jpeg_decoder& decoder);
void jpeg_dec_read_app14(jpeg_decoder& decoder);
// Notes the colour transform that a JPEG-LS encoder names, until the frame is complete.
void jpeg_dec_read_app8(jpeg_decoder& decoder);
