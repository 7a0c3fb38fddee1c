// The transforms between R, G, B and a luminance with two colour differences (T.800 Annex G).
//
// Each rewrites three matrices of the first one's size in place. Sums wrap around at 32 bits.
#pragma once

#include <cstdint>

#include "jp2k/engine/sample_matrix.h"

enum jpc_mct_kind : int { JPC_MCT_NONE, JPC_MCT_ICT, JPC_MCT_RCT };

void jpc_mct_forward_rct(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2);
void jpc_mct_inverse_rct(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2);

// On floats.
void jpc_mct_forward_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2);
void jpc_mct_inverse_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                         const jpc_sample_matrix& m2);

// The inverse with factors of 1/1024 that truncate each term, on integers with fraction bits, for this
// library's files from before it took the standard's 9/7 constants.
void jpc_mct_inverse_early_ict(const jpc_sample_matrix& m0, const jpc_sample_matrix& m1,
                               const jpc_sample_matrix& m2);

// How much an error in a component grows on the way back to R, G and B: a norm, times 1024.
int32_t jpc_mct_synthesis_weight(int kind, int component);
