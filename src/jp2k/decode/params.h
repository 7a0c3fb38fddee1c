// The coding parameters that the main header and a tile's first header give, and the precedence among them
// (ISO/IEC 15444-1 A.6): tile COC, tile COD, main COC, main COD, and likewise for QCC and QCD.
//
// Each header keeps just what it said, and a component's values are looked up when a tile needs them. So
// neither a segment nor a tile costs a copy for every component.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "jp2k/marker_params.h"
#include "jp2k/packet_order.h"

struct jpc_component_overrides {
  std::optional<jpc_block_coding> coc;
  std::optional<jpc_quantisation> qcc;
  std::optional<uint8_t> roi_shift;
};

// What one header says.
struct jpc_header_params {
  std::optional<jpc_cod_params> cod{};
  std::optional<jpc_quantisation> qcd{};
  heap_array<jpc_progression_change> changes{};
  heap_array<jpc_component_overrides> components{};  // null until a segment names a component
};

struct jpc_decoding_params {
  int32_t component_count = 0;
  // The main header carries the comment that this library's encoder wrote before it took the standard's 9/7
  // constants, so such files keep the wavelet and reconstruction that they were made for.
  bool early_97 = false;
  jpc_header_params main{};
  jpc_header_params tile{};  // of the tile whose first header is being read
};

// A header's record for a component below the count, made on first use; null without memory.
jpc_component_overrides* jpc_dec_overrides(jpc_header_params& header, int32_t component_count,
                                           int32_t component);

// Whether the tile has a packet order, and a way of coding and a step size for every band of every component.
bool jpc_decoding_params_complete(const jpc_decoding_params& params);

// These two need a COD and a QCD in one of the headers.
const jpc_cod_params& jpc_dec_tile_coding(const jpc_decoding_params& params);

struct jpc_decoding_component_params {
  const jpc_block_coding& coding;
  const jpc_quantisation& quantisation;
  int roi_shift;
};

jpc_decoding_component_params jpc_dec_component_params(const jpc_decoding_params& params, int32_t component);

// The same for a tile whose first header has been read, with that header's parameters.
jpc_decoding_component_params jpc_dec_params_in_force(const jpc_header_params& main,
                                                      const jpc_header_params& tile, int32_t component);

// The coded step size of a band, which in the derived style follows from the LL band's (E.1.1.2).
uint16_t jpc_band_step(const jpc_quantisation& quantisation, int band);

// The size of a quantisation step (E.1.1.1), at its full precision.
double jpc_step_size(uint16_t coded_step, int dynamic_range);
