#include "jp2k/encode/tile.h"

namespace {

// In a picture of many tiles, a band one sample across is a sliver of an edge tile whose finer levels spread
// it like the same band of a whole tile, and weighing it alike keeps the edge tile's quality (its steps and
// its share in the rate allocation) in step with its neighbours'. A picture of one tile keeps the weights by
// the filters' gains that its files have always been written with.
jpc_band_weighting band_weighting(const jpc_encoder_config& config) {
  if (!jpc_enc_allocates_rate(config)) return JPC_UNWEIGHTED;
  return jp2k_tile_count(config.picture) > 1 ? JPC_LONE_SAMPLES_BY_NORM : JPC_LONE_SAMPLES_BY_GAIN;
}

// No decoder reads the step of an empty band. Given the main header's, a sliver's steps all agree with it
// and its tile needs no QCC, whose bytes would weigh on the sliver's small share of the budget. A picture of
// one tile keeps the steps of 0 that its files have always had.
bool empty_bands_stepped(const jpc_encoder_config& config) { return jp2k_tile_count(config.picture) > 1; }

bool jpc_enc_tile_component_create(jpc_encoding_tile_component& component, const jpc_encoder_config& config,
                                   int32_t index, const jpc_rect& tile_rect) {
  const jp2k_comp_descriptor& descriptor = config.picture.components[index];
  const jpc_rect& rect = component.rect = jp2k_component_rect(tile_rect, descriptor);
  component.overridden = config.tiles.overrides[index].has_value();
  component.config = config.tiles.overrides[index].value_or(config.tiles.defaults);
  if (pxcr_checked_size(rect.width(), rect.height()) < 0) return false;
  if (!jpc_enc_plan_bands(component.plan, component.config, config.tiles.norms, descriptor.precision, rect,
                          band_weighting(config), empty_bands_stepped(config))) {
    return false;
  }

  const jpc_block_coding& coding = component.config.coding;
  const jpc_exponents block{coding.xcb + JPC_MIN_CODE_BLOCK_EXP, coding.ycb + JPC_MIN_CODE_BLOCK_EXP};
  component.resolutions = heap_array_new<jpc_encoding_resolution>(coding.levels + 1);
  component.band_blocks = heap_array_new<std::span<jpc_encoding_code_block>>(component.plan.bands.size());
  if (!component.resolutions || !component.band_blocks) return false;
  for (int r = 0; r <= coding.levels; ++r) {
    const jpc_exponents precinct{coding.precincts[r].width, coding.precincts[r].height};
    component.resolutions[r] = {jpc_lay_out_resolution(rect, coding.levels + 1, r, precinct, block),
                                jpc_resolution_band_count(r)};
  }
  return true;
}

// Calls visit(precinct number, layout) for the precincts that have code blocks in one band of a resolution.
void for_each_precinct(const jpc_encoding_resolution& resolution, const jpc_subband_info& band, auto visit) {
  for (int64_t index = 0; index < resolution.layout.precincts.count(); ++index) {
    const jpc_precinct_layout layout =
        jpc_lay_out_precinct(resolution.layout, {band.x0, band.y0, band.x1, band.y1}, index);
    if (layout.blocks.count() > 0) visit(index, layout);
  }
}

int64_t precinct_records(const jpc_encoding_resolution& resolution) {
  return resolution.layout.precincts.count() * resolution.band_count;
}

// Calls visit(resolution) for each resolution, and visit(layout) for each precinct of a band with code
// blocks.
void for_each_partition(const jpc_encoding_tile& tile, auto visit_resolution, auto visit_precinct) {
  for (const jpc_encoding_tile_component& component : tile.components) {
    const jpc_subband_info* band = component.plan.bands.begin();
    for (const jpc_encoding_resolution& resolution : component.resolutions) {
      visit_resolution(resolution);
      for (int32_t b = 0; b < resolution.band_count; ++b)
        for_each_precinct(resolution, *band++, visit_precinct);
    }
  }
}

bool allocate_partition(jpc_encoding_tile& tile, bool with_saved_state) {
  int64_t precincts = 0, blocks = 0, nodes = 0;
  for_each_partition(
      tile, [&](const jpc_encoding_resolution& resolution) { precincts += precinct_records(resolution); },
      [&](int64_t, const jpc_precinct_layout& layout) {
        blocks += layout.blocks.count();
        nodes += 2 * jpc_tag_tree_node_count(layout.blocks.across, layout.blocks.down);
      });
  tile.precincts = heap_array_new<jpc_encoding_precinct>(precincts);
  tile.code_blocks = heap_array_new<jpc_encoding_code_block>(blocks);
  tile.tree_nodes = heap_array_new<jpc_tag_tree_node>(nodes);
  tile.saved_tree_nodes = heap_array_new<jpc_tag_tree_node>(with_saved_state ? nodes : 0);
  return tile.precincts && tile.code_blocks && tile.tree_nodes && tile.saved_tree_nodes;
}

// The parts of the tile's arrays that have not been handed out yet.
struct unused_records {
  std::span<jpc_encoding_precinct> precincts;
  std::span<jpc_encoding_code_block> blocks;
  std::span<jpc_tag_tree_node> nodes;
};

template <typename T>
std::span<T> take(std::span<T>& unused, int64_t count) {
  return std::exchange(unused, unused.subspan(count)).first(count);
}

jpc_encoding_precinct jpc_enc_precinct_create(const jpc_precinct_layout& layout, unused_records& unused) {
  const jpc_cell_grid& grid = layout.blocks;
  const std::span<jpc_encoding_code_block> blocks = take(unused.blocks, grid.count());
  for (int64_t index = 0; index < grid.count(); ++index)
    blocks[index].rect = jpc_code_block_rect(layout, index);
  return {blocks, jpc_tag_tree_create(unused.nodes, grid.across, grid.down),
          jpc_tag_tree_create(unused.nodes, grid.across, grid.down)};
}

void partition_component(jpc_encoding_tile_component& component, unused_records& unused) {
  int32_t band = 0;
  for (jpc_encoding_resolution& resolution : component.resolutions) {
    resolution.precincts = take(unused.precincts, precinct_records(resolution));
    for (int32_t b = 0; b < resolution.band_count; ++b, ++band) {
      jpc_encoding_code_block* first_block = unused.blocks.data();
      for_each_precinct(
          resolution, component.plan.bands[band], [&](int64_t index, const jpc_precinct_layout& layout) {
            jpc_enc_precinct_bands(resolution, index)[b] = jpc_enc_precinct_create(layout, unused);
          });
      component.band_blocks[band] = {first_block, unused.blocks.data()};
    }
  }
}

bool jpc_enc_packet_order_create(jpc_encoding_tile& tile, const jpc_encoder_config& config) {
  tile.packet_order =
      jpc_packet_order_create(tile.rect, config.tiles.progression, config.tiles.layer_count());
  for (int32_t c = 0; c < tile.components.size(); ++c) {
    const jp2k_comp_descriptor& descriptor = config.picture.components[c];
    const heap_array<jpc_encoding_resolution>& resolutions = tile.components[c].resolutions;
    for (int32_t r = 0; r < resolutions.size(); ++r) {
      if (jpc_packet_order_add_resolution(&tile.packet_order, c, r, resolutions[r].layout,
                                          descriptor.x_sampling, descriptor.y_sampling) < 0) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool jpc_enc_tile_create(jpc_encoding_tile& tile, const jpc_encoder_config& config, int32_t tile_number) {
  tile.tile_number = tile_number;
  tile.rect = jpc_tile_rect(config.picture.size, tile_number);
  tile.coding_style = config.tiles.coding_style;
  tile.components = heap_array_new<jpc_encoding_tile_component>(config.picture.components.size());
  if (!tile.components) return false;
  for (int32_t index = 0; index < tile.components.size(); ++index) {
    if (!jpc_enc_tile_component_create(tile.components[index], config, index, tile.rect)) return false;
  }
  return true;
}

bool jpc_enc_tile_partition(jpc_encoding_tile& tile, const jpc_encoder_config& config) {
  if (!allocate_partition(tile, jpc_enc_allocates_rate(config))) return false;
  unused_records unused{tile.precincts, tile.code_blocks, tile.tree_nodes};
  for (jpc_encoding_tile_component& component : tile.components) partition_component(component, unused);
  return jpc_enc_packet_order_create(tile, config);
}

int64_t jpc_enc_tile_packet_count(const jpc_encoding_tile& tile) {
  int64_t count = 0;
  for (const jpc_encoding_tile_component& component : tile.components) {
    for (const jpc_encoding_resolution& resolution : component.resolutions)
      count += resolution.layout.precincts.count();
  }
  return count;
}

int64_t jpc_enc_tile_code_block_count(const jpc_encoding_tile& tile) {
  int64_t blocks = 0;
  for_each_partition(
      tile, [](const jpc_encoding_resolution&) {},
      [&](int64_t, const jpc_precinct_layout& layout) { blocks += layout.blocks.count(); });
  return blocks;
}
