/*
 * Splits a tile component into sub-bands and runs the wavelet transform over that same layout.
 * Listing and transforming share one splitting rule, in which each level divides the LL region
 * left by the finer one, so that a band's listed location is where its coefficients lie after the
 * transform. Nothing is kept between calls.
 */
#include "jp2k/engine/wavelet_tree.h"

#include "jp2k/engine/subband_weight.h"

namespace {

// One of the four parts into which a level splits a band.
jpc_subband_info jpc_split_rect(const jpc_subband_info& whole, jpc_orientation orientation) {
  const jpc_range_split x = jpc_split_range(whole.x0, whole.x1);
  const jpc_range_split y = jpc_split_range(whole.y0, whole.y1);
  jpc_subband_info part = {x.low_start, y.low_start,  x.low_end,    y.low_end,
                           orientation, whole.loc_x0, whole.loc_y0, whole.weight};
  if (jpc_high_across(orientation)) {
    part.x0 = x.high_start;
    part.x1 = x.high_end;
    // The high part is stored straight after the low one: with 5 low columns, it starts 5 to the
    // right of the whole.
    part.loc_x0 += x.low_end - x.low_start;
  }
  if (jpc_high_down(orientation)) {
    part.y0 = y.high_start;
    part.y1 = y.high_end;
    part.loc_y0 += y.low_end - y.low_start;
  }
  // A band without columns gives up its rows too, and the reverse.
  if (part.x0 == part.x1) part.y1 = part.y0;
  if (part.y0 == part.y1) part.x1 = part.x0;
  return part;
}

jpc_subband_info undivided(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return {x0, y0, x1, y1, JPC_BAND_LL, x0, y0, 1024};
}

// The region that a level works on, 0 being the finest. It is empty once the samples have run out.
jpc_sample_matrix level_view(const jpc_sample_matrix& matrix, int level) {
  // LL splits never move the location, so every level's region starts at the matrix's first
  // sample.
  jpc_subband_info region = undivided(matrix.x0, matrix.y0, matrix.x0 + matrix.cols, matrix.y0 + matrix.rows);
  for (int i = 0; i < level; ++i) region = jpc_split_rect(region, JPC_BAND_LL);
  return jpc_subband_view(matrix, region);
}

template <auto TransformLevel>
int transform_levels(const jpc_wavelet_tree& tree, const jpc_sample_matrix& matrix, int first_level,
                     int step) {
  if (tree.levels == 0) return 0;
  jpc_filter_bank bank;
  // One bank, sized for the whole matrix, serves all levels, as no region is larger. Made before
  // any level runs, it leaves the samples untouched on failure.
  if (!jpc_filter_bank_create(&bank, tree.transform, tree.constants, matrix.cols, matrix.rows)) return -1;
  for (int i = 0; i < tree.levels; ++i) {
    const jpc_sample_matrix region = level_view(matrix, first_level + i * step);
    if (region.data) TransformLevel(bank, region);
  }
  return 0;
}

}  // namespace

int jpc_wavelet_tree_list_bands(const jpc_wavelet_tree& tree, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                std::span<jpc_subband_info> out) {
  jpc_subband_info region = undivided(x0, y0, x1, y1);
  // `last` is the index of a level's HH band. With two levels, the first round fills 4 to 6 from
  // the whole rectangle and the second 1 to 3 from its LL part.
  for (int last = 3 * tree.levels; last > 0; last -= 3) {
    out[last - 2] = jpc_split_rect(region, JPC_BAND_HL);
    out[last - 1] = jpc_split_rect(region, JPC_BAND_LH);
    out[last] = jpc_split_rect(region, JPC_BAND_HH);
    region = jpc_split_rect(region, JPC_BAND_LL);
  }
  out[0] = region;
  return 3 * tree.levels + 1;
}

int jpc_wavelet_tree_list_weighted_bands(const jpc_wavelet_tree& tree, int64_t x0, int64_t y0, int64_t x1,
                                         int64_t y1, std::span<jpc_subband_info> out,
                                         jpc_band_weighting weighting) {
  const int count = jpc_wavelet_tree_list_bands(tree, x0, y0, x1, y1, out);
  if (weighting == JPC_UNWEIGHTED || tree.levels == 0) return count;
  jpc_synthesis_norms norms;
  if (!jpc_measure_synthesis_norms(&norms, tree)) return -1;
  for (int band = 0; band < count; ++band) {
    // The LL band belongs to the coarsest level, like bands 1 to 3. With three levels, bands 0 to
    // 3 get level 2, and 7 to 9 level 0, the finest.
    const int coarser_levels = band == 0 ? 0 : (band - 1) / 3;
    out[band].weight = jpc_subband_weight(norms, tree.levels - 1 - coarser_levels, out[band],
                                          weighting == JPC_LONE_SAMPLES_BY_GAIN);
  }
  return count;
}

int jpc_wavelet_tree_forward(const jpc_wavelet_tree& tree, const jpc_sample_matrix& matrix) {
  return transform_levels<jpc_filter_bank_analysis>(tree, matrix, 0, 1);
}

// Coarsest level first, as each level rebuilds the LL band that the next finer one reads: 2, 1, 0
// for three levels.
int jpc_wavelet_tree_inverse(const jpc_wavelet_tree& tree, const jpc_sample_matrix& matrix) {
  return transform_levels<jpc_filter_bank_synthesis>(tree, matrix, tree.levels - 1, -1);
}
