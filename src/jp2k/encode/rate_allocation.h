// Which coding passes go into which layer, for the least distortion within each layer's bytes (T.800 J.14).
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/encode/tile.h"

// Gives the passes on the convex hull of a block's distortion against its bytes their slopes, which are
// positive and falling. All other passes, at which a cut would be wasteful, get 0 or -1.
void jpc_enc_rd_hull(std::span<jpc_coding_pass> passes);

// Sets the layer of every pass, or -1 for one that is left out. Each budget bounds the packets of all layers
// up to its own, and only the last may be JPC_UNLIMITED. The last is kept whenever empty packets fit into it.
void jpc_enc_allocate_layers(jpc_encoding_tile& tile, std::span<const int64_t> budgets);
