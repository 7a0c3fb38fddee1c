// The dyadic decomposition of a tile component: its sub-bands, and the transform through all its levels.
//
// The transform works in place. Each level leaves its LL band in the top left corner of its region, HL to the
// right of it, LH below and HH diagonally opposite.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/engine/filter_bank.h"
#include "jp2k/engine/lifting.h"
#include "jp2k/engine/pass_rules.h"
#include "jp2k/engine/sample_matrix.h"

constexpr int JPC_MAX_LEVELS = 32;
constexpr int JPC_MAX_SUBBANDS = 3 * JPC_MAX_LEVELS + 1;

struct jpc_wavelet_tree {
  int transform = JPC_WAVELET_53;
  int levels = 0;                   // 0 to JPC_MAX_LEVELS
  int constants = JPC_97_STANDARD;  // jpc_97_constants, for the 9/7 wavelet
};

struct jpc_subband_info {
  // In the band's own coordinates. A band that is empty one way is empty both ways.
  int64_t x0, y0, x1, y1;
  jpc_orientation orientation;
  // Where its first coefficient lies after the transform, in the coordinates of the tile component.
  int64_t loc_x0, loc_y0;
  // The norm of its synthesis basis function times 1024; just 1024 unless weights were asked for.
  int32_t weight;
};

// Lists the 3 * levels + 1 bands of the tile component [x0, x1) x [y0, y1), empty ones included, and returns
// their number: LL, then HL, LH and HH of each level from the coarsest.
int jpc_wavelet_tree_list_bands(const jpc_wavelet_tree& tree, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                std::span<jpc_subband_info> out);

// How bands are weighed. A band that is one sample across (or down) is a sliver that the finer levels may or
// may not spread: by the gains alone it is weighed as if nothing were finer, by the norms as any band of its
// level.
enum jpc_band_weighting { JPC_UNWEIGHTED, JPC_LONE_SAMPLES_BY_GAIN, JPC_LONE_SAMPLES_BY_NORM };

// The same with weights, which are at least 1 and saturate at INT32_MAX. -1 when memory runs out.
int jpc_wavelet_tree_list_weighted_bands(const jpc_wavelet_tree& tree, int64_t x0, int64_t y0, int64_t x1,
                                         int64_t y1, std::span<jpc_subband_info> out,
                                         jpc_band_weighting weighting);

// A band's coefficients within its tile component's matrix, with the band's own coordinates.
inline jpc_sample_matrix jpc_subband_view(const jpc_sample_matrix& component, const jpc_subband_info& band) {
  jpc_sample_matrix view = jpc_matrix_view(component, band.loc_x0, band.loc_y0,
                                           band.loc_x0 + band.x1 - band.x0, band.loc_y0 + band.y1 - band.y0);
  view.x0 = band.x0;
  view.y0 = band.y0;
  return view;
}

// The 5/3 transform takes integers, which wrap around; the 9/7 transform takes floats. Both need two rows of
// working memory, and return 0, or -1 with the matrix unchanged when they cannot have it.
int jpc_wavelet_tree_forward(const jpc_wavelet_tree& tree, const jpc_sample_matrix& matrix);
int jpc_wavelet_tree_inverse(const jpc_wavelet_tree& tree, const jpc_sample_matrix& matrix);
