// Tier-2 decoding (ISO/IEC 15444-1 B.9, B.10): the packets of a tile-part become pieces of its code blocks'
// codewords. No byte is copied; the pieces point into the tile-part's data.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/byte_reader.h"
#include "jp2k/decode/handle.h"
#include "jp2k/decode/tile.h"

enum jpc_packets_status {
  JPC_PACKETS_NO_MEMORY = -1,
  JPC_PACKETS_READ = 0,
  JPC_PACKETS_DAMAGED = 1,
  // Read as the others read them, though a header or a codeword segment held a marker: the tile-part shows
  // damage if the code stream does not go on as it should after it.
  JPC_PACKETS_READ_THROUGH_MARKER = 2,
  // And then a packet ran past the end of the data, which shows damage unless more of the tile's data is to
  // come in a later tile-part.
  JPC_PACKETS_CUT_AFTER_MARKER = 3,
};

// Reads packets from `data`, which ends the tile's bytes_received and is `whole` when its tile-part is not
// cut short, until it is used up, a limit is reached, or a packet cannot be decoded (JPC_PACKETS_DAMAGED,
// with `data` left within or before that packet); the blocks keep what the earlier ones gave them.
// `packet_count` counts over all tiles.
jpc_packets_status jpc_dec_decodepkts(jpc_decoding_tile& tile, jpc_byte_reader& data, bool whole,
                                      const jpc_decoding_limits& limits, int64_t& packet_count);
