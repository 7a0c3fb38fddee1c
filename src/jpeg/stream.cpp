/*
 * Moves bytes between the codec's buffers and the caller's callbacks, and supplies such callbacks
 * over stdio. For input, jpeg_stream_gather() saves the unread tail in front of the read area and
 * has jpeg_stream_fill() load the next chunk behind it. For output, jpeg_stream_flush() drains the
 * buffer from the front. The position and the end-of-data state live in jpeg_stream_buf.
 */
#include "jpeg/stream.h"

#include <cstring>

#include "jpeg/markers.h"

void jpeg_stream_fill(jpeg_stream_buf& stream) {
  uint8_t* read_area = stream.buf + JPEG_STREAM_CARRY;
  const bool ended = stream.fake_eoi > 0;
  int32_t count = ended ? 0 : stream.ops->read(read_area, 1, JPEG_STREAM_CHUNK, stream.ops->handle);
  // Any other count, zero and negative ones included, ends the input for good: once `fake_eoi` is
  // above zero the callback is not asked again.
  if (count > 0 && count <= JPEG_STREAM_CHUNK) {
    stream.total += count;
  } else {
    read_area[0] = JPEG_MARKER_PREFIX;
    read_area[1] = JPEG_EOI;
    count = 2;
    stream.fake_eoi += count;
  }
  stream.pos = JPEG_STREAM_CARRY;
  stream.end = JPEG_STREAM_CARRY + count;
}

void jpeg_stream_gather(jpeg_stream_buf& stream, int32_t count) {
  // One fill may not be enough, as the callback may deliver fewer bytes than asked for.
  while (stream.end - stream.pos < count) {
    const int32_t tail = stream.end - stream.pos;
    // With 3 bytes unread, they move to offsets 509 to 511, the chunk lands at 512, and `pos`
    // steps back to 509.
    std::memmove(stream.buf + JPEG_STREAM_CARRY - tail, stream.buf + stream.pos, tail);
    jpeg_stream_fill(stream);
    stream.pos -= tail;
  }
}

bool jpeg_stream_flush(jpeg_stream_buf& stream) {
  if (stream.pos == 0) return true;
  int32_t taken = stream.ops->write(stream.buf, 1, stream.pos, stream.ops->handle);
  // An answer of -1 counts as everything taken.
  if (taken == -1) taken = stream.pos;
  if (taken <= 0 || taken > stream.pos) return false;
  stream.pos -= taken;
  std::memmove(stream.buf, stream.buf + taken, stream.pos);
  return true;
}

int32_t jpeg_stdio_read(void* buffer, int32_t size, int32_t count, void* file) {
  return static_cast<int32_t>(std::fread(buffer, size, count, static_cast<FILE*>(file)));
}

int32_t jpeg_stdio_write(const void* buffer, int32_t size, int32_t count, void* file) {
  return static_cast<int32_t>(std::fwrite(buffer, size, count, static_cast<FILE*>(file)));
}

int32_t jpeg_stdio_seek(void* file, int32_t offset, int32_t origin) {
  return std::fseek(static_cast<FILE*>(file), offset, origin);
}

jpeg_stream_ops* jpeg_stream_ops_new(jpeg_read_callback read, jpeg_write_callback write,
                                     jpeg_seek_callback seek, void* handle) {
  return heap_object_new<jpeg_stream_ops>(handle, read, write, seek).release();
}

jpeg_stream_ops* jpeg_stream_ops_stdio(FILE* file) {
  return jpeg_stream_ops_new(jpeg_stdio_read, jpeg_stdio_write, jpeg_stdio_seek, file);
}

void jpeg_stream_ops_free(jpeg_stream_ops* ops) { pxcr_free(ops); }

void jpeg_stream_ops_stdio_free(jpeg_stream_ops* ops) { jpeg_stream_ops_free(ops); }
