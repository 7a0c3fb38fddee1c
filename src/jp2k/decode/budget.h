// How a decoding rate becomes a byte limit for each tile.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/geometry.h"
#include "jp2k/jp2k.h"

constexpr int64_t JPC_NO_LIMIT = -1;

struct jp2k_tile_record {
  int64_t coded_bytes = -1;  // of all its tile-parts; -1 while none has been seen
  int64_t byte_limit = JPC_NO_LIMIT;
};

struct jpc_decoding_rate {
  float fraction =
      0;  // of the raw size; negative: `bytes` holds instead; 0: no budget is waiting to be shared
  int32_t bytes = 0;
};

// The bytes that a tile's samples take in images. A double, since a declared size can exceed 64 bits; it is
// exact for any size that can be decoded.
double jpc_dec_raw_tile_size(std::span<const jp2k_comp_params> components, const jpc_rect& tile);

// Shares the rate's budget among the tiles in proportion to their raw sizes; what a tile cannot use goes to
// the others. The rate is spent afterwards. 0, or -1 without memory.
int jpc_dec_tile_budgets(jp2k_decoder& handle);
