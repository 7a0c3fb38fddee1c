#include "jpeg/decode/bitreader.h"

#include <algorithm>
#include <cstring>

#include "jpeg/decode/segments.h"
#include "jpeg/markers.h"

namespace {

// Few enough that a stream of short restart intervals does not spend its time clearing them.
constexpr int ZEROS_PER_REFILL = 64;

// Copies data until `out` reaches `full` or the window stands on a marker. Returns the end of the copy.
uint8_t* unstuff(jpeg_stream_buf& stream, uint8_t* out, const uint8_t* full) {
  while (out < full) {
    // Two bytes tell a stuffed 0xFF from a marker, and a segment is always followed by that many.
    if (stream.end - stream.pos < 2) jpeg_stream_gather(stream, 2);
    const uint8_t* in = stream.buf + stream.pos;
    if (in[0] == JPEG_MARKER_PREFIX) {
      if (in[1] != 0) break;
      *out++ = JPEG_MARKER_PREFIX;
      stream.pos += 2;
      continue;
    }
    const ptrdiff_t most = std::min<ptrdiff_t>(stream.end - stream.pos, full - out);
    const auto* prefix = static_cast<const uint8_t*>(std::memchr(in, JPEG_MARKER_PREFIX, most));
    const ptrdiff_t run = prefix ? prefix - in : most;
    out = std::copy_n(in, run, out);
    stream.pos += run;
  }
  return out;
}

}  // namespace

const uint8_t* jpeg_bitreader_refill(jpeg_bitreader& reader, const uint8_t* next) {
  uint8_t* front = reader.clean.data();
  const uint8_t* full = front + reader.clean.size() - ZEROS_PER_REFILL;
  const ptrdiff_t tail = reader.last_word + sizeof(uint64_t) - next;
  std::memmove(front, next, tail);
  uint8_t* end = unstuff(*reader.stream, front + tail, full);
  if (end == front + tail) reader.missing_bytes += ZEROS_PER_REFILL;
  if (end < full) end = std::fill_n(end, ZEROS_PER_REFILL, 0);
  reader.last_word = end - sizeof(uint64_t);
  return front;
}

void jpeg_bitreader_pass_restart(jpeg_bitreader& reader) {
  if (jpeg_is_restart_marker(jpeg_dec_find_marker(*reader.stream))) reader.stream->pos += 2;
}
