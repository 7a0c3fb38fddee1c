// What the marker segments of a code stream say (T.800 Annex A), as records.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/wavelet_tree.h"
#include "jp2k/packet_order.h"

constexpr int32_t JPC_MAX_RESOLUTIONS = JPC_MAX_LEVELS + 1;
constexpr int32_t JPC_MAX_COMPONENTS = 16384;
constexpr int32_t JPC_MAX_TILES = 65535;
constexpr int32_t JPC_MAX_GUARD_BITS = 7;
constexpr int32_t JPC_MAX_PRECINCT_EXP = 15;
constexpr int32_t JPC_MIN_CODE_BLOCK_EXP = 2;
constexpr int32_t JPC_MAX_CODE_BLOCK_AREA_EXP = 12;

// The bits of Scod; Scoc has the first only.
enum jpc_coding_style : uint8_t {
  JPC_STYLE_PRECINCTS = 1,
  JPC_STYLE_SOP = 2,
  JPC_STYLE_EPH = 4,
};

enum jpc_quantisation_style : uint8_t {
  JPC_QUANT_NONE = 0,
  JPC_QUANT_DERIVED = 1,
  JPC_QUANT_EXPOUNDED = 2,
};

// A coded step size is exponent << JPC_STEP_MANTISSA_BITS | mantissa.
constexpr int32_t JPC_STEP_MANTISSA_BITS = 11;

struct jpc_sot_params {
  uint16_t tile = 0;
  uint32_t length = 0;  // Psot: from the SOT marker on; 0 when the tile-part runs to EOC
  uint8_t part = 0;
  uint8_t part_count = 0;  // 0 when not known
};

struct jpc_siz_component {
  uint8_t precision = 0;  // 1 to 128
  bool is_signed = false;
  uint8_t x_sampling = 0;
  uint8_t y_sampling = 0;

  bool operator==(const jpc_siz_component&) const = default;
};

// Ssiz, which the JP2 header boxes use too.
constexpr uint8_t jpc_depth_byte(const jpc_siz_component& component) {
  return component.is_signed << 7 | ((component.precision - 1) & 0x7F);
}

// Once read: the image area is not empty, the first tile touches it, there are at most JPC_MAX_TILES tiles
// and 1 to JPC_MAX_COMPONENTS components, and no sampling factor is 0.
struct jpc_siz_params {
  uint16_t capabilities = 0;
  uint32_t image_x1 = 0, image_y1 = 0;
  uint32_t image_x0 = 0, image_y0 = 0;
  uint32_t tile_width = 0, tile_height = 0;
  uint32_t tile_x0 = 0, tile_y0 = 0;
  heap_array<jpc_siz_component> components{};
};

struct jpc_precinct_exps {
  uint8_t width = JPC_MAX_PRECINCT_EXP;
  uint8_t height = JPC_MAX_PRECINCT_EXP;

  bool operator==(const jpc_precinct_exps&) const = default;
};

// Once read: at most JPC_MAX_LEVELS levels, a code-block size that the standard allows, a transform of 0 or
// 1, and no precinct exponent of 0 above resolution 0.
struct jpc_block_coding {
  uint8_t style = 0;  // JPC_STYLE_PRECINCTS: `precincts` stands in the segment
  uint8_t levels = 0;
  uint8_t xcb = 0, ycb = 0;  // the code-block exponents less JPC_MIN_CODE_BLOCK_EXP
  uint8_t code_block_style = 0;
  uint8_t transform = 0;  // 0 irreversible 9/7, 1 reversible 5/3
  std::array<jpc_precinct_exps, JPC_MAX_RESOLUTIONS> precincts{};

  bool operator==(const jpc_block_coding&) const = default;
};

struct jpc_cod_params {
  uint8_t style = 0;  // jpc_coding_style
  uint8_t progression = 0;
  uint16_t layer_count = 0;
  uint8_t mct = 0;
  jpc_block_coding coding{};

  bool operator==(const jpc_cod_params&) const = default;
};

struct jpc_coc_params {
  uint16_t component = 0;
  jpc_block_coding coding{};
};

struct jpc_rgn_params {
  uint16_t component = 0;
  uint8_t style = 0;
  uint8_t shift = 0;
};

// The body of QCD. Steps beyond the last band that a component can have are dropped on reading.
struct jpc_quantisation {
  uint8_t style = 0;  // jpc_quantisation_style; an unknown one has no steps
  uint8_t guard_bits = 0;
  int32_t step_count = 0;
  std::array<uint16_t, JPC_MAX_SUBBANDS> steps{};

  bool operator==(const jpc_quantisation&) const = default;
};

struct jpc_qcc_params {
  uint16_t component = 0;
  jpc_quantisation quantisation{};
};

using jpc_poc_entry = jpc_progression_change;

struct jpc_poc_params {
  heap_array<jpc_poc_entry> changes{};
};

struct jpc_sop_params {
  uint16_t sequence = 0;
};

// One piece of packed packet headers.
struct jpc_ppm_params {
  uint8_t index = 0;
  heap_array<uint8_t> data{};
};
using jpc_ppt_params = jpc_ppm_params;

struct jpc_crg_params {
  struct offset {
    uint16_t x = 0, y = 0;
  };
  heap_array<offset> offsets{};  // one for each component
};

struct jpc_com_params {
  uint16_t registration = 0;
  heap_array<uint8_t> data{};
};

// TLM, PLM and every segment that is not understood.
struct jpc_raw_params {
  heap_array<uint8_t> data{};
};
