#pragma once

#include <cstdint>
#include <functional>

// The most heap, in bytes, that the task holds at once on this thread, in any library.
int64_t peak_memory(const std::function<void()>& task);
