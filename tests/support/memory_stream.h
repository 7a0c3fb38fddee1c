// A stream in memory behind the codecs' callbacks, which can be made to misbehave.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/files.h"

struct memory_stream {
  byte_string bytes{};
  int32_t piece_limit = INT32_MAX;  // the most that one call moves
  int64_t capacity = INT32_MAX;     // writes beyond this position take nothing
  int64_t position = 0;
  int64_t fails_from = INT64_MAX;  // a read from here on reports an error of the medium

  static int32_t read(void* buffer, int32_t size, int32_t count, void* handle) {
    auto& stream = *static_cast<memory_stream*>(handle);
    if (stream.position >= stream.fails_from) return -1;
    const int32_t moved = stream.piece(size * count, std::ssize(stream.bytes));
    if (moved > 0) std::copy_n(stream.bytes.data() + stream.position, moved, static_cast<uint8_t*>(buffer));
    stream.position += moved;
    return moved;
  }

  static int32_t write(const void* buffer, int32_t size, int32_t count, void* handle) {
    auto& stream = *static_cast<memory_stream*>(handle);
    const int32_t moved = stream.piece(size * count, stream.capacity);
    if (moved == 0) return 0;
    stream.bytes.resize(std::max(std::ssize(stream.bytes), stream.position + moved));
    std::copy_n(static_cast<const uint8_t*>(buffer), moved, stream.bytes.data() + stream.position);
    stream.position += moved;
    return moved;
  }

  // Origin 0 is the start and 1 the current position. Returns the new position or -1.
  static int32_t seek(void* handle, int32_t offset, int32_t origin) {
    auto& stream = *static_cast<memory_stream*>(handle);
    const int64_t target = offset + (origin == 1 ? stream.position : 0);
    if (origin < 0 || origin > 1 || target < 0 || target > INT32_MAX) return -1;
    return static_cast<int32_t>(stream.position = target);
  }

  int32_t piece(int32_t wanted, int64_t end) const {
    return static_cast<int32_t>(std::clamp<int64_t>(end - position, 0, std::min(wanted, piece_limit)));
  }
};
