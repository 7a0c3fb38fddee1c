#include "jp2k/decode/params.h"

#include <algorithm>
#include <utility>

jpc_decoding_params jpc_decoding_params_create(int32_t component_count) {
  return {.components = heap_array_new<jpc_decoding_component_params>(component_count)};
}

void jpc_decoding_params_copy(jpc_decoding_params& tile, const jpc_decoding_params& main) {
  tile = {main.has_cod,     main.has_qcd, main.packet_style,         main.progression,
          main.layer_count, main.mct,     std::move(tile.components)};
  std::ranges::transform(main.components, tile.components.begin(), [](const auto& component) {
    return jpc_decoding_component_params{component.coding, component.quantisation, component.roi_shift};
  });
}

void jpc_dec_params_apply_cod(jpc_decoding_params& params, const jpc_cod_params& cod) {
  params.has_cod = true;
  params.packet_style = cod.style & (JPC_STYLE_SOP | JPC_STYLE_EPH);
  params.progression = cod.progression;
  params.layer_count = cod.layer_count;
  params.mct = cod.mct != 0;
  for (jpc_decoding_component_params& component : params.components) {
    if (!component.has_coc) component.coding = cod.coding;
  }
}

void jpc_dec_params_apply_coc(jpc_decoding_params& params, const jpc_coc_params& coc) {
  params.components[coc.component].coding = coc.coding;
  params.components[coc.component].has_coc = true;
}

void jpc_dec_params_apply_qcd(jpc_decoding_params& params, const jpc_quantisation& qcd) {
  params.has_qcd = true;
  for (jpc_decoding_component_params& component : params.components) {
    if (!component.has_qcc) component.quantisation = qcd;
  }
}

void jpc_dec_params_apply_qcc(jpc_decoding_params& params, const jpc_qcc_params& qcc) {
  params.components[qcc.component].quantisation = qcc.quantisation;
  params.components[qcc.component].has_qcc = true;
}

void jpc_dec_params_apply_rgn(jpc_decoding_params& params, const jpc_rgn_params& rgn) {
  params.components[rgn.component].roi_shift = rgn.shift;
}

void jpc_dec_params_apply_poc(jpc_decoding_params& params, jpc_poc_params& poc) {
  params.changes = std::move(poc.changes);
}

bool jpc_decoding_params_complete(const jpc_decoding_params& params) {
  const auto has_its_steps = [](const jpc_decoding_component_params& component) {
    const bool derived = component.quantisation.style == JPC_QUANT_DERIVED;
    return component.quantisation.step_count >= (derived ? 1 : 3 * component.coding.levels + 1);
  };
  return params.has_cod && params.has_qcd && params.layer_count > 0 &&
         std::ranges::all_of(params.components, has_its_steps);
}

uint16_t jpc_band_step(const jpc_quantisation& quantisation, int band) {
  if (quantisation.style != JPC_QUANT_DERIVED) return quantisation.steps[band];
  // Each finer level lowers the exponent by one, as far as it goes.
  const int levels_finer = std::max(band - 1, 0) / 3;
  const int exponent = quantisation.steps[0] >> JPC_STEP_MANTISSA_BITS;
  return quantisation.steps[0] - (std::min(levels_finer, exponent) << JPC_STEP_MANTISSA_BITS);
}
