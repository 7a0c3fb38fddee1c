#include "jp2k/decode/budget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "jp2k/decode/handle.h"

namespace {

bool is_limited(const jp2k_tile_record& tile) { return tile.byte_limit != JPC_NO_LIMIT; }

// Gives each limited tile its share. One whose share covers it is read whole and leaves the pool, which can
// only raise the others' shares, so this repeats until none leaves. Returns the bytes that rounding left
// over.
int64_t share_out(std::span<jp2k_tile_record> tiles, std::span<const double> raw_sizes, double raw_total,
                  int64_t budget) {
  int64_t shared = 0;
  for (bool settled = false; !settled;) {
    settled = true;
    shared = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (!is_limited(tiles[i])) continue;
      const double share = raw_total > 0 ? raw_sizes[i] * (static_cast<double>(budget) / raw_total) : 0;
      if (share < static_cast<double>(tiles[i].coded_bytes)) {
        shared += tiles[i].byte_limit = static_cast<int64_t>(std::max(share, 0.0));
        continue;
      }
      tiles[i].byte_limit = JPC_NO_LIMIT;
      budget -= tiles[i].coded_bytes;
      raw_total -= raw_sizes[i];
      settled = false;
    }
  }
  return budget - shared;
}

void hand_out(std::span<jp2k_tile_record> tiles, int64_t spare) {
  for (jp2k_tile_record& tile : tiles) {
    if (spare <= 0) return;
    if (!is_limited(tile)) continue;
    const int64_t wanted = tile.coded_bytes - tile.byte_limit;
    tile.byte_limit = wanted <= spare ? JPC_NO_LIMIT : tile.byte_limit + spare;
    spare -= wanted;
  }
}

}  // namespace

double jpc_dec_raw_tile_size(std::span<const jp2k_comp_params> components, const jpc_rect& tile) {
  double bits = 0;
  for (const jp2k_comp_params& component : components) {
    const jpc_rect rect = jp2k_component_rect(component, tile);
    bits += static_cast<double>(rect.width()) * static_cast<double>(rect.height()) *
            pxcr_type_bits(jp2k_component_type(component));
  }
  return std::floor(bits / 8);
}

int jpc_dec_tile_budgets(jp2k_decoder& handle) {
  const std::span<jp2k_tile_record> tiles = handle.tile_table;
  const heap_array<double> raw_sizes = heap_array_new<double>(tiles.size());
  if (!raw_sizes) return -1;
  double raw_total = 0;
  int64_t coded_total = 0;
  for (int32_t i = 0; i < raw_sizes.size(); ++i) {
    raw_total += raw_sizes[i] = jpc_dec_raw_tile_size(handle.comp_params, jpc_tile_rect(handle.size, i));
    coded_total += tiles[i].coded_bytes;
  }

  const jpc_decoding_rate rate = std::exchange(handle.rate, {});
  // The product is formed in single precision, as the rate is held: stored files are cut by it to the byte.
  const float rated_bytes = static_cast<float>(raw_total) * rate.fraction;
  const int64_t budget = rate.fraction > 0 ? pxcr_saturate<int32_t>(rated_bytes) : rate.bytes;
  const bool over_budget = budget >= 0 && coded_total > budget;
  for (jp2k_tile_record& tile : tiles)
    tile.byte_limit = over_budget && tile.coded_bytes >= 0 ? 0 : JPC_NO_LIMIT;
  hand_out(tiles, share_out(tiles, raw_sizes, raw_total, budget));
  return 0;
}
