// Watches, and on request fails, the allocations that the library makes on this thread.
#pragma once

#include <cstdint>
#include <functional>

struct heap_usage {
  int64_t allocations = 0;    // asked for, whether granted or not
  int64_t peak_bytes = 0;     // above the level at the start
  int64_t leaked_blocks = 0;  // still held at the end
};

// Runs the job. Its allocation number `failing`, counted from 0, fails, as does any that would take the job
// above `budget` bytes.
heap_usage watch_heap(const std::function<void()>& job, int64_t failing = -1, int64_t budget = INT64_MAX);
