// Writing marker segments. A body is laid out twice, first only to measure it, so writing needs no memory.
#include <variant>

#include "jp2k/markers.h"

namespace {

// Turns a marker segment record into its bytes, with one `put` overload for each kind of record.
// The overloads send every byte through put_u8, which counts it and passes it on only if there is
// a stream. put_body can therefore run the same code to measure a body and to write it, so the two
// cannot disagree. Writing needs the measurement first, because the length stands before the body.
// The component count carries over from SIZ to later segments, whose component indices depend on
// it.
constexpr int32_t LENGTH_FIELD_SIZE = 2;

// `failed` is never reset, so the overloads need not check each byte; put_body's caller looks at
// it once at the end.
struct body_writer {
  jpc_stream* out;  // null while measuring
  jpc_component_count count;
  int64_t length = 0;
  bool failed = false;
};

// Callers pass values with higher bits still set and rely on only the low eight being written.
void put_u8(body_writer& body, uint32_t value) {
  ++body.length;
  if (body.out && jpc_put_u8(body.out, value) < 0) body.failed = true;
}

void put_u16(body_writer& body, uint32_t value) {
  put_u8(body, value >> 8);
  put_u8(body, value);
}

// 0x00012345 goes out as the halves 0x0001 and 0x12345, and of the latter only 0x23 and 0x45
// remain.
void put_u32(body_writer& body, uint32_t value) {
  put_u16(body, value >> 16);
  put_u16(body, value);
}

void put_bytes(body_writer& body, std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) put_u8(body, byte);
}

// Must choose the same width as get_component in the reader. In one byte an end of 256 becomes 0,
// which the reader turns back into 256.
void put_component(body_writer& body, uint16_t index) {
  if (jpc_component_index_size(body.count) == 2) put_u8(body, index >> 8);
  put_u8(body, index);
}

void put(body_writer&, std::monostate) {}

// Eight bytes whatever the values are, so the segment's size is known before `length` is.
void put(body_writer& body, const jpc_sot_params& sot) {
  put_u16(body, sot.tile);
  put_u32(body, sot.length);
  put_u8(body, sot.part);
  put_u8(body, sot.part_count);
}

void put(body_writer& body, const jpc_siz_params& siz) {
  put_u16(body, siz.capabilities);
  for (const uint32_t field : {siz.image_x1, siz.image_y1, siz.image_x0, siz.image_y0, siz.tile_width,
                               siz.tile_height, siz.tile_x0, siz.tile_y0}) {
    put_u32(body, field);
  }
  put_u16(body, siz.components.size());
  for (const jpc_siz_component& component : siz.components) {
    put_u8(body, jpc_depth_byte(component));
    put_u8(body, component.x_sampling);
    put_u8(body, component.y_sampling);
  }
}

// `style` is separate because COD keeps the precinct flag in its own style byte. For COD the flag
// in `coding.style` has no effect here.
void put_block_coding(body_writer& body, const jpc_block_coding& coding, uint8_t style) {
  put_bytes(body,
            std::array{coding.levels, coding.xcb, coding.ycb, coding.code_block_style, coding.transform});
  if (!(style & JPC_STYLE_PRECINCTS)) return;
  // `levels` must not exceed JPC_MAX_LEVELS, or the span would reach beyond the array.
  for (const jpc_precinct_exps exps : std::span(coding.precincts).first(coding.levels + 1)) {
    // Height in the upper half, width in the lower: a width of 4 and a height of 5 give 0x54.
    put_u8(body, exps.height << 4 | (exps.width & 0x0F));
  }
}

void put(body_writer& body, const jpc_cod_params& cod) {
  put_u8(body, cod.style);
  put_u8(body, cod.progression);
  put_u16(body, cod.layer_count);
  put_u8(body, cod.mct);
  put_block_coding(body, cod.coding, cod.style);
}

void put(body_writer& body, const jpc_coc_params& coc) {
  put_component(body, coc.component);
  put_u8(body, coc.coding.style);
  put_block_coding(body, coc.coding, coc.coding.style);
}

void put(body_writer& body, const jpc_rgn_params& rgn) {
  put_component(body, rgn.component);
  put_u8(body, rgn.style);
  put_u8(body, rgn.shift);
}

void put(body_writer& body, const jpc_quantisation& quantisation) {
  // Three bits are left for the guard bits, hence JPC_MAX_GUARD_BITS of 7.
  put_u8(body, quantisation.guard_bits << 5 | quantisation.style);
  for (const uint16_t step : std::span(quantisation.steps).first(quantisation.step_count)) {
    if (quantisation.style == JPC_QUANT_NONE) {
      // Keeps only the exponent, so a mantissa would be lost: 18432 gives 9, written as 0x48.
      put_u8(body, step >> JPC_STEP_MANTISSA_BITS << 3);
    } else {
      put_u16(body, step);
    }
  }
}

void put(body_writer& body, const jpc_qcc_params& qcc) {
  put_component(body, qcc.component);
  put(body, qcc.quantisation);
}

void put(body_writer& body, const jpc_poc_params& poc) {
  for (const jpc_poc_entry& change : poc.changes) {
    put_u8(body, change.res_start);
    put_component(body, change.comp_start);
    put_u16(body, change.layer_end);
    put_u8(body, change.res_end);
    put_component(body, change.comp_end);
    put_u8(body, change.order);
  }
}

void put(body_writer& body, const jpc_sop_params& sop) { put_u16(body, sop.sequence); }

void put(body_writer& body, const jpc_ppm_params& piece) {
  put_u8(body, piece.index);
  put_bytes(body, piece.data);
}

void put(body_writer& body, const jpc_crg_params& crg) {
  for (const jpc_crg_params::offset offset : crg.offsets) {
    put_u16(body, offset.x);
    put_u16(body, offset.y);
  }
}

void put(body_writer& body, const jpc_com_params& com) {
  put_u16(body, com.registration);
  put_bytes(body, com.data);
}

// What is not understood cannot be vouched for in another code stream.
void put(body_writer& body, const jpc_raw_params&) { body.failed = true; }

body_writer put_body(jpc_stream* out, jpc_component_count count, const jpc_marker_params& params) {
  body_writer body{out, count};
  std::visit([&](const auto& record) { put(body, record); }, params);
  return body;
}

}  // namespace

// `count` must be the one that will hold when the segment is written, as it decides the width of
// component indices. Only the size is reported, not whether writing would succeed.
int64_t jpc_marker_segment_measure(jpc_component_count count, const jpc_marker_segment& segment) {
  if (!jpc_marker_kind_lookup(segment.code).parse) return JPC_MARKER_SIZE;
  return JPC_MARKER_SIZE + LENGTH_FIELD_SIZE + put_body(nullptr, count, segment.params).length;
}

// On failure the marker, and perhaps part of the body, may already be in the stream.
int jpc_marker_segment_write(jpc_stream* stream, jpc_component_count& count,
                             const jpc_marker_segment& segment) {
  if (jpc_put_u16(stream, segment.code) < 0) return -1;
  if (!jpc_marker_kind_lookup(segment.code).parse) return 0;
  const body_writer measured = put_body(nullptr, count, segment.params);
  const int64_t length = LENGTH_FIELD_SIZE + measured.length;
  // The length includes its own field, so a body can have 65533 bytes at most. The limit is tested
  // before the length is written, since 16 bits would cut off a larger one.
  if (measured.failed || length > UINT16_MAX || jpc_put_u16(stream, length) < 0) return -1;
  if (put_body(stream, count, segment.params).failed) return -1;
  // Done only after success, and as in the reader, so that both sides give later indices the same
  // width.
  if (const auto* siz = std::get_if<jpc_siz_params>(&segment.params)) count.value = siz->components.size();
  return 0;
}
