// The stream back end over the caller's callbacks, and the callbacks over a stdio file.
#include <algorithm>
#include <cstdio>

#include "jp2k/jp2k.h"
#include "jp2k/stream.h"

namespace {

// The position is tracked here, so that the medium need only ever seek from its start.
struct jpc_cb_backend {
  // The callbacks are held by value, so the struct the caller passed in need not outlive the
  // stream.
  jp2k_io_callbacks io;
  int32_t position = 0;
};

// What lies beyond the last 32-bit position cannot be reached.
int32_t reachable(const jpc_cb_backend& medium, int32_t count) {
  // The position is never negative, so the subtraction cannot overflow. At INT32_MAX - 10 a
  // request for 100 bytes becomes one for 10, and at INT32_MAX one for 0.
  return std::min(count, INT32_MAX - medium.position);
}

// Takes a callback's answer as the bytes moved. A negative answer, or one above what was asked,
// becomes -1 and leaves the position alone. Since `asked` has been through reachable(), the sum
// stays within 32 bits.
int32_t account(jpc_cb_backend& medium, int32_t moved, int32_t asked) {
  if (moved < 0 || moved > asked) return -1;
  medium.position += moved;
  return moved;
}

int32_t jpc_cb_read(void* backend, uint8_t* buffer, int32_t count) {
  auto& medium = *static_cast<jpc_cb_backend*>(backend);
  count = reachable(medium, count);
  // The item size is 1, so the callback's item count is also the byte count that account() needs.
  return medium.io.read ? account(medium, medium.io.read(buffer, 1, count, medium.io.handle), count) : -1;
}

int32_t jpc_cb_write(void* backend, const uint8_t* buffer, int32_t count) {
  auto& medium = *static_cast<jpc_cb_backend*>(backend);
  count = reachable(medium, count);
  return medium.io.write ? account(medium, medium.io.write(buffer, 1, count, medium.io.handle), count) : -1;
}

int32_t jpc_cb_seek(void* backend, int32_t offset, int32_t origin) {
  auto& medium = *static_cast<jpc_cb_backend*>(backend);
  // Any other origin moves nothing and is answered with the current position, not with -1.
  if (origin != JPC_SEEK_START && origin != JPC_SEEK_CURRENT) return medium.position;
  // Summed in 64 bits: position 2000000000 plus offset 1000000000 gives 3000000000, which the
  // range check refuses, where a 32-bit sum would overflow.
  const int64_t target = int64_t{offset} + (origin == JPC_SEEK_CURRENT ? medium.position : 0);
  if (target < 0 || target > INT32_MAX || !medium.io.seek) return -1;
  if (medium.io.seek(medium.io.handle, static_cast<int32_t>(target), JPC_SEEK_START) < 0) return -1;
  // Stored only after the callback has succeeded, so a refused seek leaves the tracked position as
  // it was.
  return medium.position = static_cast<int32_t>(target);
}

// Releases the backend object alone. No callback is told, so whatever the handle stands for stays
// open.
int32_t jpc_cb_close(void* backend) {
  heap_deleter{}(static_cast<jpc_cb_backend*>(backend));
  return 0;
}

constexpr jpc_stream_ops callback_ops{jpc_cb_read, jpc_cb_write, jpc_cb_seek, jpc_cb_close, false};

jpc_stream_ptr open_unbuffered(const char* mode, const jp2k_io_callbacks* callbacks) {
  if (!callbacks) return nullptr;
  return jpc_stream_create(jpc_stream_parse_mode(mode), callback_ops,
                           heap_object_new<jpc_cb_backend>(*callbacks).release());
}

int32_t jp2k_stdio_read(void* buffer, int32_t size, int32_t count, void* handle) {
  auto* file = static_cast<FILE*>(handle);
  const auto delivered = static_cast<int32_t>(std::fread(buffer, size, count, file));
  // fread returns 0 both at the end of the file and on an error, and ferror tells them apart.
  // Bytes that arrived before an error are still delivered.
  return delivered == 0 && std::ferror(file) ? -1 : delivered;
}

int32_t jp2k_stdio_write(const void* buffer, int32_t size, int32_t count, void* handle) {
  return static_cast<int32_t>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}

int32_t jp2k_stdio_seek(void* handle, int32_t offset, int32_t origin) {
  return std::fseek(static_cast<FILE*>(handle), offset, origin);
}

}  // namespace

jpc_stream_ptr jpc_stream_cbopen(const char* mode, const jp2k_io_callbacks* callbacks) {
  jpc_stream_ptr stream = open_unbuffered(mode, callbacks);
  // If no buffer can be had, the local stream is destroyed on return and the caller gets null, as
  // it does for null callbacks.
  return stream && jpc_stream_own_buffer(stream.get()) == 0 ? std::move(stream) : nullptr;
}

jpc_stream_ptr jpc_stream_cbopen_setbuf(const char* mode, const jp2k_io_callbacks* callbacks) {
  jpc_stream_ptr stream = open_unbuffered(mode, callbacks);
  if (stream) jpc_stream_setbuf(stream.get(), JPC_STREAM_FULLY_BUFFERED, nullptr, 0);
  return stream;
}

jp2k_io_callbacks* jp2k_io_callbacks_create(decltype(jp2k_io_callbacks::read) read,
                                            decltype(jp2k_io_callbacks::write) write,
                                            decltype(jp2k_io_callbacks::seek) seek, void* handle) {
  return heap_object_new<jp2k_io_callbacks>(handle, read, write, seek).release();
}

// The file is borrowed: none of the three callbacks closes it.
jp2k_io_callbacks* jp2k_io_callbacks_stdio(FILE* file) {
  return jp2k_io_callbacks_create(jp2k_stdio_read, jp2k_stdio_write, jp2k_stdio_seek, file);
}
