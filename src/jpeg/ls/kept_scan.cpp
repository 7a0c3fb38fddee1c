#include "jpeg/ls/kept_scan.h"

#include <algorithm>
#include <cstring>

#include "jpeg/decode/segments.h"
#include "jpeg/markers.h"

namespace {

// The bytes beyond the data that a stream's readers may look at, and those that its end puts there.
constexpr int32_t TAIL = 16;
constexpr int32_t FIRST_CAPACITY = 65536;  // of data

int32_t read_nothing(void*, int32_t, int32_t, void*) { return 0; }

// The window grows by doubling, up to the room for `most` bytes of data.
bool append(jpegls_kept_scan& kept, const uint8_t* bytes, int32_t count, int32_t most) {
  if (count > most - kept.size) return false;
  const int32_t needed = JPEG_STREAM_CARRY + kept.size + count + TAIL;
  if (needed > kept.window.size()) {
    const int64_t doubled =
        std::min<int64_t>(2 * int64_t{kept.window.size()}, JPEG_STREAM_CARRY + most + TAIL);
    heap_array<uint8_t> larger = heap_array_new<uint8_t>(std::max<int64_t>(needed, doubled));
    if (!larger) return false;
    std::memcpy(larger.data(), kept.window.data(), JPEG_STREAM_CARRY + kept.size);
    kept.window = std::move(larger);
  }
  std::memcpy(&kept.window[JPEG_STREAM_CARRY + kept.size], bytes, count);
  kept.size += count;
  return true;
}

}  // namespace

bool jpegls_keep_scan(jpegls_kept_scan& kept, jpeg_stream_buf& stream, int64_t most) {
  const int32_t limit = static_cast<int32_t>(std::min<int64_t>(most, INT32_MAX - JPEG_STREAM_CARRY - TAIL));
  kept.size = 0;
  kept.ops = {.read = read_nothing};
  kept.window = heap_array_new<uint8_t>(JPEG_STREAM_CARRY + std::min(FIRST_CAPACITY, limit) + TAIL);
  if (!kept.window) return false;
  for (;;) {
    jpeg_stream_gather(stream, 2);
    const uint8_t* at = stream.buf + stream.pos;
    // Whatever comes before a 0xFF is data, and so is the byte after one when its top bit is 0 (T.87 A.1).
    const auto* prefix =
        static_cast<const uint8_t*>(std::memchr(at, JPEG_MARKER_PREFIX, stream.end - stream.pos));
    int32_t count = prefix ? static_cast<int32_t>(prefix - at) : stream.end - stream.pos;
    if (count == 0 && at[1] < JPEG_LOWEST_MARKER) count = 2;
    if (count == 0) {
      // A marker, perhaps after fill bytes. Only a restart marker continues the scan.
      const uint8_t code = jpeg_dec_find_marker(stream);
      if (!jpeg_is_restart_marker(code)) return true;
      at = stream.buf + stream.pos;
      count = 2;
    }
    if (!append(kept, at, count, limit)) return false;
    stream.pos += count;
  }
}

// The stream's buffer is placed so that its read area begins where the data ends: the EOI that a fill writes
// there leaves the data as it was for the next decoding. The data then begins at a negative position when it
// is longer than the carry area.
jpeg_stream_buf jpegls_kept_stream(jpegls_kept_scan& kept) {
  return {.end = JPEG_STREAM_CARRY,
          .pos = JPEG_STREAM_CARRY - kept.size,
          .total = kept.size,
          .buf = kept.window.data() + kept.size,
          .ops = &kept.ops};
}
