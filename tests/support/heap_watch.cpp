/*
 * Counts the C heap calls that reach the __wrap_ functions and can refuse them. watch_heap sets a
 * thread-local pointer to its record while the job runs; without one, the wrappers just pass calls
 * on.
 */
#include "support/heap_watch.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>

namespace {

struct watch {
  int64_t failing;
  int64_t budget;
  int64_t bytes = 0;
  heap_usage usage{};
};

thread_local watch* active = nullptr;

bool refuses(size_t size) {
  if (!active) return false;
  const bool its_turn = active->usage.allocations++ == active->failing;
  // Freeing blocks from before the watch can make `bytes` negative. The clamp keeps that from
  // raising the budget, and the subtraction from overflowing.
  return its_turn ||
         size > static_cast<uint64_t>(active->budget - std::clamp<int64_t>(active->bytes, 0, active->budget));
}

// `sign` is 1 for a block that is taken and -1 for one that is given back.
void* account(void* block, int sign) {
  if (!active || !block) return block;
  active->usage.leaked_blocks += sign;
  // The usable size can be asked again at the free, which is not told the size requested, so both
  // sides balance.
  active->bytes += sign * static_cast<int64_t>(malloc_usable_size(block));
  active->usage.peak_bytes = std::max(active->usage.peak_bytes, active->bytes);
  return block;
}

}  // namespace

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size) { return refuses(size) ? nullptr : account(__real_malloc(size), 1); }

void* __wrap_calloc(size_t count, size_t size) {
  return refuses(count * size) ? nullptr : account(__real_calloc(count, size), 1);
}

void* __wrap_realloc(void* block, size_t size) {
  if (refuses(size)) return nullptr;
  // The old block must be measured before it may move. If the call fails it is still held, and is
  // counted again.
  void* moved = __real_realloc(account(block, -1), size);
  account(moved ? moved : block, 1);
  return moved;
}

void __wrap_free(void* block) { __real_free(account(block, -1)); }

}  // extern "C"

heap_usage watch_heap(const std::function<void()>& job, int64_t failing, int64_t budget) {
  watch current{failing, budget};
  active = &current;
  job();
  active = nullptr;
  return current.usage;
}
