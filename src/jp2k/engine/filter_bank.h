// One level of the two-dimensional wavelet transform, in place (T.800 Annex F).
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/sample_matrix.h"

// The transformation field of COD and COC.
enum jpc_wavelet : int { JPC_WAVELET_97 = 0, JPC_WAVELET_53 = 1 };

// Samples at even coordinates are low-pass, the others high-pass. A transformed signal has its low-pass
// coefficients first.
struct jpc_range_split {
  int64_t low_start, low_end;
  int64_t high_start, high_end;
};

constexpr jpc_range_split jpc_split_range(int64_t start, int64_t end) {
  return {(start + 1) >> 1, (end + 1) >> 1, start >> 1, end >> 1};
}

// A wavelet, with the working memory for any matrix up to the size that it was made for.
struct jpc_filter_bank {
  int transform = JPC_WAVELET_53;
  int constants = 0;              // jpc_97_constants, for the 9/7 wavelet
  heap_array<int32_t> halves;     // the low and the high half of one row, each with a margin
  heap_array<int32_t> spare_row;  // holds one row while the others change places
  heap_array<bool> row_placed;
};

// False when memory runs out.
bool jpc_filter_bank_create(jpc_filter_bank* bank, int transform, int constants, int32_t cols, int32_t rows);

// Columns, then rows. The matrix must not be empty.
void jpc_filter_bank_analysis(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix);

// Rows, then columns.
void jpc_filter_bank_synthesis(const jpc_filter_bank& bank, const jpc_sample_matrix& matrix);
