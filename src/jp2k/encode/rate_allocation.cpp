#include "jp2k/encode/rate_allocation.h"

#include <algorithm>
#include <array>
#include <limits>

#include "jp2k/encode/packets.h"
#include "jp2k/util.h"

namespace {

constexpr double NO_GAIN = -1;
constexpr double OFF_THE_HULL = 0;

// The thresholds that every pass meets, and that none does.
constexpr double EVERY_PASS = NO_GAIN;
constexpr double NO_PASS = std::numeric_limits<double>::infinity();

constexpr int MAX_TRIALS = 32;
constexpr double SLOPE_TOLERANCE = 0.001;

struct slope_range {
  double low = std::numeric_limits<double>::max();
  double high = 0;
};

// Returns bounds for the search that lie just outside all slopes on the hulls.
slope_range build_hulls(jpc_encoding_tile& tile) {
  slope_range range;
  for (const jpc_encoding_code_block& block : tile.code_blocks) {
    jpc_enc_rd_hull(block.coded.passes);
    for (const jpc_coding_pass& pass : block.coded.passes) {
      if (pass.slope > 0) range = {std::min(range.low, pass.slope), std::max(range.high, pass.slope)};
    }
  }
  return {range.low - 1, range.high + 1};
}

struct layer_load {
  int64_t passes = 0;
  int64_t body_bytes = 0;
};

// Gives the layer the unsent passes of each block up to its last that meets the threshold.
layer_load assign_passes(jpc_encoding_tile& tile, int32_t layer, double threshold) {
  layer_load load;
  for (const jpc_encoding_code_block& block : tile.code_blocks) {
    const heap_array<jpc_coding_pass>& passes = block.coded.passes;
    const int32_t first = block.progress.passes_sent;
    int32_t end = passes.size();
    for (; end > first && passes[end - 1].slope < threshold; --end) passes[end - 1].layer = -1;
    for (int32_t pass = first; pass < end; ++pass) passes[pass].layer = layer;
    load.passes += end - first;
    if (end > first) load.body_bytes += passes[end - 1].end - passes[first].start;
  }
  return load;
}

// The trials of one layer. A lower threshold only ever adds passes, so their number tells whether a trial
// repeats an earlier one, as most of the later ones do.
struct layer_trials {
  int32_t layer;
  int64_t room;
  int64_t passes_of_last_fit = -1;
  int64_t passes_of_last_miss = -1;
};

bool layer_fits(jpc_encoding_tile& tile, layer_trials& trials, double threshold) {
  const layer_load load = assign_passes(tile, trials.layer, threshold);
  if (load.passes == trials.passes_of_last_fit) return true;
  if (load.passes == trials.passes_of_last_miss || load.body_bytes > trials.room) return false;
  const bool fits = jpc_enc_layer_size(tile, trials.layer) <= trials.room;
  jpc_enc_restore_packet_state(tile);
  (fits ? trials.passes_of_last_fit : trials.passes_of_last_miss) = load.passes;
  return fits;
}

// The lowest threshold that bisection finds to fit, or every pass where asked and these fit.
double search_threshold(jpc_encoding_tile& tile, layer_trials trials, slope_range range, bool whole_first) {
  jpc_enc_save_packet_state(tile);
  if (whole_first && layer_fits(tile, trials, EVERY_PASS)) return EVERY_PASS;
  double best = NO_PASS;
  for (int trial = 0; trial < MAX_TRIALS; ++trial) {
    const double threshold = (range.low + range.high) / 2;
    if (layer_fits(tile, trials, threshold)) {
      range.high = best = threshold;
    } else {
      range.low = threshold;
    }
    if (range.high - SLOPE_TOLERANCE <= range.low) break;
  }
  if (best == NO_PASS) jp2k_report("warning: empty layer generated\n");
  return best;
}

// Even empty packets take bytes, so a layer must leave room for those of the layers after it.
int64_t usable_budget(const jpc_encoding_tile& tile, std::span<const int64_t> budgets, int32_t layer) {
  if (budgets.back() == JPC_UNLIMITED) return budgets[layer];
  const int64_t later_layers = std::ssize(budgets) - 1 - layer;
  return std::clamp<int64_t>(budgets.back() - later_layers * jpc_enc_most_empty_layer_size(tile), 0,
                             budgets[layer]);
}

}  // namespace

void jpc_enc_rd_hull(std::span<jpc_coding_pass> passes) {
  jpc_coding_pass origin{.slope = NO_PASS};
  std::array<jpc_coding_pass*, JPC_MAX_SEGMENT_PASSES + 1> hull;
  int top = 0;
  hull[top] = &origin;
  for (jpc_coding_pass& pass : passes) {
    const auto gain = [&] { return pass.cumulative_distortion - hull[top]->cumulative_distortion; };
    const auto cost = [&] { return pass.end - hull[top]->end; };
    if (gain() <= 0) {
      pass.slope = NO_GAIN;
      continue;
    }
    while (top > 0 && (cost() == 0 || gain() / cost() >= hull[top]->slope)) hull[top--]->slope = OFF_THE_HULL;
    pass.slope = gain() / std::max(cost(), 1);
    hull[++top] = &pass;
  }
}

void jpc_enc_allocate_layers(jpc_encoding_tile& tile, std::span<const int64_t> budgets, bool whole_first) {
  if (budgets[0] == JPC_UNLIMITED) {
    assign_passes(tile, 0, EVERY_PASS);
    return;
  }
  const slope_range range = build_hulls(tile);
  jpc_enc_reset_packet_state(tile);
  int64_t used = 0;
  for (int32_t layer = 0; layer < std::ssize(budgets); ++layer) {
    const int64_t budget = usable_budget(tile, budgets, layer);
    const double threshold = budget == JPC_UNLIMITED
                                 ? EVERY_PASS
                                 : search_threshold(tile, {layer, budget - used}, range, whole_first);
    assign_passes(tile, layer, threshold);
    used += jpc_enc_layer_size(tile, layer);
  }
}
