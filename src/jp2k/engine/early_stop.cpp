#include "jp2k/engine/early_stop.h"

#include <algorithm>
#include <bit>

namespace {

constexpr double STEEPEST_SLOPE = 1 << (JPC_STEEPEST_BIN - 1);

// The threshold is the lowest slope of the bin this far below the one in which the budget runs out.
constexpr int SAFETY_BINS = 2;

}  // namespace

bool jpc_early_stop_enter_pass(jpc_early_stop& stop, double distortion, int32_t length, int32_t new_bytes) {
  const double slope = length > 0 ? distortion / length : STEEPEST_SLOPE;
  const auto whole_slope = static_cast<uint32_t>(std::clamp(slope, 0.0, STEEPEST_SLOPE));
  stop.bytes_by_slope[std::bit_width(whole_slope)] += new_bytes;
  return slope < stop.threshold;
}

void jpc_early_stop_end_block(jpc_early_stop& stop) {
  if (stop.budget == -1) return;
  int64_t bytes = 0;
  for (int bin = JPC_STEEPEST_BIN; bin > SAFETY_BINS; --bin) {
    bytes += stop.bytes_by_slope[bin];
    if (bytes > stop.budget) {
      stop.threshold = 1 << (bin - SAFETY_BINS - 1);
      return;
    }
  }
}
