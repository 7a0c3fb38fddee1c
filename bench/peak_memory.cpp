// The peers are shared libraries, so their allocations are seen by standing in for the C library's allocator.

#include "peak_memory.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>

namespace {

// Kept per thread, so allocations on other threads neither disturb the figures nor appear in them.
thread_local bool counting = false;
thread_local int64_t held = 0;
thread_local int64_t peak = 0;

// Adds or subtracts a block's usable size, which may exceed what was asked for. Null passes
// through uncounted, as from a failed allocation or `free(nullptr)`.
void* account(void* block, int sign) {
  if (counting && block) {
    held += sign * static_cast<int64_t>(malloc_usable_size(block));
    peak = std::max(peak, held);
  }
  return block;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// The C library's own entry points; calling `malloc` from the replacements would recurse without
// end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept { return account(__libc_malloc(size), 1); }
void* calloc(size_t count, size_t size) noexcept { return account(__libc_calloc(count, size), 1); }
void* realloc(void* block, size_t size) noexcept {
  // The old block's size must be read before the call, which may free it.
  return account(__libc_realloc(account(block, -1), size), 1);
}
void* memalign(size_t alignment, size_t size) noexcept {
  return account(__libc_memalign(alignment, size), 1);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }
void free(void* block) noexcept { __libc_free(account(block, -1)); }

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  *block = memalign(alignment, size);
  // Failure is reported by the return value, as POSIX has it, not through errno.
  return *block ? 0 : ENOMEM;
}

}  // extern "C"
#pragma GCC visibility pop

int64_t peak_memory(const std::function<void()>& task) {
  held = peak = 0;
  counting = true;
  task();
  counting = false;
  return peak;
}
