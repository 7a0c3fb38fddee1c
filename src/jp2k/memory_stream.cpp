// The stream back end over a block of memory.
#include <algorithm>

#include "jp2k/stream.h"

namespace {

constexpr int32_t FIRST_CAPACITY = 1024;

// The buffer views either the caller's block or own_buffer. Bytes from length on have not been
// written and are never delivered to a reader.
struct jpc_mem_backend {
  std::span<uint8_t> buffer{};
  int32_t length = 0;
  int32_t position = 0;  // may lie beyond the length, and beyond the buffer
  bool growable = false;
  heap_array<uint8_t> own_buffer{};
};

bool reallocate(jpc_mem_backend& memory, int64_t capacity) {
  heap_array<uint8_t> block = heap_array_new<uint8_t>(capacity);
  if (!block) return false;
  // The copy comes before the move, because the assignment frees the old block that buffer still
  // views. If allocation fails, the old block and its bytes stay as they were.
  std::copy_n(memory.buffer.begin(), memory.length, block.begin());
  memory.own_buffer = std::move(block);
  memory.buffer = memory.own_buffer;
  return true;
}

int32_t jpc_mem_read(void* backend, uint8_t* buffer, int32_t count) {
  auto& memory = *static_cast<jpc_mem_backend*>(backend);
  // A position at or past the length gives zero or less, which is reported as 0 and so as the end
  // of the data.
  count = std::min(count, memory.length - memory.position);
  if (count <= 0) return 0;
  std::copy_n(memory.buffer.begin() + memory.position, count, buffer);
  memory.position += count;
  return count;
}

int32_t jpc_mem_write(void* backend, const uint8_t* buffer, int32_t count) {
  auto& memory = *static_cast<jpc_mem_backend*>(backend);
  // A growable block doubles until the write fits: at position 3000, 100 bytes take it from 1024
  // to 4096. A fixed block keeps its size, and the write is cut to the room left.
  int64_t capacity = std::ssize(memory.buffer);
  while (memory.growable && capacity < int64_t{memory.position} + count) capacity *= 2;
  if (capacity > std::ssize(memory.buffer) && !reallocate(memory, capacity)) return -1;

  const auto start = static_cast<int32_t>(std::min<int64_t>(memory.position, capacity));
  // A seek may have left a gap after the last byte written. It is zeroed so that unset memory is
  // not read back.
  if (start > memory.length) std::fill_n(memory.buffer.begin() + memory.length, start - memory.length, 0);
  count = std::min<int64_t>(count, capacity - start);
  std::copy_n(buffer, count, memory.buffer.begin() + start);
  memory.position += count;
  memory.length = std::max(memory.length, start + count);
  return count;
}

int32_t jpc_mem_seek(void* backend, int32_t offset, int32_t origin) {
  auto& memory = *static_cast<jpc_mem_backend*>(backend);
  if (origin < JPC_SEEK_START || origin > JPC_SEEK_END) return -1;
  // The origin serves as the index, so start, current and end must be numbered 0, 1 and 2.
  const int64_t target = int64_t{offset} + std::array{0, memory.position, memory.length}[origin];
  if (target < 0 || target > INT32_MAX) return -1;
  return memory.position = static_cast<int32_t>(target);
}

int32_t jpc_mem_close(void* backend) {
  heap_deleter{}(static_cast<jpc_mem_backend*>(backend));
  return 0;
}

constexpr jpc_stream_ops memory_ops{jpc_mem_read, jpc_mem_write, jpc_mem_seek, jpc_mem_close, true};

}  // namespace

jpc_stream_ptr jpc_stream_memopen(uint8_t* buffer, int32_t size) {
  heap_object<jpc_mem_backend> memory = heap_object_new<jpc_mem_backend>();
  if (!memory) return nullptr;
  memory->growable = size <= 0;
  if (buffer && size > 0) {
    memory->buffer = {buffer, buffer + size};
    // A block handed in counts as written in full; one allocated here starts with length 0.
    memory->length = size;
  } else if (!reallocate(*memory, size > 0 ? size : FIRST_CAPACITY)) {
    return nullptr;
  }
  // The stream takes over the record here, and jpc_stream_create closes it if it fails, so
  // release() leaks nothing.
  jpc_stream_ptr stream = jpc_stream_create(jpc_stream_parse_mode("r+b"), memory_ops, memory.release());
  if (stream) jpc_stream_own_buffer(stream.get());
  return stream;
}
