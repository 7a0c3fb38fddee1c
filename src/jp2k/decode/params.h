// The coding parameters of the main header or of one tile, and the precedence among the marker segments that
// set them (ISO/IEC 15444-1 A.6): tile COC, tile COD, main COC, main COD, and likewise for QCC and QCD.
#pragma once

#include <cstdint>

#include "jp2k/marker_params.h"
#include "jp2k/packet_order.h"

struct jpc_decoding_component_params {
  jpc_block_coding coding;
  jpc_quantisation quantisation;
  uint8_t roi_shift = 0;
  bool has_coc = false;  // in the header being read, whose COD therefore passes this component by
  bool has_qcc = false;
};

struct jpc_decoding_params {
  bool has_cod = false;
  bool has_qcd = false;
  uint8_t packet_style = 0;  // JPC_STYLE_SOP and JPC_STYLE_EPH
  uint8_t progression = 0;
  int32_t layer_count = 0;
  bool mct = false;
  heap_array<jpc_decoding_component_params> components{};
  // A tile that has no changes of its own takes the main header's.
  heap_array<jpc_progression_change> changes{};
};

// Its components are null without memory.
jpc_decoding_params jpc_decoding_params_create(int32_t component_count);

// Starts a tile's parameters from the main header's, which have as many components.
void jpc_decoding_params_copy(jpc_decoding_params& tile, const jpc_decoding_params& main);

// A component index must be below the count.
void jpc_dec_params_apply_cod(jpc_decoding_params& params, const jpc_cod_params& cod);
void jpc_dec_params_apply_coc(jpc_decoding_params& params, const jpc_coc_params& coc);
void jpc_dec_params_apply_qcd(jpc_decoding_params& params, const jpc_quantisation& qcd);
void jpc_dec_params_apply_qcc(jpc_decoding_params& params, const jpc_qcc_params& qcc);
void jpc_dec_params_apply_rgn(jpc_decoding_params& params, const jpc_rgn_params& rgn);
void jpc_dec_params_apply_poc(jpc_decoding_params& params, jpc_poc_params& poc);

// Whether every band of every component has a way of coding and a step size.
bool jpc_decoding_params_complete(const jpc_decoding_params& params);

// The coded step size of a band, which in the derived style follows from the LL band's (E.1.1.2).
uint16_t jpc_band_step(const jpc_quantisation& quantisation, int band);
