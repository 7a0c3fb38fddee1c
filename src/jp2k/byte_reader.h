// Big-endian fields from bytes in memory. The reader knows its end: past it, it delivers zeros and records
// the overrun, so a parser reads all its fields and checks once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

struct jpc_byte_reader {
  std::span<const uint8_t> rest;
  bool overrun = false;
};

// The next `count` bytes, or as many as are left.
inline std::span<const uint8_t> jpc_get_bytes(jpc_byte_reader& in, size_t count) {
  in.overrun |= count > in.rest.size();
  const std::span<const uint8_t> bytes = in.rest.first(std::min(count, in.rest.size()));
  in.rest = in.rest.subspan(bytes.size());
  return bytes;
}

inline uint8_t jpc_get_u8(jpc_byte_reader& in) {
  const std::span<const uint8_t> byte = jpc_get_bytes(in, 1);
  return byte.empty() ? 0 : byte[0];
}

inline uint16_t jpc_get_u16(jpc_byte_reader& in) {
  const int high = jpc_get_u8(in);
  return high << 8 | jpc_get_u8(in);
}

inline uint32_t jpc_get_u32(jpc_byte_reader& in) {
  const uint32_t high = jpc_get_u16(in);
  return high << 16 | jpc_get_u16(in);
}
