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

struct block_cut {
  int32_t passes = 0;
  int32_t bytes = 0;
};

// Where a threshold cuts each block: after its last pass that meets it. On a block's hull the slopes fall,
// and every other pass has OFF_THE_HULL or NO_GAIN, so that a search of the hull finds the cut without
// walking the passes. A small tile is tried at up to 32 thresholds for each layer, and walking all its passes
// for each took longer than the packets that the trials measure.
struct block_cuts {
  int64_t first_hull = 0;  // in the tile's hull arrays
  int32_t hull_passes = 0;
  int32_t hull_met = 0;  // hull passes that met the last positive threshold, from which the next is sought
  // Each cut is a pass count and the bytes of those passes: at the last pass that removes any distortion, and
  // at the last pass.
  block_cut gaining{};
  block_cut whole{};
  block_cut first{};          // the unsent passes start here, as the layer's trials do
  int32_t end = 0;            // of the passes that the last threshold counted gives the layer
  int32_t marked_end = 0;     // of those that have the layer now; the later ones have -1
  int32_t measured_end = -1;  // of those that the last measured trial gave it
};

// Between the trials of a layer only the blocks whose cut moves change their packets. The others keep the
// bytes that they were measured with, as every trial starts from the same state.
struct packet_trial {
  std::span<jpc_encoding_precinct> bands{};
  int64_t bytes = -1;  // not measured in this layer yet
};

struct tile_cuts {
  heap_array<block_cuts> blocks{};  // in the order of the tile's code blocks
  heap_array<double> hull_slopes{};
  heap_array<block_cut> hull_cuts{};  // after each hull pass
  heap_array<packet_trial> packets{};
  int64_t least_layer_bytes = 0;  // every packet takes a byte of header at least, besides its markers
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

// After the hulls are built. False when memory runs out.
bool find_cuts(tile_cuts& cuts, const jpc_encoding_tile& tile) {
  int64_t passes = 0;
  for (const jpc_encoding_code_block& block : tile.code_blocks) passes += block.coded.passes.size();
  cuts.blocks = heap_array_new<block_cuts>(tile.code_blocks.size());
  cuts.hull_slopes = heap_array_new<double>(passes);
  cuts.hull_cuts = heap_array_new<block_cut>(passes);
  cuts.packets = heap_array_new<packet_trial>(jpc_enc_tile_packet_count(tile));
  if (!cuts.blocks || !cuts.hull_slopes || !cuts.hull_cuts || !cuts.packets) return false;
  cuts.least_layer_bytes = jpc_enc_least_empty_layer_size(tile);
  packet_trial* packet = cuts.packets.begin();
  for (const jpc_encoding_tile_component& component : tile.components) {
    for (const jpc_encoding_resolution& resolution : component.resolutions) {
      for (int64_t precinct = 0; precinct < resolution.layout.precincts.count(); ++precinct)
        *packet++ = {jpc_enc_precinct_bands(resolution, precinct)};
    }
  }
  int64_t hull = 0;
  for (int64_t index = 0; index < tile.code_blocks.size(); ++index) {
    const heap_array<jpc_coding_pass>& block_passes = tile.code_blocks[index].coded.passes;
    block_cuts& cut = cuts.blocks[index] = {.first_hull = hull};
    for (int32_t pass = 0; pass < block_passes.size(); ++pass) {
      const jpc_coding_pass& coded = block_passes[pass];
      cut.whole = {pass + 1, coded.end};
      if (coded.slope != NO_GAIN) cut.gaining = cut.whole;
      if (coded.slope <= 0) continue;
      cuts.hull_slopes[hull] = coded.slope;
      cuts.hull_cuts[hull++] = cut.whole;
    }
    cut.hull_passes = static_cast<int32_t>(hull - cut.first_hull);
  }
  return true;
}

// After the last pass of the block whose slope meets the threshold, none when none does. The trials'
// thresholds close in on each other, so that the search starts where the last one ended.
block_cut cut_at(const tile_cuts& cuts, block_cuts& cut, double threshold) {
  if (threshold <= NO_GAIN) return cut.whole;
  if (threshold <= OFF_THE_HULL) return cut.gaining;
  const double* slopes = cuts.hull_slopes.begin() + cut.first_hull;
  int32_t& met = cut.hull_met;
  while (met > 0 && slopes[met - 1] < threshold) --met;
  while (met < cut.hull_passes && slopes[met] >= threshold) ++met;
  return met == 0 ? block_cut{} : cuts.hull_cuts[cut.first_hull + met - 1];
}

struct layer_load {
  int64_t passes = 0;
  int64_t body_bytes = 0;
};

// Before the trials of each layer: the passes that earlier layers have not taken all have -1.
void start_layer(tile_cuts& cuts, const jpc_encoding_tile& tile) {
  for (int64_t index = 0; index < tile.code_blocks.size(); ++index) {
    const jpc_encoding_code_block& block = tile.code_blocks[index];
    const int32_t first = block.progress.passes_sent;
    block_cuts& cut = cuts.blocks[index];
    cut.first = {first, first < block.coded.passes.size() ? block.coded.passes[first].start : 0};
    cut.marked_end = first;
  }
}

// Counts the unsent passes of each block up to its last that meets the threshold, which the layer would take.
layer_load count_passes(tile_cuts& cuts, double threshold) {
  layer_load load;
  for (block_cuts& cut : cuts.blocks) {
    const block_cut met = cut_at(cuts, cut, threshold);
    cut.end = std::max(cut.first.passes, met.passes);
    if (cut.end == cut.first.passes) continue;
    load.passes += cut.end - cut.first.passes;
    load.body_bytes += met.bytes - cut.first.bytes;
  }
  return load;
}

// Gives the layer the passes that were counted last, and -1 to the unsent ones after them, where they have
// changed.
void assign_passes(tile_cuts& cuts, jpc_encoding_tile& tile, int32_t layer) {
  for (int64_t index = 0; index < tile.code_blocks.size(); ++index) {
    block_cuts& cut = cuts.blocks[index];
    if (cut.end == cut.marked_end) continue;
    const heap_array<jpc_coding_pass>& passes = tile.code_blocks[index].coded.passes;
    for (int32_t pass = std::min(cut.end, cut.marked_end); pass < std::max(cut.end, cut.marked_end); ++pass)
      passes[pass].layer = pass < cut.end ? layer : -1;
    cut.marked_end = cut.end;
  }
}

bool cut_moved(const tile_cuts& cuts, const jpc_encoding_tile& tile, const packet_trial& packet) {
  for (const jpc_encoding_precinct& precinct : packet.bands) {
    for (const jpc_encoding_code_block& block : precinct.code_blocks) {
      const block_cuts& cut = cuts.blocks[&block - tile.code_blocks.begin()];
      if (cut.end != cut.measured_end) return true;
    }
  }
  return false;
}

// The bytes of the layer's packets with the passes that were counted last, from the saved state, which this
// leaves to be restored.
int64_t trial_layer_size(tile_cuts& cuts, jpc_encoding_tile& tile, int32_t layer) {
  int64_t bytes = 0;
  for (packet_trial& packet : cuts.packets) {
    if (packet.bytes < 0 || cut_moved(cuts, tile, packet))
      packet.bytes = jpc_enc_packet_size(tile, packet.bands, layer);
    bytes += packet.bytes;
  }
  for (block_cuts& cut : cuts.blocks) cut.measured_end = cut.end;
  return bytes;
}

// The trials of one layer. A lower threshold only ever adds passes, so their number tells whether a trial
// repeats an earlier one, as most of the later ones do.
struct layer_trials {
  int32_t layer;
  int64_t room;
  int64_t passes_of_last_fit = -1;
  int64_t passes_of_last_miss = -1;
};

bool layer_fits(tile_cuts& cuts, jpc_encoding_tile& tile, layer_trials& trials, double threshold) {
  const layer_load load = count_passes(cuts, threshold);
  if (load.passes == trials.passes_of_last_fit) return true;
  const int64_t least_bytes = load.body_bytes + cuts.least_layer_bytes;
  if (load.passes == trials.passes_of_last_miss || least_bytes > trials.room) return false;
  assign_passes(cuts, tile, trials.layer);
  const bool fits = trial_layer_size(cuts, tile, trials.layer) <= trials.room;
  jpc_enc_restore_packet_state(tile);
  (fits ? trials.passes_of_last_fit : trials.passes_of_last_miss) = load.passes;
  return fits;
}

// The lowest threshold that bisection finds to fit, or every pass where asked and these fit.
double search_threshold(tile_cuts& cuts, jpc_encoding_tile& tile, layer_trials trials, slope_range range,
                        bool whole_first) {
  jpc_enc_save_packet_state(tile);
  for (packet_trial& packet : cuts.packets) packet.bytes = -1;
  if (whole_first && layer_fits(cuts, tile, trials, EVERY_PASS)) return EVERY_PASS;
  double best = NO_PASS;
  for (int trial = 0; trial < MAX_TRIALS; ++trial) {
    const double threshold = (range.low + range.high) / 2;
    if (layer_fits(cuts, tile, trials, threshold)) {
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

bool jpc_enc_allocate_layers(jpc_encoding_tile& tile, std::span<const int64_t> budgets, bool whole_first) {
  if (budgets[0] == JPC_UNLIMITED) {
    for (const jpc_encoding_code_block& block : tile.code_blocks) {
      for (jpc_coding_pass& pass : block.coded.passes) pass.layer = 0;
    }
    return true;
  }
  const slope_range range = build_hulls(tile);
  tile_cuts cuts;
  if (!find_cuts(cuts, tile)) return false;
  jpc_enc_reset_packet_state(tile);
  int64_t used = 0;
  for (int32_t layer = 0; layer < std::ssize(budgets); ++layer) {
    start_layer(cuts, tile);
    const int64_t budget = usable_budget(tile, budgets, layer);
    const double threshold = budget == JPC_UNLIMITED
                                 ? EVERY_PASS
                                 : search_threshold(cuts, tile, {layer, budget - used}, range, whole_first);
    count_passes(cuts, threshold);
    assign_passes(cuts, tile, layer);
    used += jpc_enc_layer_size(tile, layer);
  }
  return true;
}
