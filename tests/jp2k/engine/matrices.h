// Sample matrices for the tests of the coding engine.
#pragma once

#include <vector>

#include "jp2k/engine/sample_matrix.h"

using sample_list = std::vector<int32_t>;

// A packed view of the samples.
inline jpc_sample_matrix matrix_over(sample_list& samples, int32_t cols, int64_t x0 = 0, int64_t y0 = 0) {
  const int32_t rows = static_cast<int32_t>(samples.size()) / cols;
  return {.data = samples.data(), .rows = rows, .cols = cols, .stride = cols, .y0 = y0, .x0 = x0};
}
