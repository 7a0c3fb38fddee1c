/*
 * Buffers reads and writes over a table of back end functions. One buffer serves both directions,
 * and the use field says how to take the count: unread bytes when reading, free room when writing,
 * and 0 when idle, so that the next transfer must go through jpc_stream_fill or
 * jpc_stream_flushbuf. Those two set the direction, while a seek flushes a writer and makes the
 * stream idle again. A failure or the end of the data is kept in the status, which stops later
 * fills and flushes; seeking and ungetc clear the end of the data but not an error.
 */
#include "jp2k/stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Drops whatever the buffer holds, so a writer has to be flushed first.
void make_idle(jpc_stream* stream) {
  stream->use = jpc_stream::IDLE;
  stream->cursor = stream->buffer.data();
  stream->count = 0;
}

void use_buffer(jpc_stream* stream, std::span<uint8_t> buffer) {
  stream->buffer = buffer;
  make_idle(stream);
}

int32_t buffer_size(const jpc_stream* stream) { return static_cast<int32_t>(stream->buffer.size()); }

// The bytes delivered; 0 after noting why there are none.
int32_t read_backend(jpc_stream* stream, uint8_t* memory, int32_t count) {
  if (stream->status || !(stream->open_mode & JPC_STREAM_READ)) return 0;
  const int32_t delivered = stream->ops->read(stream->backend, memory, count);
  if (delivered <= 0) stream->status |= delivered == 0 ? JPC_STREAM_EOF : JPC_STREAM_ERROR;
  return std::max(delivered, 0);
}

bool write_backend(jpc_stream* stream, const uint8_t* memory, int32_t count) {
  // A short write counts as an error, and a count of 0 succeeds without a call to the back end.
  if (count == 0 || stream->ops->write(stream->backend, memory, count) == count) return true;
  stream->status |= JPC_STREAM_ERROR;
  stream->count = 0;  // so that every later put takes the slow path, and fails
  return false;
}

// Moves the cursor over up to `wanted` buffered bytes and returns them.
std::span<uint8_t> advance(jpc_stream* stream, int32_t wanted) {
  // For a reader the span holds data, for a writer free room to fill. It may be shorter than
  // wanted, so callers that need more loop.
  const int32_t count = std::min(wanted, stream->count);
  stream->count -= count;
  stream->cursor += count;
  return {stream->cursor - count, stream->cursor};
}

}  // namespace

// Takes over the back end, and closes it if the stream cannot be allocated. A null one gives a
// null stream, so the result of a failed open can be passed straight in. The table is kept by
// address and must outlive the stream.
jpc_stream_ptr jpc_stream_create(int32_t open_mode, const jpc_stream_ops& ops, void* backend) {
  if (!backend) return nullptr;
  jpc_stream_ptr stream(heap_object_new<jpc_stream>().release());
  if (!stream) {
    ops.close(backend);
    return nullptr;
  }
  stream->open_mode = open_mode;
  stream->ops = &ops;
  stream->backend = backend;
  jpc_stream_setbuf(stream.get(), JPC_STREAM_UNBUFFERED, nullptr, 0);
  return stream;
}

// Frees the stream alone, without closing the back end.
void jpc_stream_release(jpc_stream* stream) { heap_deleter{}(stream); }

int jpc_stream_close(jpc_stream* stream) {
  if (!stream) return -1;
  stream->ops->close(stream->backend);
  jpc_stream_release(stream);
  return 0;
}

// The letters combine in any order: "r+b" gives READ, WRITE and BINARY, but not CREATE. Unknown
// letters are ignored.
int32_t jpc_stream_parse_mode(const char* mode) {
  int32_t bits = 0;
  for (const char letter : std::string_view(mode)) {
    switch (letter) {
      case 'r': bits |= JPC_STREAM_READ; break;
      case 'w': bits |= JPC_STREAM_WRITE | JPC_STREAM_CREATE; break;
      case 'a': bits |= JPC_STREAM_APPEND; break;
      case 'b': bits |= JPC_STREAM_BINARY; break;
      case '+': bits |= JPC_STREAM_READ | JPC_STREAM_WRITE; break;
      default: break;
    }
  }
  return bits;
}

// A buffer passed in is only borrowed and must stay valid while the stream uses it. Unbuffered
// still means a buffer of one byte, so the other functions need no special case.
void jpc_stream_setbuf(jpc_stream* stream, jpc_buffer_mode mode, uint8_t* buffer, int32_t size) {
  if (mode == JPC_STREAM_UNBUFFERED) {
    use_buffer(stream, {&stream->tiny_buffer, 1});
  } else if (buffer && size > 0) {
    use_buffer(stream, {buffer, buffer + size});
  } else {
    jpc_stream_own_buffer(stream);
  }
}

int jpc_stream_resize_buffer(jpc_stream* stream, int32_t size) {
  // At least one byte, since filling and putting rely on room for one. Without memory the stream
  // falls back on its one-byte buffer and stays usable, though 1 is returned.
  stream->own_buffer = heap_array_new<uint8_t>(std::max(size, 1));
  use_buffer(stream, stream->own_buffer ? std::span(stream->own_buffer) : std::span(&stream->tiny_buffer, 1));
  return stream->own_buffer ? 0 : 1;
}

int jpc_stream_fill(jpc_stream* stream, bool consume) {
  const int32_t delivered = read_backend(stream, stream->buffer.data(), buffer_size(stream));
  // The cursor stays put here, so that at the end of the data ungetc can still step back over the
  // last byte taken.
  if (delivered == 0) return -1;
  stream->use = jpc_stream::READING;
  stream->cursor = stream->buffer.data();
  stream->count = delivered;
  return consume ? advance(stream, 1)[0] : *stream->cursor;
}

int jpc_stream_flushbuf(jpc_stream* stream, int byte) {
  if (stream->status || !(stream->open_mode & (JPC_STREAM_WRITE | JPC_STREAM_APPEND))) return -1;
  // A stream that is idle or reading has nothing pending. A writer with a 16-byte buffer and a
  // count of 6 has 10 bytes to send.
  const int32_t pending = stream->use == jpc_stream::WRITING ? stream->cursor - stream->buffer.data() : 0;
  if (!write_backend(stream, stream->buffer.data(), pending)) return -1;
  stream->use = jpc_stream::WRITING;
  stream->cursor = stream->buffer.data();
  stream->count = buffer_size(stream);
  // A byte of -1 asks for the flush alone. Any other goes into the buffer just emptied.
  if (byte != -1) advance(stream, 1)[0] = byte;
  return 0;
}

int jpc_stream_flush(jpc_stream* stream) {
  return stream->use == jpc_stream::READING ? 0 : jpc_stream_flushbuf(stream, -1);
}

int jpc_stream_ungetc(jpc_stream* stream, uint8_t byte) {
  // There is room to step back only over bytes taken since the last fill; with a one-byte buffer
  // that is one byte.
  if (stream->cursor == stream->buffer.data()) return -1;
  stream->status &= ~JPC_STREAM_EOF;
  ++stream->count;
  *--stream->cursor = byte;
  return 0;
}

int32_t jpc_stream_read(jpc_stream* stream, void* memory, int32_t count) {
  auto* bytes = static_cast<uint8_t*>(memory);
  int32_t done = 0;
  while (done < count) {
    // With nothing buffered, a request at least as large as the buffer goes straight to the
    // caller's memory. With 30 bytes waiting in a 64-byte buffer, a read of 100 copies those 30
    // and then asks the back end for 70.
    if (stream->count == 0 && count - done >= buffer_size(stream)) {
      const int32_t delivered = read_backend(stream, bytes + done, count - done);
      if (delivered == 0) break;
      done += delivered;
      continue;
    }
    if (stream->count == 0 && jpc_stream_fill(stream, false) < 0) break;
    done = std::ranges::copy(advance(stream, count - done), bytes + done).out - bytes;
  }
  return done;
}

// A byte counts as written once it is in the buffer, so a back end error may show only in a later
// call.
int32_t jpc_stream_write(jpc_stream* stream, const void* memory, int32_t count) {
  const auto* bytes = static_cast<const uint8_t*>(memory);
  int32_t done = 0;
  while (done < count) {
    if (stream->count == 0) {
      if (jpc_stream_flushbuf(stream, -1) < 0) break;
      // The flush has sent the earlier bytes, so a large remainder can bypass the buffer without
      // getting ahead of them.
      if (count - done >= buffer_size(stream))
        return write_backend(stream, bytes + done, count - done) ? count : done;
    }
    const std::span<uint8_t> room = advance(stream, count - done);
    std::memcpy(room.data(), bytes + done, room.size());
    done += static_cast<int32_t>(room.size());
  }
  return done;
}

// Reads and discards instead of seeking, so it also works on a back end that cannot seek. The
// result falls short if the data ends first.
int32_t jpc_stream_skip(jpc_stream* stream, int32_t count) {
  int32_t done = 0;
  while (done < count && (stream->count > 0 || jpc_stream_fill(stream, false) >= 0)) {
    done += static_cast<int32_t>(advance(stream, count - done).size());
  }
  return done;
}

int jpc_stream_puts(jpc_stream* stream, const char* text) {
  const auto length = static_cast<int32_t>(std::strlen(text));
  return jpc_stream_write(stream, text, length) == length ? 0 : -1;
}

// Keeps the newline and stores at most size - 1 characters before the terminator. At the end of
// the data the result is an empty string, not null.
char* jpc_stream_gets(jpc_stream* stream, char* memory, int32_t size) {
  int32_t length = 0;
  for (int byte = 0; byte != '\n' && length + 1 < size;) {
    byte = jpc_stream_getc(stream);
    if (byte < 0) break;
    memory[length++] = static_cast<char>(byte);
  }
  if (size > 0) memory[length] = '\0';
  return memory;
}

int32_t jpc_stream_seek(jpc_stream* stream, int32_t offset, int32_t origin) {
  stream->status &= ~JPC_STREAM_EOF;
  // Only a writer is flushed, because flushing an idle stream opened just for reading would fail.
  if (stream->use == jpc_stream::WRITING && jpc_stream_flush(stream) < 0) return -1;
  // The back end is ahead of a reader by the bytes that wait in the buffer.
  const int32_t unread = stream->use == jpc_stream::READING && origin == JPC_SEEK_CURRENT ? stream->count : 0;
  // With 10 bytes unread, a move of 4 from the current position becomes -6 for the back end.
  if (__builtin_sub_overflow(offset, unread, &offset)) return -1;
  make_idle(stream);
  return std::max(stream->ops->seek(stream->backend, offset, origin), -1);
}

// Lets a reader carry on from where it was when the seek fails, whereas jpc_stream_seek alone
// would have dropped its buffer.
int32_t jpc_stream_try_seek(jpc_stream* stream, int32_t position) {
  if (stream->use != jpc_stream::READING) return jpc_stream_seek(stream, position, JPC_SEEK_START);
  const int32_t status = stream->status, count = stream->count;
  uint8_t* const cursor = stream->cursor;
  const int32_t result = jpc_stream_seek(stream, position, JPC_SEEK_START);
  if (result >= 0) return result;
  // Idle again, and the back end has not moved, so the buffer still holds the same bytes.
  stream->use = jpc_stream::READING;
  stream->status = status;
  stream->cursor = cursor;
  stream->count = count;
  return result;
}

// Leaves the buffer alone. With the back end at 100, a reader with 30 bytes unread is at 70, and a
// writer with 12 pending is at 112.
int32_t jpc_stream_tell(jpc_stream* stream) {
  int64_t position = stream->ops->seek(stream->backend, 0, JPC_SEEK_CURRENT);
  if (position < 0) return -1;
  if (stream->use == jpc_stream::READING) position -= stream->count;
  if (stream->use == jpc_stream::WRITING) position += stream->cursor - stream->buffer.data();
  return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t jpc_stream_length(jpc_stream* stream) {
  const int32_t position = jpc_stream_tell(stream);
  if (position < 0) return -1;
  // Going to the end flushes a writer, so its pending bytes count towards the length.
  const int32_t end = jpc_stream_seek(stream, 0, JPC_SEEK_END);
  return jpc_stream_seek(stream, position, JPC_SEEK_START) < 0 ? -1 : end;
}

bool jpc_stream_is_seekable(jpc_stream* stream) {
  // A move by 0 tests the back end without changing its position.
  return stream->ops->knows_its_end && stream->ops->seek(stream->backend, 0, JPC_SEEK_CURRENT) >= 0;
}

// Stores the distance from start to the current position, so call it when the section is complete.
// With start 100, offset 0 and the position at 160, it writes 60 at 100 and returns to 160.
int jpc_stream_patch_length(jpc_stream* stream, int32_t start, int32_t offset) {
  const int32_t end = jpc_stream_tell(stream);
  if (end < 0 || jpc_stream_seek(stream, start + offset, JPC_SEEK_START) < 0) return -1;
  return jpc_put_u32(stream, end - start) < 0 || jpc_stream_seek(stream, end, JPC_SEEK_START) < 0 ? -1 : 0;
}

int jpc_stream_copy(jpc_stream* destination, jpc_stream* source, int32_t count) {
  if (destination->status) return -1;
  std::array<uint8_t, 8192> block;
  while (count > 0) {
    const int32_t piece = jpc_stream_read(source, block.data(), std::min<int32_t>(count, block.size()));
    // A source that ends early gives -1, but the bytes it did deliver have already been written.
    if (piece == 0 || jpc_stream_failed(source)) return -1;
    if (jpc_stream_write(destination, block.data(), piece) < piece) return -1;
    count -= piece;
  }
  return 0;
}

int jpc_stream_write_buffered(jpc_stream* destination, std::span<const uint8_t> source, int32_t offset,
                              int32_t count) {
  if (destination->status) return -1;
  // A count past the end of the source is cut without an error: 5 bytes at offset 8 of 10 become
  // 2. An offset at or past the end writes nothing and succeeds.
  count = std::min<int64_t>(count, std::ssize(source) - offset);
  return count <= 0 || jpc_stream_write(destination, source.data() + offset, count) == count ? 0 : -1;
}
