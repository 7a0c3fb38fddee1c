#include "jp2k/encode/code_stream.h"

#include "jp2k/encode/import.h"
#include "jp2k/encode/packets.h"
#include "jp2k/encode/rate_allocation.h"
#include "jp2k/markers.h"
#include "jp2k/util.h"

namespace {

// Each block is quantised just before it is coded, so its samples come into the cache once.
bool encode_band(jpc_t1_encoder* tier1, const jpc_encoding_tile_component& component, int32_t band,
                 int32_t mct_weight) {
  const jpc_subband_info& info = component.plan.bands[band];
  const jpc_encoding_step& step = component.plan.steps[band];
  const jpc_sample_matrix band_samples = jpc_subband_view(component.samples, info);
  const jpc_t1_band_params params{info.orientation, component.config.coding.code_block_style, mct_weight,
                                  info.weight, step.absolute};
  for (jpc_encoding_code_block& block : component.band_blocks[band]) {
    const jpc_rect& rect = block.rect;
    const jpc_sample_matrix samples = jpc_matrix_view(band_samples, rect.x0, rect.y0, rect.x1, rect.y1);
    if (!jpc_enc_quantize(samples, step, component.config)) return false;
    if (jpc_t1_encode_code_block(tier1, &block.coded, samples, params) < 0) return false;
    block.zero_planes = step.magnitude_bits - block.coded.bit_planes;
    if (block.zero_planes < 0) return false;
  }
  return true;
}

// From samples to coded blocks. The samples are used up.
bool encode_component(jpc_t1_encoder* tier1, jpc_encoding_tile_component& component, int32_t mct_weight) {
  if (component.rect.empty()) return true;
  const jpc_block_coding& coding = component.config.coding;
  if (jpc_wavelet_tree_forward({coding.transform, coding.levels}, component.samples) < 0) return false;
  for (int32_t band = 0; band < component.plan.bands.size(); ++band) {
    if (!encode_band(tier1, component, band, mct_weight)) return false;
  }
  jpc_matrix_release(&component.samples);
  return true;
}

bool jpc_t1_encode_tile(jpc_encoder& encoder, jpc_encoding_tile& tile, std::span<const int64_t> budgets) {
  // A tile of many shares the budget with headers that do not shrink with it, and the bytes that a cut pass
  // charges beyond what decoders need weigh most in small tiles. A picture of one tile keeps the lengths that
  // its files have always been written with. Without a budget every pass goes into the one layer, whose
  // packets give only the lengths of terminated segments, so no cut within a segment is worth its search.
  const bool shortest_cuts = jp2k_tile_count(encoder.config.picture) > 1 && budgets.front() != JPC_UNLIMITED;
  jpc_t1_enc_start_tile(encoder.tier1.get(), budgets.front(), budgets.back(), shortest_cuts);
  for (int32_t index = 0; index < tile.components.size(); ++index) {
    const int32_t mct_weight = jpc_mct_synthesis_weight(encoder.config.tiles.mct, index);
    if (!encode_component(encoder.tier1.get(), tile.components[index], mct_weight)) return false;
  }
  return true;
}

bool write_tile_part(jpc_encoder& encoder, jpc_encoding_tile& tile) {
  const int32_t start = jpc_stream_tell(encoder.out);
  if (start < 0 || jpc_enc_write_tile_header(encoder.out, encoder.headers, encoder.config, tile) < 0)
    return false;
  if (jpc_enc_encode_packets(tile, encoder.out) < 0) {
    jp2k_report("dotile failed\n");
    return false;
  }
  return jpc_stream_patch_length(encoder.out, start, JPC_PSOT_OFFSET) == 0;
}

}  // namespace

int jpc_enc_start(jpc_encoder& encoder) {
  encoder.tier1 = heap_object_new<jpc_t1_encoder>();
  if (!encoder.tier1) return -1;
  const int64_t header_bytes = jpc_enc_write_main_header(encoder.out, encoder.headers, encoder.config);
  if (header_bytes < 0) return -1;
  return jpc_enc_share_budget(encoder.shares, encoder.config, encoder.headers, header_bytes) ? 0 : -1;
}

int jpc_enc_encode_tile(jpc_encoder& encoder, const jp2k_encode_input& input, int32_t tile_number) {
  const jpc_encoder_config& config = encoder.config;
  if (jpc_stream_failed(encoder.out) || encoder.tiles_written[tile_number]) return -1;
  if (!jp2k_tile_has_samples(config.picture, tile_number)) return 0;

  jpc_encoding_tile tile;
  if (!jpc_enc_tile_create(tile, config, tile_number)) return -1;
  if (!jpc_enc_import_samples(tile, config, input) || !jpc_enc_tile_partition(tile, config)) return -1;
  const heap_array<int64_t> budgets = jpc_enc_layer_budgets(encoder.shares, config, encoder.headers, tile);
  if (!budgets || !jpc_t1_encode_tile(encoder, tile, budgets)) return -1;
  if (!jpc_enc_allocate_layers(tile, budgets, !config.tiles.integer_mode)) return -1;

  encoder.tiles_written[tile_number] = true;
  if (write_tile_part(encoder, tile)) return 0;
  encoder.out->status |= JPC_STREAM_ERROR;  // after a failed seek too, nothing can make the file whole
  return -1;
}

int jpc_enc_finish(jpc_encoder& encoder) {
  if (jpc_put_u16(encoder.out, JPC_MARKER_EOC) == 0) return 0;
  jp2k_report("cannot write EOI marker\n");
  return -1;
}
