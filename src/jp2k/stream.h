// The buffered byte stream through which the codec reads and writes, over memory, a temporary file or the
// caller's callbacks. Positions are 32-bit. Results are a byte, a count or 0, and -1 for the end or a
// failure.
//
// A failure of the medium is sticky: a writer may put many fields and look at the last result, or at
// jpc_stream_failed, only. Closing does not flush.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "imaging/imaging.h"

struct jp2k_io_callbacks;

enum jpc_stream_mode : int32_t {
  JPC_STREAM_READ = 1,
  JPC_STREAM_WRITE = 2,
  JPC_STREAM_APPEND = 4,
  JPC_STREAM_BINARY = 8,
  JPC_STREAM_CREATE = 0x10,
};

enum jpc_stream_status : int32_t {
  JPC_STREAM_EOF = 1,    // cleared by a seek or an ungetc
  JPC_STREAM_ERROR = 2,  // never cleared
};

enum jpc_seek_origin : int32_t { JPC_SEEK_START = 0, JPC_SEEK_CURRENT = 1, JPC_SEEK_END = 2 };

enum jpc_buffer_mode : int32_t { JPC_STREAM_UNBUFFERED = 0, JPC_STREAM_FULLY_BUFFERED = 2 };

constexpr int32_t JPC_STREAM_BUFFER_SIZE = 256;

struct jpc_stream_ops {
  // The bytes delivered: 0 at the end of the data, negative when the medium fails.
  int32_t (*read)(void* backend, uint8_t* buffer, int32_t count);
  int32_t (*write)(void* backend, const uint8_t* buffer, int32_t count);
  // The new position, or a negative value.
  int32_t (*seek)(void* backend, int32_t offset, int32_t origin);
  // Releases the back end with its record.
  int32_t (*close)(void* backend);
  bool knows_its_end;
};

struct jpc_stream {
  enum buffer_use { IDLE, READING, WRITING };

  int32_t open_mode = 0;
  int32_t status = 0;
  buffer_use use = IDLE;
  std::span<uint8_t> buffer{};  // own_buffer, tiny_buffer or the caller's
  uint8_t* cursor = nullptr;
  int32_t count = 0;  // from the cursor on: unread bytes while reading, free bytes while writing
  heap_array<uint8_t> own_buffer{};
  uint8_t tiny_buffer = 0;
  const jpc_stream_ops* ops = nullptr;
  void* backend = nullptr;
};

// Releases the back end and the stream. -1 for a null stream.
int jpc_stream_close(jpc_stream* stream);

// Frees the stream and leaves the back end alone.
void jpc_stream_release(jpc_stream* stream);

struct jpc_stream_closer {
  void operator()(jpc_stream* stream) const { jpc_stream_close(stream); }
};
using jpc_stream_ptr = std::unique_ptr<jpc_stream, jpc_stream_closer>;

// An unbuffered stream that takes over the back end. Without memory it closes the back end and returns null,
// as it does for a null back end.
jpc_stream_ptr jpc_stream_create(int32_t open_mode, const jpc_stream_ops& ops, void* backend);

// Over the caller's `size` bytes; without a buffer, over `size` bytes of its own, or as many as are written
// when `size` is not above 0.
jpc_stream_ptr jpc_stream_memopen(uint8_t* buffer, int32_t size);

// Over a copy of the callbacks. The second makes do with a one-byte buffer when memory is short.
jpc_stream_ptr jpc_stream_cbopen(const char* mode, const jp2k_io_callbacks* callbacks);
jpc_stream_ptr jpc_stream_cbopen_setbuf(const char* mode, const jp2k_io_callbacks* callbacks);

// Over a file that only this user can read and that vanishes with the stream.
jpc_stream_ptr jpc_stream_tmpopen();

int32_t jpc_stream_parse_mode(const char* mode);

// These three drop what the old buffer holds. Without a buffer of the caller's, setbuf tries to allocate one.
// The other two return 1, and leave the one-byte buffer, when memory runs out.
void jpc_stream_setbuf(jpc_stream* stream, jpc_buffer_mode mode, uint8_t* buffer, int32_t size);
int jpc_stream_resize_buffer(jpc_stream* stream, int32_t size);
inline int jpc_stream_own_buffer(jpc_stream* stream) {
  return jpc_stream_resize_buffer(stream, JPC_STREAM_BUFFER_SIZE);
}

// The slow paths of getc and putc. Fill returns the next byte, and takes it when `consume` is set; flushbuf
// empties the buffer and then puts the byte, unless that is -1.
int jpc_stream_fill(jpc_stream* stream, bool consume);
int jpc_stream_flushbuf(jpc_stream* stream, int byte);

inline bool jpc_stream_failed(const jpc_stream* stream) { return stream->status & JPC_STREAM_ERROR; }

inline int jpc_stream_getc(jpc_stream* stream) {
  if (stream->count == 0) return jpc_stream_fill(stream, true);
  --stream->count;
  return *stream->cursor++;
}

inline int jpc_stream_putc(jpc_stream* stream, uint8_t byte) {
  if (stream->count == 0) return jpc_stream_flushbuf(stream, byte);
  --stream->count;
  *stream->cursor++ = byte;
  return 0;
}

int jpc_stream_ungetc(jpc_stream* stream, uint8_t byte);

// Big-endian.
inline int jpc_put_u8(jpc_stream* stream, uint8_t value) { return jpc_stream_putc(stream, value); }
inline int jpc_put_u16(jpc_stream* stream, uint16_t value) {
  return jpc_put_u8(stream, value >> 8) < 0 ? -1 : jpc_put_u8(stream, value);
}
inline int jpc_put_u32(jpc_stream* stream, uint32_t value) {
  return jpc_put_u16(stream, value >> 16) < 0 ? -1 : jpc_put_u16(stream, value);
}

// The bytes moved: fewer than `count` only at the end of the data or after a failure. A run that is longer
// than the buffer passes it by.
int32_t jpc_stream_read(jpc_stream* stream, void* memory, int32_t count);
int32_t jpc_stream_write(jpc_stream* stream, const void* memory, int32_t count);
int32_t jpc_stream_skip(jpc_stream* stream, int32_t count);

int jpc_stream_puts(jpc_stream* stream, const char* text);
char* jpc_stream_gets(jpc_stream* stream, char* memory, int32_t size);

int jpc_stream_flush(jpc_stream* stream);

// The new position. A stream over callbacks does not know its end, and stays where it is for JPC_SEEK_END.
int32_t jpc_stream_seek(jpc_stream* stream, int32_t offset, int32_t origin);
inline int32_t jpc_stream_rewind(jpc_stream* stream) { return jpc_stream_seek(stream, 0, JPC_SEEK_START); }
int32_t jpc_stream_tell(jpc_stream* stream);

// Seeks from the start while reading. Where the medium refuses, the stream stays as it was, with what its
// buffer holds, so that a reader may look back where the medium lets it and go on where it cannot.
int32_t jpc_stream_try_seek(jpc_stream* stream, int32_t position);

int32_t jpc_stream_length(jpc_stream* stream);
bool jpc_stream_is_seekable(jpc_stream* stream);

// Stores the number of bytes from `start` to the current position in the 32-bit field `offset` bytes after
// `start`, and comes back.
int jpc_stream_patch_length(jpc_stream* stream, int32_t start, int32_t offset);

int jpc_stream_copy(jpc_stream* destination, jpc_stream* source, int32_t count);

// Writes the `count` bytes of the source from `offset` on, or as many of them as it holds.
int jpc_stream_write_buffered(jpc_stream* destination, std::span<const uint8_t> source, int32_t offset,
                              int32_t count);
