/*
 * Gathers the stream's bytes in a buffer and flushes it when a write finds it full. After a
 * failure writes go on but their bytes are dropped, so `failed` can be looked at later instead of
 * after each call.
 */
#include "jpeg/encode/output.h"

#include <algorithm>
#include <cstring>

#include "jpeg/markers.h"

void jpeg_enc_drain(jpeg_enc_output* out) {
  jpeg_stream_buf& stream = out->stream;
  while (stream.pos > 0 && !out->failed) out->failed = !jpeg_stream_flush(stream);
  // Also empties the buffer after a failure, or jpeg_enc_put_byte would write past its end.
  stream.pos = 0;
}

void jpeg_enc_put_bytes(jpeg_enc_output* out, const uint8_t* bytes, int32_t count) {
  jpeg_stream_buf& stream = out->stream;
  while (count > 0) {
    if (stream.pos == stream.end) jpeg_enc_drain(out);
    const int32_t piece = std::min(count, stream.end - stream.pos);
    std::memcpy(stream.buf + stream.pos, bytes, piece);
    stream.pos += piece;
    bytes += piece;
    count -= piece;
  }
}

void jpeg_enc_put_byte(jpeg_enc_output* out, uint8_t byte) {
  jpeg_stream_buf& stream = out->stream;
  if (stream.pos == stream.end) jpeg_enc_drain(out);
  stream.buf[stream.pos++] = byte;
}

void jpeg_enc_put_u16(jpeg_enc_output* out, uint16_t value) {
  jpeg_enc_put_byte(out, value >> 8);
  jpeg_enc_put_byte(out, value & 0xFF);
}

void jpeg_enc_put_marker(jpeg_enc_output* out, uint8_t code) {
  jpeg_enc_put_u16(out, JPEG_MARKER_PREFIX << 8 | code);
}
