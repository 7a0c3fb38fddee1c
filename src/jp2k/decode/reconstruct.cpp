// Components are taken in the smallest groups that must meet, so that few sample matrices exist at once.
// After the wavelet, a group goes through all remaining steps a strip at a time, within the cache.
#include "jp2k/decode/reconstruct.h"

#include <algorithm>
#include <array>

#include "jp2k/decode/output.h"
#include "jp2k/util.h"

namespace {

constexpr int32_t STRIP_SAMPLES = 1 << 15;

// Up to four components that are mixed by the component transform or interleaved in one image.
struct component_group {
  std::span<const jpc_decoding_tile_component> components;
  jpc_mct_kind mct = JPC_MCT_NONE;  // of the first three
  int fraction_bits = 0;            // of those that use the 9/7 wavelet
  std::array<jpc_sample_matrix, PXCR_MAX_CHANNELS> samples{};
};

// Ten, or as many as fit beside the samples, their sign and one bit for overshoot.
int fraction_bits_for(const jp2k_decoder& handle, std::span<const jpc_decoding_tile_component> components) {
  int bits = 10;
  for (const jpc_decoding_tile_component& component : components)
    bits = std::clamp(31 - jp2k_precision(handle.comp_params[component.index]), 0, bits);
  return bits;
}

component_group group_from(const jp2k_decoder& handle, const jpc_decoding_tile& tile, int32_t first) {
  const jpc_mct_kind mct = first == 0 ? tile.mct : JPC_MCT_NONE;
  size_t count = mct == JPC_MCT_NONE ? 1 : JPC_MCT_COMPONENTS;
  if (jp2k_is_composite(handle)) count = tile.components.size();
  const std::span<const jpc_decoding_tile_component> components(&tile.components[first], count);
  return {components, mct, fraction_bits_for(handle, components)};
}

int synthesise(jpc_block_decoder& blocks, const jpc_decoding_tile& tile, component_group& group,
               size_t member) {
  const jpc_decoding_tile_component& component = group.components[member];
  const jpc_rect& rect = component.rect;
  jpc_sample_matrix& samples = group.samples[member];
  if (!jpc_matrix_create(&samples, rect.x0, rect.y0, rect.x1, rect.y1, true)) return -1;
  if (jpc_dec_decodecblks(blocks, tile, component, samples, group.fraction_bits) < 0) {
    jp2k_report("jpc_dec_decodecblks failed\n");
    return -1;
  }
  return jpc_wavelet_tree_inverse(component.wavelet, samples);
}

// Gives a matrix the coordinates of its place in the output image, which in TILE mode holds just this tile.
void move_into_image(const jp2k_decoder& handle, int32_t component, jpc_sample_matrix& samples) {
  const jpc_rect picture = jp2k_component_rect(handle.comp_params[component], jpc_image_rect(handle.size));
  const bool tiled = jp2k_is_tiled(handle);
  samples.x0 = tiled ? 0 : samples.x0 - picture.x0;
  samples.y0 = tiled ? 0 : samples.y0 - picture.y0;
}

int finish_strip(const jp2k_decoder& handle, const component_group& group, int32_t top, int32_t bottom,
                 const jp2k_output& output) {
  const size_t count = group.components.size();
  const auto is_real = [&](size_t i) { return group.components[i].wavelet.transform == JPC_WAVELET_97; };
  std::array<jpc_output_plane, PXCR_MAX_CHANNELS> planes;
  for (size_t i = 0; i < count; ++i) {
    const jpc_sample_matrix& whole = group.samples[i];
    planes[i] = {group.components[i].index,
                 jpc_matrix_view(whole, whole.x0, whole.y0 + std::min(top, whole.rows), whole.x0 + whole.cols,
                                 whole.y0 + std::min(bottom, whole.rows))};
  }
  // The ICT goes with the 9/7 wavelet: the standard's on floats, the early one on integers.
  const bool early = group.components[0].wavelet.constants == JPC_97_EARLY;
  if (group.mct == JPC_MCT_ICT && !early)
    jpc_mct_inverse_ict(planes[0].samples, planes[1].samples, planes[2].samples);
  for (size_t i = 0; i < count; ++i) {
    if (is_real(i)) jpc_matrix_to_int(planes[i].samples);
  }
  if (group.mct == JPC_MCT_ICT && early)
    jpc_mct_inverse_early_ict(planes[0].samples, planes[1].samples, planes[2].samples);
  if (group.mct == JPC_MCT_RCT) jpc_mct_inverse_rct(planes[0].samples, planes[1].samples, planes[2].samples);
  for (size_t i = 0; i < count; ++i) {
    if (is_real(i)) jpc_dec_round_fixed(planes[i].samples, group.fraction_bits);
  }
  return jpc_dec_tile_output(handle, output, {planes.data(), count});
}

int decode_group(const jp2k_decoder& handle, jpc_block_decoder& blocks, const jpc_decoding_tile& tile,
                 component_group& group, const jp2k_output& output) {
  int32_t rows = 0;
  for (size_t i = 0; i < group.components.size(); ++i) {
    if (synthesise(blocks, tile, group, i) < 0) return -1;
    move_into_image(handle, group.components[i].index, group.samples[i]);
    rows = std::max(rows, group.samples[i].rows);
  }
  const int32_t strip_rows = std::max(STRIP_SAMPLES / group.samples[0].cols, 1);
  for (int32_t top = 0; top < rows; top += strip_rows) {
    if (finish_strip(handle, group, top, top + strip_rows, output) < 0) return -1;
  }
  return 0;
}

PXCR_INLINE void round_rows(const jpc_sample_matrix& samples, int fraction_bits) {
  const int32_t columns = samples.cols;
  const int32_t fraction_mask = (1 << fraction_bits) - 1;
  const int32_t half = 1 << (fraction_bits - 1);
  for (int32_t y = 0; y < samples.rows; ++y) {
    int32_t* row = jpc_matrix_row(samples, y);
    // The carry is found apart from the whole part, so that no sum overflows.
    for (int32_t x = 0; x < columns; ++x)
      row[x] = (row[x] >> fraction_bits) + ((row[x] & fraction_mask) + (row[x] < 0) > half);
  }
}

}  // namespace

void jpc_dec_round_fixed(const jpc_sample_matrix& samples, int fraction_bits) {
  if (fraction_bits > 0) PXCR_VECTORISED(round_rows(samples, fraction_bits));
}

int jpc_dec_tile_decode(const jp2k_decoder& handle, jpc_block_decoder& blocks, const jpc_decoding_tile& tile,
                        const jp2k_output& output) {
  for (int32_t first = 0; first < tile.components.size();) {
    component_group group = group_from(handle, tile, first);
    if (decode_group(handle, blocks, tile, group, output) < 0) return -1;
    first += static_cast<int32_t>(group.components.size());
  }
  return 0;
}
