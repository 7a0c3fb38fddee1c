// How much an error in a sub-band's coefficient grows on the way back to the samples (T.800 J.14.4).
#pragma once

#include <array>
#include <cstdint>

#include "jp2k/engine/wavelet_tree.h"

// The norms of a tree's one-dimensional synthesis basis functions, times 1024: by the band's filter, low-pass
// first, and by its level, 0 being the finest.
struct jpc_synthesis_norms {
  std::array<double, JPC_MAX_LEVELS> of_half[2];
};

// False when memory runs out.
bool jpc_measure_synthesis_norms(jpc_synthesis_norms* norms, const jpc_wavelet_tree& tree);

// Times 1024. With `lone_by_gain`, a band that is one sample across (or down) is weighed that way by the
// filters' gains alone.
int32_t jpc_subband_weight(const jpc_synthesis_norms& norms, int level, const jpc_subband_info& band,
                           bool lone_by_gain);
