// One tile on its way through the encoder: components, resolutions, bands, precincts and code blocks.
//
// A tile is first planned, which is cheap and is enough for its header, and then partitioned. All its code
// blocks lie in one array and all its tag-tree nodes in another, so the rate allocation walks, saves and
// restores them without descending the hierarchy.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/encode/config.h"
#include "jp2k/encode/quantiser.h"
#include "jp2k/engine/t1_encoder.h"
#include "jp2k/packet_order.h"
#include "jp2k/tag_tree.h"

// What the packets so far have told the decoder about a code block.
struct jpc_block_progress {
  int32_t passes_sent = 0;
  int32_t lblock = 3;  // T.800 B.10.7.1
};

struct jpc_encoding_code_block {
  jpc_rect rect{};  // in its band's coordinates
  jpc_coded_block coded{};
  int32_t zero_planes = 0;
  jpc_block_progress progress{};
  jpc_block_progress saved_progress{};
};

// A precinct's part of one band; without blocks and trees where it misses the band.
struct jpc_encoding_precinct {
  std::span<jpc_encoding_code_block> code_blocks{};
  jpc_tag_tree inclusion_tree{};
  jpc_tag_tree zero_planes_tree{};
};

struct jpc_encoding_resolution {
  jpc_resolution_layout layout{};
  int32_t band_count = 0;
  std::span<jpc_encoding_precinct> precincts{};  // band_count for each precinct of the layout
};

struct jpc_encoding_tile_component {
  jpc_rect rect{};
  jpc_encoder_component_config config{};
  bool overridden = false;  // the configuration is not that of COD
  jpc_band_plan plan{};
  heap_array<jpc_encoding_resolution> resolutions{};
  heap_array<std::span<jpc_encoding_code_block>> band_blocks{};  // in the order of plan.bands
  jpc_sample_matrix samples{};
};

struct jpc_encoding_tile {
  int32_t tile_number = 0;
  jpc_rect rect{};
  uint8_t coding_style = 0;
  heap_array<jpc_encoding_tile_component> components{};

  heap_array<jpc_encoding_precinct> precincts{};
  heap_array<jpc_encoding_code_block> code_blocks{};
  heap_array<jpc_tag_tree_node> tree_nodes{};
  heap_array<jpc_tag_tree_node> saved_tree_nodes{};  // only with rate allocation
  jpc_packet_order packet_order{};
};

// The components with their bands, steps and resolutions. False when memory runs out, a step cannot be coded,
// or the tile has more samples than a matrix can hold.
bool jpc_enc_tile_create(jpc_encoding_tile& tile, const jpc_encoder_config& config, int32_t tile_number);

// The precincts, code blocks, tag trees and packet order of a planned tile. False when memory runs out.
bool jpc_enc_tile_partition(jpc_encoding_tile& tile, const jpc_encoder_config& config);

// In each layer; also of a tile that is only planned.
int64_t jpc_enc_tile_packet_count(const jpc_encoding_tile& tile);

// Also of a tile that is only planned.
int64_t jpc_enc_tile_code_block_count(const jpc_encoding_tile& tile);

// The bands of one precinct, which share a packet.
inline std::span<jpc_encoding_precinct> jpc_enc_precinct_bands(const jpc_encoding_resolution& resolution,
                                                               int64_t precinct) {
  return resolution.precincts.subspan(precinct * resolution.band_count, resolution.band_count);
}
