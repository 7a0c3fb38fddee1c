// Tier-2 encoding (T.800 B.9 and B.10): packets from coding passes that have been given their layers.
#pragma once

#include <cstdint>

#include "jp2k/encode/tile.h"
#include "jp2k/stream.h"

// Back to before layer 0.
void jpc_enc_reset_packet_state(jpc_encoding_tile& tile);

void jpc_enc_save_packet_state(jpc_encoding_tile& tile);
void jpc_enc_restore_packet_state(jpc_encoding_tile& tile);

// The exact bytes of all packets of the next layer, or of the packet of one precinct's bands. The state moves
// on as if they had been written. A packet's bytes depend on its own precinct's state alone.
int64_t jpc_enc_layer_size(jpc_encoding_tile& tile, int32_t layer);
int64_t jpc_enc_packet_size(const jpc_encoding_tile& tile, std::span<jpc_encoding_precinct> bands,
                            int32_t layer);

// The bytes of a layer that carries no pass: the fewest, when no layer before it carried one either, and the
// most. A tile that is only planned knows the first.
int64_t jpc_enc_least_empty_layer_size(const jpc_encoding_tile& tile);
int64_t jpc_enc_most_empty_layer_size(const jpc_encoding_tile& tile);

// Writes all packets of the tile in its progression. 0 or -1.
int jpc_enc_encode_packets(jpc_encoding_tile& tile, jpc_stream* out);
