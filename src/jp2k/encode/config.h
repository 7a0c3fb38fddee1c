// The encoder's options once they have been checked: everything downstream relies on the ranges given here.
#pragma once

#include <cstdint>
#include <optional>

#include "jp2k/encode/options.h"
#include "jp2k/encode/picture.h"
#include "jp2k/engine/mct.h"
#include "jp2k/engine/subband_weight.h"
#include "jp2k/marker_params.h"

// A byte budget that limits nothing.
constexpr int64_t JPC_UNLIMITED = -1;

// 1.0 in the fixed-point form of step sizes, weights, layer rates and irreversibly coded samples.
constexpr int JPC_FIXED_BITS = 10;
constexpr int32_t JPC_FIXED_ONE = 1 << JPC_FIXED_BITS;

struct jpc_encoder_component_config {
  jpc_block_coding coding{};  // as valid as one that the marker reader has accepted
  uint8_t guard_bits = 0;     // at most JPC_MAX_GUARD_BITS
};

// A level's synthesis norms do not depend on the levels above it, so that one measurement, for the most
// levels of any component, serves every tile component. Measured for each of them, they took longer than all
// else that planning a small tile does.
struct jpc_measured_norms {
  jpc_synthesis_norms norms{};
  int levels = 0;
};

// What may change between tiles.
struct jpc_encoder_tile_config {
  bool integer_mode = true;  // reversible; otherwise real mode
  uint8_t coding_style = 0;  // JPC_STYLE_SOP and JPC_STYLE_EPH only
  uint8_t progression = JPC_LRCP;
  jpc_mct_kind mct = JPC_MCT_NONE;
  heap_array<int32_t> layer_rates{};  // of all layers but the last: fixed-point, increasing, not negative
  jpc_encoder_component_config defaults{};
  heap_array<std::optional<jpc_encoder_component_config>> overrides{};  // one for each component
  jpc_measured_norms norms{};                                           // of the tiles' wavelet

  int32_t layer_count() const { return layer_rates.size() + 1; }
};

struct jpc_encoder_config {
  jp2k_picture picture{};
  int64_t raw_size = 0;
  int64_t byte_budget = JPC_UNLIMITED;  // for the whole code stream; never unlimited in real mode
  jpc_encoder_tile_config tiles{};
};

// Completes a configuration whose picture is set. `box_bytes` is what the file holds beside the code stream.
// False when the options are refused or memory runs out.
bool jpc_enc_config_create(jpc_encoder_config& config, const jp2k_encoder_options& options,
                           int64_t box_bytes);

// Takes up the options anew for the tiles to come, without overrides, SOP or EPH. A refusal changes nothing.
bool jpc_encode_tile_params(jpc_encoder_config& config, const jp2k_encoder_options& options);

// A refusal drops the overrides of all components, which then use the defaults.
bool jpc_enc_set_component_override(jpc_encoder_config& config, int32_t component,
                                    const jp2k_comp_params& params);

// Measures the norms for the levels of the defaults and overrides, once these are set. False when memory runs
// out.
bool jpc_enc_measure_norms(jpc_encoder_tile_config& tiles);

// Whether tier-1 must measure distortion, for a rate allocation to cut by.
inline bool jpc_enc_allocates_rate(const jpc_encoder_config& config) {
  return config.byte_budget != JPC_UNLIMITED || config.tiles.layer_count() > 1;
}
