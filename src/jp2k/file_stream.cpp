// The stream back end over a temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "jp2k/stream.h"

namespace {

// Origins go to lseek unconverted, which works only while these values agree.
static_assert(JPC_SEEK_START == SEEK_SET && JPC_SEEK_CURRENT == SEEK_CUR && JPC_SEEK_END == SEEK_END);

int descriptor_of(void* backend) { return *static_cast<int*>(backend); }

// Short counts and -1 reach the caller just as read gives them; nothing is retried here.
int32_t jpc_file_read(void* backend, uint8_t* buffer, int32_t count) {
  return static_cast<int32_t>(read(descriptor_of(backend), buffer, count));
}

int32_t jpc_file_write(void* backend, const uint8_t* buffer, int32_t count) {
  return static_cast<int32_t>(write(descriptor_of(backend), buffer, count));
}

int32_t jpc_file_seek(void* backend, int32_t offset, int32_t origin) {
  const off_t position = lseek(descriptor_of(backend), offset, origin);
  // Positions from 2^31 on do not fit the result and become -1; lseek's own -1 passes through
  // unchanged.
  return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
}

int32_t jpc_file_close(void* backend) {
  // Takes back the storage that jpc_stream_tmpopen released to the stream, and frees it on return,
  // once the descriptor has been closed.
  const heap_object<int> descriptor(static_cast<int*>(backend));
  return close(*descriptor);
}

constexpr jpc_stream_ops file_ops{jpc_file_read, jpc_file_write, jpc_file_seek, jpc_file_close, true};

}  // namespace

jpc_stream_ptr jpc_stream_tmpopen() {
  heap_object<int> descriptor = heap_object_new<int>();
  if (!descriptor) return nullptr;
  // Naming and creating the file are one step, so that nobody can put a link there first; its mode is 0600.
  char name[] = P_tmpdir "/jp2k-XXXXXX";
  *descriptor = mkostemp(name, O_CLOEXEC);
  if (*descriptor < 0) return nullptr;
  // The open descriptor keeps the file alive without a name, so its space is given back on close
  // or when the process ends.
  unlink(name);
  jpc_stream_ptr stream = jpc_stream_create(jpc_stream_parse_mode("r+b"), file_ops, descriptor.release());
  if (stream) jpc_stream_own_buffer(stream.get());
  return stream;
}
