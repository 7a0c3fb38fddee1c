/*
 * Turns a tile's coding parameters into the empty records that packet headers later fill and that
 * reconstruction reads. Setup walks components, then their resolutions, then bands, and enters
 * each resolution in the packet order as it goes. Code blocks are not made there: a resolution
 * starts with just a table of null pages, and opening a precinct fills in its page, its slot and
 * its tag trees. A failure at any level travels up as false or null, and the half-built tile is
 * freed with its owner.
 */
#include "jp2k/decode/tile.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace {

bool is_irreversible(const jpc_decoding_component_params& component) {
  return component.coding.transform == JPC_WAVELET_97;
}

jpc_exponents block_exponents(const jpc_block_coding& coding) {
  return {coding.xcb + JPC_MIN_CODE_BLOCK_EXP, coding.ycb + JPC_MIN_CODE_BLOCK_EXP};
}

// Some encoders set the flag of a component transform over fewer components than it needs. Like other
// decoders, this one takes no transform then.
bool has_mct(const jpc_decoding_params& params) {
  return jpc_dec_tile_coding(params).mct != 0 && params.component_count >= JPC_MCT_COMPONENTS;
}

void report_params(jp2k_decoder& handle, const jpc_decoding_params& params) {
  const jpc_cod_params& cod = jpc_dec_tile_coding(params);
  // These are the settings in effect: a transform flag that has_mct turns down is reported as off.
  // The wave mode starts at 1, and a single component with the 9/7 wavelet sets it to 0 for the
  // whole tile.
  handle.params = {.enablemct = has_mct(params),
                   .wavemode = 1,
                   .cstyle = static_cast<uint8_t>(cod.style & (JPC_STYLE_SOP | JPC_STYLE_EPH)),
                   .prgorder = cod.progression,
                   .nilrates = cod.layer_count};
  for (int32_t c = 0; c < params.component_count; ++c) {
    const jpc_decoding_component_params component = jpc_dec_component_params(params, c);
    if (is_irreversible(component)) handle.params.wavemode = 0;
    jp2k_comp_params& reported = handle.comp_params[c];
    reported.maxlvls = component.coding.levels;
    reported.cbwexpn = block_exponents(component.coding).width;
    reported.cbhexpn = block_exponents(component.coding).height;
    reported.cbstyle = component.coding.code_block_style;
    // Entry 0 belongs to the lowest resolution; the precinct sizes of higher resolutions are not
    // reported.
    reported.prcwexpn = component.coding.precincts[0].width;
    reported.prchexpn = component.coding.precincts[0].height;
    reported.ngbits = component.quantisation.guard_bits;
  }
}

// The transform mixes three components sample by sample, and its kind goes with their wavelet (G.2, G.3).
bool mct_is_possible(const jp2k_decoder& handle, const jpc_decoding_params& params, const jpc_rect& area) {
  // Sizes are compared within this tile, not the sampling steps themselves, because the transform
  // needs only equal rows and columns.
  const auto shape = [&](int32_t c) {
    const jpc_rect rect = jp2k_component_rect(handle.comp_params[c], area);
    return std::tuple(rect.width(), rect.height(), is_irreversible(jpc_dec_component_params(params, c)));
  };
  return shape(1) == shape(0) && shape(2) == shape(0);
}

jpc_decoding_band make_band(const jpc_decoding_component_params& params, int precision, int resolution,
                            int index, const jpc_subband_info& place) {
  // The step holds its exponent above the mantissa bits. With 2 guard bits and an exponent of 9,
  // the band has 2 + 9 - 1 = 10 magnitude bits. The gain of the band's orientation enters only the
  // step size.
  const uint16_t step = jpc_band_step(params.quantisation, index);
  const int gain_bits = jpc_band_gain_bits(!is_irreversible(params), resolution, place.orientation);
  return {place, params.quantisation.guard_bits + (step >> JPC_STEP_MANTISSA_BITS) - 1,
          jpc_step_size(step, precision + gain_bits)};
}

bool add_resolutions(jpc_decoding_tile& tile, const jpc_decoding_tile_component& component,
                     const jp2k_comp_params& info, const jpc_decoding_component_params& params) {
  const jpc_block_coding& coding = params.coding;
  const jpc_rect& rect = component.rect;
  std::array<jpc_subband_info, JPC_MAX_SUBBANDS> places;
  jpc_wavelet_tree_list_bands(component.wavelet, rect.x0, rect.y0, rect.x1, rect.y1, places);

  for (int r = 0; r <= coding.levels; ++r) {
    const jpc_exponents precinct = {coding.precincts[r].width, coding.precincts[r].height};
    const jpc_resolution_layout layout =
        jpc_lay_out_resolution(rect, coding.levels + 1, r, precinct, block_exponents(coding));
    // A resolution without precincts has no packets, so it gets neither a record nor an entry in
    // the packet order.
    if (layout.precincts.count() == 0) continue;

    jpc_decoding_resolution resolution = {layout, coding.code_block_style,
                                          heap_array_new<jpc_decoding_band>(jpc_resolution_band_count(r)),
                                          jpc_dec_precinct_table(layout.precincts.count())};
    if (!resolution.bands || !resolution.precincts.pages) return false;
    // The index runs through all bands of the component, lowest resolution first, and selects both
    // the quantisation step and the place. It must therefore advance with each band.
    for (int index = jpc_resolution_first_band(r); jpc_decoding_band & band : resolution.bands) {
      band = make_band(params, jp2k_precision(info), r, index, places[index]);
      ++index;
    }
    // Both lists grow together, since a resolution's position in one is used for the other.
    if (!tile.resolutions.append(std::move(resolution)) ||
        jpc_packet_order_add_resolution(&tile.order, component.index, r, layout, info.xstep, info.ystep) < 0)
      return false;
  }
  return true;
}

bool add_component(jpc_decoding_tile& tile, int32_t index, const jp2k_comp_params& info,
                   const jpc_decoding_component_params& params, jpc_97_constants constants) {
  const jpc_rect rect = jp2k_component_rect(info, tile.order.tile);
  // Having no samples is not an error. Because such a component is left out, a record's position
  // in the list can differ from its component index.
  if (rect.empty()) return true;
  if (pxcr_checked_size(rect.width(), rect.height(), sizeof(int32_t)) < 0) return false;

  jpc_decoding_tile_component component = {index,
                                           rect,
                                           {params.coding.transform, params.coding.levels, constants},
                                           params.roi_shift,
                                           tile.resolutions.size()};
  if (!add_resolutions(tile, component, info, params)) return false;
  // Counted from the list rather than taken from the levels, as empty resolutions were skipped.
  component.resolution_count = tile.resolutions.size() - component.first_resolution;
  return tile.components.append(component);
}

bool make_code_blocks(jpc_decoding_precinct& precinct) {
  const auto across = static_cast<int32_t>(precinct.layout.blocks.across);
  const auto down = static_cast<int32_t>(precinct.layout.blocks.down);
  precinct.blocks = heap_array_new<jpc_decoding_code_block>(across, down);
  // One allocation holds the nodes of both trees, which must not outlive it. For 3 x 2 blocks a
  // tree has levels of 6, 2 and 1 nodes, so there are 2 x 9 = 18.
  precinct.nodes = heap_array_new<jpc_tag_tree_node>(2, jpc_tag_tree_node_count(across, down));
  if (!precinct.blocks || !precinct.nodes) return false;
  std::span<jpc_tag_tree_node> storage = precinct.nodes;
  precinct.inclusion_tree = jpc_tag_tree_create(storage, across, down);
  precinct.zero_planes_tree = jpc_tag_tree_create(storage, across, down);
  return true;
}

}  // namespace

heap_object<jpc_decoding_tile> jpc_dec_tile_setup(jp2k_decoder& handle, int32_t number,
                                                  const jpc_decoding_params& params) {
  const jpc_rect area = jpc_tile_rect(handle.size, number);
  const jpc_cod_params& cod = jpc_dec_tile_coding(params);
  heap_object<jpc_decoding_tile> tile = heap_object_new<jpc_decoding_tile>(cod.style);
  const bool mct = has_mct(params);
  // Checked before anything is reported, so that a refused tile leaves the handle's parameters as
  // they were.
  if (!tile || (mct && !mct_is_possible(handle, params, area))) return nullptr;
  report_params(handle, params);

  tile->byte_limit = handle.tile_table[number].byte_limit;
  tile->order = jpc_packet_order_create(area, cod.progression, cod.layer_count);
  // Changes from the main header apply only where the tile has none of its own. They are shared
  // with the header, which is why it must outlive the tile.
  if (!params.tile.changes) tile->order.shared_changes = params.main.changes;
  if (jpc_packet_order_add_pocs(&tile->order, params.tile.changes) < 0) return nullptr;

  // The first three components are equal in size here, so if the first is empty, all three are
  // left out and the first record may be component 3. Reconstruction applies the transform to the
  // first records, so it must then stay off.
  if (mct && !jp2k_component_rect(handle.comp_params[0], area).empty())
    tile->mct = is_irreversible(jpc_dec_component_params(params, 0)) ? JPC_MCT_ICT : JPC_MCT_RCT;
  const jpc_97_constants constants = params.early_97 ? JPC_97_EARLY : JPC_97_STANDARD;
  for (int32_t c = 0; c < params.component_count; ++c) {
    if (!add_component(*tile, c, handle.comp_params[c], jpc_dec_component_params(params, c), constants))
      return nullptr;
  }
  return tile;
}

jpc_precinct_table jpc_dec_precinct_table(int64_t count) {
  // The null pages returned here look to the caller like a failed allocation, and setup ends the
  // same way.
  if (count > INT32_MAX) return {};
  // For 600 precincts this makes 3 page entries of 256 slots each, all null.
  const int64_t pages = jpc_ceil_div(count, int64_t{jpc_precinct_table::PAGE_SLOTS});
  return {static_cast<int32_t>(count), heap_array_new<heap_array<heap_array<jpc_decoding_precinct>>>(pages)};
}

std::span<jpc_decoding_precinct> jpc_dec_open_precinct(jpc_decoding_resolution& resolution,
                                                       int32_t precinct) {
  jpc_precinct_table& table = resolution.precincts;
  // Precinct 600 is in page 2, at slot 600 - 512 = 88. If the table holds 650 precincts, that last
  // page has 138 slots.
  heap_array<heap_array<jpc_decoding_precinct>>& page =
      table.pages[precinct >> jpc_precinct_table::PAGE_BITS];
  if (!page) {
    // The last page holds only the precincts that there are, so a resolution of few precincts costs few
    // slots.
    const int32_t first = precinct & ~(jpc_precinct_table::PAGE_SLOTS - 1);
    page = heap_array_new<heap_array<jpc_decoding_precinct>>(
        std::min(jpc_precinct_table::PAGE_SLOTS, table.count - first));
    if (!page) return {};
  }
  heap_array<jpc_decoding_precinct>& slot = page[precinct & (jpc_precinct_table::PAGE_SLOTS - 1)];
  // Later packets of a precinct must find the state that earlier ones left in its blocks and
  // trees.
  if (slot) return slot;

  heap_array<jpc_decoding_precinct> parts = heap_array_new<jpc_decoding_precinct>(resolution.bands.size());
  for (int32_t b = 0; b < parts.size(); ++b) {
    const jpc_subband_info& band = resolution.bands[b].place;
    parts[b].layout = jpc_lay_out_precinct(resolution.layout, {band.x0, band.y0, band.x1, band.y1}, precinct);
    // A band in which the precinct has no blocks keeps its part, with null arrays, so that parts
    // and bands share their numbering.
    if (parts[b].layout.blocks.count() > 0 && !make_code_blocks(parts[b])) return {};
  }
  // Stored only when every part is complete: after a failure the slot is still null, and visitors
  // pass over it.
  return slot = std::move(parts);
}
