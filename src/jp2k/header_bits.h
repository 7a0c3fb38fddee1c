// Where the bits of a packet header go (T.800 B.10.1): into a stream, or into a count of the bytes that they
// would take. The count is exact, because it follows the same stuffing.
#pragma once

#include <algorithm>
#include <cstdint>

#include "jp2k/stream.h"

struct jpc_header_bit_writer {
  jpc_stream* out = nullptr;  // null to count only; a failure shows in the stream's status
  int32_t bytes = 0;          // emitted so far
  uint32_t byte = 0;
  int32_t position = 8;  // the free bits of `byte`
};

inline void jpc_header_emit_byte(jpc_header_bit_writer& writer) {
  if (writer.out) jpc_stream_putc(writer.out, writer.byte);
  ++writer.bytes;
  writer.position = writer.byte == 0xFF ? 7 : 8;
  writer.byte = 0;
}

// The low `count` bits of the value, at most 32, the most significant first.
inline void jpc_header_put_bits(jpc_header_bit_writer& writer, uint32_t value, int32_t count) {
  while (count > 0) {
    if (writer.position == 0) jpc_header_emit_byte(writer);
    const int32_t taken = std::min(count, writer.position);
    count -= taken;
    writer.position -= taken;
    writer.byte |= (value >> count & ((1u << taken) - 1)) << writer.position;
  }
}

// Pads the last byte with zeros. A header may not end in 0xFF, so that one is followed by its stuffed bit.
inline void jpc_header_finish(jpc_header_bit_writer& writer) {
  const bool needs_stuffing = writer.byte == 0xFF;
  jpc_header_emit_byte(writer);
  if (needs_stuffing) jpc_header_emit_byte(writer);
}
