#include "jp2k/decode/input.h"

#include <algorithm>

#include "jp2k/jp2k.h"
#include "jp2k/markers.h"

namespace {

constexpr int64_t FIRST_REQUEST = 1 << 16;

// Reads in requests of doubling size, until it has `count` bytes, the data ends, or wanted(bytes so far)
// names a length to keep instead of -1.
heap_array<uint8_t> read_growing(jpc_stream* stream, int64_t count, auto wanted) {
  count = std::min<int64_t>(count, INT32_MAX);
  uint8_t* bytes = nullptr;
  for (int32_t size = 0;;) {
    const auto capacity = static_cast<int32_t>(std::min(2 * int64_t{size} + FIRST_REQUEST, count));
    void* larger = jp2k_realloc(bytes, capacity);
    if (!larger) {
      jp2k_free(bytes);
      return {};
    }
    bytes = static_cast<uint8_t*>(larger);
    size += jpc_stream_read(stream, bytes + size, capacity - size);
    const int32_t kept = wanted(std::span<const uint8_t>(bytes, size));
    if (kept >= 0) return {bytes, kept};
    if (size < capacity || size == count) return {bytes, size};
  }
}

// Searches on from `position`, and leaves it at the marker or where the search must resume.
bool find_eoc(std::span<const uint8_t> bytes, int64_t& position) {
  for (; position + 1 < std::ssize(bytes); ++position) {
    const int code = bytes[position] << 8 | bytes[position + 1];
    if (code == JPC_MARKER_EOC) return true;
    // The sequence number of an SOP is the one place in packet data that can look like a marker.
    if (code == JPC_MARKER_SOP) position += JPC_SOP_SIZE - 1;
  }
  return false;
}

}  // namespace

heap_array<uint8_t> jpc_dec_read_bytes(jpc_stream* stream, int64_t count) {
  return read_growing(stream, count, [](std::span<const uint8_t>) { return -1; });
}

heap_array<uint8_t> jpc_dec_scan_to_eoc(jpc_stream* stream, bool* found) {
  int64_t position = 0;
  return read_growing(stream, INT32_MAX, [&](std::span<const uint8_t> bytes) {
    *found = find_eoc(bytes, position) && jpc_dec_skip_bytes(stream, position - std::ssize(bytes));
    return *found ? static_cast<int32_t>(position) : -1;
  });
}

int64_t jpc_dec_pass_to_eoc(jpc_stream* stream, bool* found) {
  constexpr int32_t PIECE = 1 << 16;
  const heap_array<uint8_t> piece = heap_array_new<uint8_t>(PIECE);
  if (!piece) return -1;
  int64_t passed = 0;    // before the piece
  int32_t kept = 0;      // at the start of the piece, from the one before
  int64_t position = 0;  // in the piece, where the search resumes; beyond it within an SOP
  for (;;) {
    const int32_t size = kept + jpc_stream_read(stream, piece.data() + kept, PIECE - kept);
    *found = find_eoc(std::span<const uint8_t>(piece.data(), size), position);
    if (*found) {
      *found = jpc_dec_skip_bytes(stream, position - size);
      return passed + position;
    }
    if (size == kept) return passed + size;
    // The search stops one byte short of the end, or beyond it.
    kept = position < size ? 1 : 0;
    if (kept) piece[0] = piece[size - 1];
    passed += size - kept;
    position -= size - kept;
  }
}

// Bytes that the buffer holds are passed over in place, so that a skip forward never sends the medium back.
bool jpc_dec_skip_bytes(jpc_stream* stream, int64_t count) {
  if (count >= 0 && stream->use == jpc_stream::READING && count <= stream->count)
    return jpc_stream_skip(stream, static_cast<int32_t>(count)) == count;
  return count <= INT32_MAX && jpc_stream_seek(stream, static_cast<int32_t>(count), JPC_SEEK_CURRENT) >= 0;
}
