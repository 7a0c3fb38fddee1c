// Packet headers that travel apart from their bodies, in PPM or PPT segments (ISO/IEC 15444-1 A.7.4, A.7.5).
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/byte_reader.h"
#include "jp2k/list.h"
#include "jp2k/marker_params.h"

using jpc_header_piece_list = jpc_list<jpc_ppm_params>;

// The pieces' data as one run, by index and then by order of arrival. Null without memory.
heap_array<uint8_t> jpc_header_pieces_join(const jpc_header_piece_list& pieces);

// Joined PPM data is a record for each tile-part of the code stream: a length, then that many bytes. This
// takes the next one, and sets `overrun` when it is not all there.
inline std::span<const uint8_t> jpc_ppm_take_record(jpc_byte_reader& records) {
  const uint32_t length = jpc_get_u32(records);
  return jpc_get_bytes(records, length);
}

// Whether the data ends where a record does.
bool jpc_ppm_is_whole(std::span<const uint8_t> data);
