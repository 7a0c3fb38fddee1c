/*
 * Finds the coding parameters that apply to a component and turns coded quantisation steps into
 * sizes. A lookup tries the tile's header before the main one, and within each header the
 * component's override before the default. The results refer into those headers, which must
 * outlive them. A COD and a QCD must exist in either header first, since the lookups dereference
 * what they find.
 */
#include "jp2k/decode/params.h"

#include <algorithm>
#include <cmath>

namespace {

const jpc_component_overrides& overrides_in(const jpc_header_params& header, int32_t component) {
  // Static, so that the reference outlives the call.
  static constexpr jpc_component_overrides NONE{};
  return header.components ? header.components[component] : NONE;
}

const jpc_block_coding* coding_in(const jpc_header_params& header, int32_t component) {
  if (const auto& coc = overrides_in(header, component).coc) return &*coc;
  return header.cod ? &header.cod->coding : nullptr;
}

const jpc_quantisation* quantisation_in(const jpc_header_params& header, int32_t component) {
  if (const auto& qcc = overrides_in(header, component).qcc) return &*qcc;
  return header.qcd ? &*header.qcd : nullptr;
}

bool has_its_steps(const jpc_decoding_component_params& component) {
  const bool derived = component.quantisation.style == JPC_QUANT_DERIVED;
  // One step for LL and three for each level: 5 levels need 16, while the derived style needs just
  // the first.
  return component.quantisation.step_count >= (derived ? 1 : 3 * component.coding.levels + 1);
}

}  // namespace

jpc_component_overrides* jpc_dec_overrides(jpc_header_params& header, int32_t component_count,
                                           int32_t component) {
  if (!header.components) header.components = heap_array_new<jpc_component_overrides>(component_count);
  return header.components ? &header.components[component] : nullptr;
}

const jpc_cod_params& jpc_dec_tile_coding(const jpc_decoding_params& params) {
  return params.tile.cod ? *params.tile.cod : *params.main.cod;
}

jpc_decoding_component_params jpc_dec_component_params(const jpc_decoding_params& params, int32_t component) {
  return jpc_dec_params_in_force(params.main, params.tile, component);
}

jpc_decoding_component_params jpc_dec_params_in_force(const jpc_header_params& main,
                                                      const jpc_header_params& tile, int32_t component) {
  const auto nearest = [&](auto look_in) {
    const auto* own = look_in(tile, component);
    return own ? own : look_in(main, component);
  };
  // Presence decides, not value: a tile's explicit shift of 0 overrides a nonzero one from the
  // main header.
  const uint8_t main_roi_shift = overrides_in(main, component).roi_shift.value_or(0);
  return {*nearest(coding_in), *nearest(quantisation_in),
          overrides_in(tile, component).roi_shift.value_or(main_roi_shift)};
}

bool jpc_decoding_params_complete(const jpc_decoding_params& params) {
  // Must come before the loop, whose lookups would otherwise dereference null.
  if (!(params.tile.cod || params.main.cod) || !(params.tile.qcd || params.main.qcd)) return false;
  for (int32_t c = 0; c < params.component_count; ++c) {
    if (!has_its_steps(jpc_dec_component_params(params, c))) return false;
  }
  return jpc_dec_tile_coding(params).layer_count > 0 && jpc_dec_tile_coding(params).progression <= JPC_CPRL;
}

uint16_t jpc_band_step(const jpc_quantisation& quantisation, int band) {
  if (quantisation.style != JPC_QUANT_DERIVED) return quantisation.steps[band];
  // Each finer level lowers the exponent by one, as far as it goes.
  const int levels_finer = std::max(band - 1, 0) / 3;
  const int exponent = quantisation.steps[0] >> JPC_STEP_MANTISSA_BITS;
  // Only the exponent drops, and the mantissa stays. Band 7 is (7 - 1) / 3 = 2 levels finer, so
  // exponent 10 becomes 8; the minimum stops it at 0.
  return quantisation.steps[0] - (std::min(levels_finer, exponent) << JPC_STEP_MANTISSA_BITS);
}

double jpc_step_size(uint16_t coded_step, int dynamic_range) {
  constexpr int ONE = 1 << JPC_STEP_MANTISSA_BITS;
  // This is (1 + mantissa / ONE) * 2^(dynamic_range - exponent): mantissa 0, exponent 10 and range
  // 8 give 0.25.
  return std::ldexp(ONE + coded_step % ONE, dynamic_range - coded_step / ONE - JPC_STEP_MANTISSA_BITS);
}
