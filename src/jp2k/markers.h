// Marker segments, read from and written to a stream one at a time.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "jp2k/byte_reader.h"
#include "jp2k/marker_params.h"
#include "jp2k/stream.h"

enum jpc_marker : uint16_t {
  JPC_MARKER_SOC = 0xFF4F,
  JPC_MARKER_SIZ = 0xFF51,
  JPC_MARKER_COD = 0xFF52,
  JPC_MARKER_COC = 0xFF53,
  JPC_MARKER_TLM = 0xFF55,
  JPC_MARKER_PLM = 0xFF57,
  JPC_MARKER_PLT = 0xFF58,
  JPC_MARKER_QCD = 0xFF5C,
  JPC_MARKER_QCC = 0xFF5D,
  JPC_MARKER_RGN = 0xFF5E,
  JPC_MARKER_POC = 0xFF5F,
  JPC_MARKER_PPM = 0xFF60,
  JPC_MARKER_PPT = 0xFF61,
  JPC_MARKER_CRG = 0xFF63,
  JPC_MARKER_COM = 0xFF64,
  JPC_MARKER_SOT = 0xFF90,
  JPC_MARKER_SOP = 0xFF91,
  JPC_MARKER_EPH = 0xFF92,
  JPC_MARKER_SOD = 0xFF93,
  JPC_MARKER_EOC = 0xFFD9,
};

// Sizes in the code stream, each from the marker on.
constexpr int32_t JPC_MARKER_SIZE = 2;
constexpr int32_t JPC_SOP_SIZE = 6;
constexpr int32_t JPC_SOT_SIZE = 12;

// The code decides which record a segment holds; a marker without a body holds none.
using jpc_marker_params =
    std::variant<std::monostate, jpc_sot_params, jpc_siz_params, jpc_cod_params, jpc_coc_params,
                 jpc_rgn_params, jpc_quantisation, jpc_qcc_params, jpc_poc_params, jpc_sop_params,
                 jpc_ppm_params, jpc_crg_params, jpc_com_params, jpc_raw_params>;

struct jpc_marker_segment {
  uint16_t code = 0;
  jpc_marker_params params{};
  uint16_t body_length = 0;  // set by reading: the length field less 2, or 0 for a marker without a body
};

// The bytes that a segment took in the stream that it was read from.
inline int32_t jpc_marker_segment_size(const jpc_marker_segment& segment) {
  return JPC_MARKER_SIZE + (segment.body_length > 0 ? 2 + segment.body_length : 0);
}

// The record of a segment whose code is known.
template <typename Params>
Params& jpc_params_of(jpc_marker_segment& segment) {
  return std::get<Params>(segment.params);
}

// The Csiz of the last SIZ segment that was read or written, on which the layout of later segments depends.
// One for each code stream.
struct jpc_component_count {
  int32_t value = 0;
};

enum jpc_segment_status {
  JPC_SEGMENT_OK,
  JPC_SEGMENT_BAD,  // no marker, cut short, or a body that does not hold what it must
  JPC_SEGMENT_NO_MEMORY,
};

struct jpc_marker_kind {
  int32_t code;  // -1 in the entry for all unknown codes
  const char* name;
  // Null for a marker without a body. The caller looks for an overrun of the body.
  jpc_segment_status (*parse)(jpc_marker_params& params, jpc_component_count count, jpc_byte_reader& body);
};

const jpc_marker_kind& jpc_marker_kind_lookup(uint16_t code);

// Fills the record of a segment, whose code is set, from its body. Bytes after the last field are ignored.
jpc_segment_status jpc_marker_segment_parse(jpc_marker_segment& segment, std::span<const uint8_t> body,
                                            jpc_component_count& count);

jpc_segment_status jpc_marker_segment_read(jpc_marker_segment& segment, jpc_stream* stream,
                                           jpc_component_count& count);

// The bytes that writing takes, the marker included.
int64_t jpc_marker_segment_measure(jpc_component_count count, const jpc_marker_segment& segment);

// 0, or -1 when the stream fails, the body is too long for its length field, or the record is jpc_raw_params.
int jpc_marker_segment_write(jpc_stream* stream, jpc_component_count& count,
                             const jpc_marker_segment& segment);

// Component indices take two bytes once there are more components than one byte can number.
constexpr int32_t jpc_component_index_size(jpc_component_count count) { return count.value > 256 ? 2 : 1; }
