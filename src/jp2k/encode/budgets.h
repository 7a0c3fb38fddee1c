// How the bytes of a code stream are shared among its tiles and their layers.
#pragma once

#include <cstdint>

#include "jp2k/encode/headers.h"

// Each tile gets a share by its area. That of a sliver at the edge may not even hold its header and empty
// packets, so the other tiles make up for it out of what they have above their own minimum.
struct jpc_tile_shares {
  int64_t tile_data_budget = JPC_UNLIMITED;  // for all tile-parts together
  double levy = 0;                           // the fraction of its surplus that a tile gives up
};

// Plans every tile to find the levy. False when one cannot be planned.
bool jpc_enc_share_budget(jpc_tile_shares& shares, const jpc_encoder_config& config,
                          const jpc_header_state& headers, int64_t main_header_bytes);

// For each layer, the bytes that the tile's packets may take up to its end. Null when memory runs out.
heap_array<int64_t> jpc_enc_layer_budgets(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                                          const jpc_header_state& headers, const jpc_encoding_tile& tile);
