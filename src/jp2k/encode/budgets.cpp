// Bytes are counted in doubles here: the shares are fractions, and the products of hostile sizes stay finite.
#include "jp2k/encode/budgets.h"

#include <algorithm>
#include <cmath>

#include "jp2k/encode/packets.h"
#include "jp2k/markers.h"

namespace {

double area(const jpc_rect& rect) { return static_cast<double>(rect.width() * rect.height()); }

double share_of(int64_t bytes, const jpc_encoder_config& config, const jpc_encoding_tile& tile) {
  return std::trunc(static_cast<double>(bytes) *
                    (area(tile.rect) / area(jpc_image_rect(config.picture.size))));
}

double header_bytes(const jpc_encoder_config& config, const jpc_header_state& headers,
                    const jpc_encoding_tile& tile) {
  return static_cast<double>(jpc_enc_write_tile_header(nullptr, headers, config, tile));
}

double empty_packet_bytes(const jpc_encoder_config& config, const jpc_encoding_tile& tile) {
  return static_cast<double>(jpc_enc_least_empty_layer_size(tile)) * config.tiles.layer_count();
}

// No stream is longer than its 32-bit positions reach.
int64_t to_budget(double bytes) { return std::max(pxcr_saturate<int32_t>(bytes), 0); }

}  // namespace

bool jpc_enc_share_budget(jpc_tile_shares& shares, const jpc_encoder_config& config,
                          const jpc_header_state& headers, int64_t main_header_bytes) {
  if (config.byte_budget == JPC_UNLIMITED) return true;
  const int64_t header_and_eoc = main_header_bytes + JPC_MARKER_SIZE;
  shares.tile_data_budget = std::max<int64_t>(config.byte_budget - header_and_eoc, 0);
  double surplus = 0, shortfall = 0;
  for (int32_t number = 0; number < jp2k_tile_count(config.picture); ++number) {
    if (!jp2k_tile_has_samples(config.picture, number)) continue;
    jpc_encoding_tile tile;
    if (!jpc_enc_tile_create(tile, config, number)) return false;
    const double spare = share_of(shares.tile_data_budget, config, tile) -
                         header_bytes(config, headers, tile) - empty_packet_bytes(config, tile);
    (spare > 0 ? surplus : shortfall) += std::abs(spare);
  }
  shares.levy = shortfall < surplus ? shortfall / surplus : 1;
  return true;
}

heap_array<int64_t> jpc_enc_layer_budgets(const jpc_tile_shares& shares, const jpc_encoder_config& config,
                                          const jpc_header_state& headers, const jpc_encoding_tile& tile) {
  const heap_array<int32_t>& rates = config.tiles.layer_rates;
  heap_array<int64_t> budgets = heap_array_new<int64_t>(config.tiles.layer_count());
  if (!budgets) return budgets;
  const double header = header_bytes(config, headers, tile);
  const double raw_bytes = share_of(config.raw_size, config, tile);
  for (int32_t layer = 0; layer < rates.size(); ++layer) {
    budgets[layer] = to_budget(std::trunc(raw_bytes * rates[layer] / JPC_FIXED_ONE) - header);
  }

  int64_t& last = budgets[rates.size()] = JPC_UNLIMITED;
  if (shares.tile_data_budget != JPC_UNLIMITED) {
    const double packet_bytes = share_of(shares.tile_data_budget, config, tile) - header;
    const double surplus = std::max(packet_bytes - empty_packet_bytes(config, tile), 0.0);
    last = to_budget(packet_bytes - std::ceil(surplus * shares.levy));
  }
  return budgets;
}
