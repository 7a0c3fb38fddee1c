// How the bytes of a code stream are shared among its tiles and their layers.
#pragma once

#include <cstdint>

#include "jp2k/encode/headers.h"

// What a tile cannot do without, as planned at the start, and its code blocks.
struct jpc_tile_needs {
  int32_t header_bytes = 0;       // of its tile-part header
  int32_t empty_layer_bytes = 0;  // of one layer of empty packets
  int64_t code_blocks = 0;
};

// Every tile first gets what it cannot do without: its tile-part header and the empty packets of its layers.
// What is left of a layer's bytes is then shared by area. A share of the whole by area would leave a sliver
// at the edge next to nothing, as its header does not shrink with it, and carries a QCC where its steps
// differ. In a picture of many tiles, the share also counts the tile's code blocks: a sliver has about as
// many as a whole tile, and each pays for its way into the packets whatever its area.
struct jpc_tile_shares {
  int64_t tile_data_budget = JPC_UNLIMITED;  // for all tile-parts together
  heap_array<jpc_tile_needs> needs{};        // one for each tile of the grid, with rate allocation only
  jpc_tile_needs all_need{};                 // their sums
};

// Plans every tile to find what they need. False when one cannot be planned or memory runs out.
bool jpc_enc_share_budget(jpc_tile_shares& shares, const jpc_encoder_config& config,
                          const jpc_header_state& headers, int64_t main_header_bytes);

// For each layer, the bytes that the tile's packets may take up to its end. A tile whose header or empty
// packets have grown since the start, through a change of parameters, gives that up from its share, so that
// the whole stays within its budget. Null when memory runs out.
heap_array<int64_t> jpc_enc_layer_budgets(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                                          const jpc_header_state& headers, const jpc_encoding_tile& tile);
