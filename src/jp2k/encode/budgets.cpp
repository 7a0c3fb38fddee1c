// Bytes are counted in doubles here: the shares are fractions, and the products of hostile sizes stay finite.
#include "jp2k/encode/budgets.h"

#include <algorithm>
#include <cmath>

#include "jp2k/encode/packets.h"
#include "jp2k/markers.h"

namespace {

double area(const jpc_rect& rect) { return static_cast<double>(rect.width() * rect.height()); }

double area_share(const jpc_encoder_config& config, const jpc_encoding_tile& tile) {
  return area(tile.rect) / area(jpc_image_rect(config.picture.size));
}

// What a code block costs a tile beyond its coded passes: the packet-header bits of its inclusion, zero
// bit-planes, pass counts and lengths, and the MQ coder's flush at the end of its contribution. Measured
// over tiled encodes of photographs at 1/20 and 1/50, with tiles of 64 to 310 at 8 and 16 bits: the header
// alone took 2.3 to 2.8 bytes (2.6 on the whole) for each block that it carried, and most blocks are
// carried; the flush adds about a byte to those.
constexpr double code_block_cost = 3;

// The part of `spare` bytes that falls to the tile: by area, plus its code blocks at their cost, scaled
// so that the parts of all tiles add up to `spare`. A picture of one tile takes all of it, as it always did.
double spare_share(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                   const jpc_encoding_tile& tile, double spare) {
  if (jp2k_tile_count(config.picture) == 1) return spare * area_share(config, tile);
  const auto blocks = [](const jpc_tile_needs& needs) {
    return code_block_cost * static_cast<double>(needs.code_blocks);
  };
  const double weight = spare * area_share(config, tile) + blocks(shares.needs[tile.tile_number]);
  const double all = spare + blocks(shares.all_need);
  return all > 0 ? spare * weight / all : 0;
}

// A header is a few marker segments, and an empty layer a byte for each packet, so both fit 32 bits.
jpc_tile_needs needs_of(const jpc_encoder_config& config, const jpc_header_state& headers,
                        const jpc_encoding_tile& tile) {
  return {pxcr_saturate<int32_t>(jpc_enc_write_tile_header(nullptr, headers, config, tile)),
          pxcr_saturate<int32_t>(jpc_enc_least_empty_layer_size(tile)), jpc_enc_tile_code_block_count(tile)};
}

double bytes_of(const jpc_tile_needs& needs, int32_t layers) {
  return needs.header_bytes + layers * static_cast<double>(needs.empty_layer_bytes);
}

// No stream is longer than its 32-bit positions reach.
int64_t to_budget(double bytes) { return std::max(pxcr_saturate<int32_t>(bytes), 0); }

// The bytes that the packets of the tile's first `layers` layers may take up, when the tile-parts of all
// tiles together have `bytes`. With one tile this is `bytes` less its header, as the share is 1 and every sum
// exact. Where `bytes` cannot hold what all tiles need, as the first of many layers may not, no tile can have
// its needs, and each keeps its share by area less its header: so the larger tiles still carry some passes.
double packet_share(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                    const jpc_tile_needs& now, const jpc_encoding_tile& tile, double bytes, int32_t layers) {
  const double spare = bytes - bytes_of(shares.all_need, layers);
  if (spare < 0) return std::trunc(bytes * area_share(config, tile)) - now.header_bytes;
  const double growth = bytes_of(now, layers) - bytes_of(shares.needs[tile.tile_number], layers);
  return layers * static_cast<double>(now.empty_layer_bytes) +
         std::floor(spare_share(shares, config, tile, spare)) - std::max(growth, 0.0);
}

}  // namespace

bool jpc_enc_share_budget(jpc_tile_shares& shares, const jpc_encoder_config& config,
                          const jpc_header_state& headers, int64_t main_header_bytes) {
  const int64_t header_and_eoc = main_header_bytes + JPC_MARKER_SIZE;
  if (config.byte_budget != JPC_UNLIMITED)
    shares.tile_data_budget = std::max<int64_t>(config.byte_budget - header_and_eoc, 0);
  shares.needs = heap_array_new<jpc_tile_needs>(jp2k_tile_count(config.picture));
  if (!shares.needs) return false;
  shares.all_need = {};
  if (!jpc_enc_allocates_rate(config)) return true;
  int64_t header_bytes = 0, empty_layer_bytes = 0, code_blocks = 0;
  for (int32_t number = 0; number < jp2k_tile_count(config.picture); ++number) {
    if (!jp2k_tile_has_samples(config.picture, number)) continue;
    jpc_encoding_tile tile;
    if (!jpc_enc_tile_create(tile, config, number)) return false;
    const jpc_tile_needs needs = shares.needs[number] = needs_of(config, headers, tile);
    header_bytes += needs.header_bytes;
    empty_layer_bytes += needs.empty_layer_bytes;
    code_blocks += needs.code_blocks;
  }
  shares.all_need = {pxcr_saturate<int32_t>(header_bytes), pxcr_saturate<int32_t>(empty_layer_bytes),
                     code_blocks};
  return true;
}

heap_array<int64_t> jpc_enc_layer_budgets(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                                          const jpc_header_state& headers, const jpc_encoding_tile& tile) {
  const heap_array<int32_t>& rates = config.tiles.layer_rates;
  heap_array<int64_t> budgets = heap_array_new<int64_t>(config.tiles.layer_count());
  if (!budgets) return budgets;
  const jpc_tile_needs now = needs_of(config, headers, tile);
  const auto raw_size = static_cast<double>(config.raw_size);
  for (int32_t layer = 0; layer < rates.size(); ++layer) {
    const double bytes = std::trunc(raw_size * rates[layer] / JPC_FIXED_ONE);
    budgets[layer] = to_budget(packet_share(shares, config, now, tile, bytes, layer + 1));
  }
  int64_t& last = budgets[rates.size()] = JPC_UNLIMITED;
  if (shares.tile_data_budget != JPC_UNLIMITED) {
    last = to_budget(packet_share(shares, config, now, tile, static_cast<double>(shares.tile_data_budget),
                                  config.tiles.layer_count()));
  }
  return budgets;
}
