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
//
// With `whole_first`, a layer into which all remaining passes fit takes them all, also those that the
// distortion estimates call useless. These estimates are rounded for each sample and pass, and where the
// rounding outweighs the true gain, as it does for the low bit-planes of smooth 16-bit pictures, they would
// leave out the passes that make the picture exact; so would the bisection's absolute steps, which are coarse
// against the slopes of such pictures. Reversible coding goes without it, so that its files stay as they
// were. False when memory runs out.
bool jpc_enc_allocate_layers(jpc_encoding_tile& tile, std::span<const int64_t> budgets, bool whole_first);
