// Tier-2 decoding (ISO/IEC 15444-1 B.9, B.10): the packets of a tile-part become pieces of its code blocks'
// codewords. No byte is copied; the pieces point into the tile-part's data.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/byte_reader.h"
#include "jp2k/decode/handle.h"
#include "jp2k/decode/tile.h"

enum jpc_packets_status { JPC_PACKETS_NO_MEMORY = -1, JPC_PACKETS_READ = 0, JPC_PACKETS_DAMAGED = 1 };

// Reads packets from `data`, which ends the tile's bytes_received, until it is used up, a limit is reached,
// or a packet cannot be decoded (JPC_PACKETS_DAMAGED); the blocks keep what the earlier ones gave them.
// `packet_count` counts over all tiles.
jpc_packets_status jpc_dec_decodepkts(jpc_decoding_tile& tile, jpc_byte_reader& data,
                                      const jpc_decoding_limits& limits, int64_t& packet_count);
