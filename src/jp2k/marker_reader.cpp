// Reading marker segments. Each body is checked here, once, against its length and against the ranges of
// T.800 Annex A on which later arithmetic depends.
#include <algorithm>
#include <array>

#include "jp2k/geometry.h"
#include "jp2k/markers.h"

namespace {

using component_count = jpc_component_count;

constexpr jpc_segment_status ok_if(bool valid) { return valid ? JPC_SEGMENT_OK : JPC_SEGMENT_BAD; }

// The width of an index follows from the component count, so `count` must already hold what SIZ
// gave. With the wrong count, every field after the index would be read from the wrong place.
uint16_t get_component(jpc_byte_reader& body, component_count count) {
  return jpc_component_index_size(count) == 2 ? jpc_get_u16(body) : jpc_get_u8(body);
}

// Copies what is left, because jpc_marker_segment_read frees its buffer on return. Nothing left is
// no error and leaves `data` empty.
jpc_segment_status get_rest(heap_array<uint8_t>& data, jpc_byte_reader& body) {
  if (body.rest.empty()) return JPC_SEGMENT_OK;
  data = heap_array_new<uint8_t>(body.rest.size());
  if (!data) return JPC_SEGMENT_NO_MEMORY;
  std::ranges::copy(body.rest, data.begin());
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_sot_params& sot, component_count, jpc_byte_reader& body) {
  // A braced list evaluates its reads from left to right, which keeps them in the order of the
  // segment. Arguments in parentheses would carry no such guarantee.
  sot = {jpc_get_u16(body), jpc_get_u32(body), jpc_get_u8(body), jpc_get_u8(body)};
  return JPC_SEGMENT_OK;
}

// The tiles along one axis; 0 unless the image has an extent and the first tile touches it.
int64_t count_tiles(int64_t image_start, int64_t image_end, int64_t tile_start, int64_t tile_size) {
  // The arithmetic has 64 bits because start plus size can exceed 32. A tile size of 0 fails too,
  // since no start is both at most and above `image_start`, so the division never sees it. An
  // image from 100 to 1000 with tiles of 300 from 50 gives 950 / 300, rounded up to 4.
  const bool valid =
      image_start < image_end && tile_start <= image_start && tile_start + tile_size > image_start;
  return valid ? jpc_ceil_div(image_end - tile_start, tile_size) : 0;
}

bool grid_is_valid(const jpc_siz_params& siz) {
  const int64_t across = count_tiles(siz.image_x0, siz.image_x1, siz.tile_x0, siz.tile_width);
  const int64_t down = count_tiles(siz.image_y0, siz.image_y1, siz.tile_y0, siz.tile_height);
  // Dividing avoids a product that could overflow, and `down > 0` has to come first to guard the
  // division. With 256 rows, 65535 / 256 is 255, so 256 columns, or 65536 tiles, are refused.
  return across > 0 && down > 0 && across <= JPC_MAX_TILES / down;
}

jpc_segment_status parse(jpc_siz_params& siz, component_count, jpc_byte_reader& body) {
  constexpr size_t COMPONENT_BYTES = 3;
  siz.capabilities = jpc_get_u16(body);
  for (uint32_t* field : {&siz.image_x1, &siz.image_y1, &siz.image_x0, &siz.image_y0, &siz.tile_width,
                          &siz.tile_height, &siz.tile_x0, &siz.tile_y0}) {
    *field = jpc_get_u32(body);
  }
  const uint16_t count = jpc_get_u16(body);
  // Checked before the allocation, so that a short body cannot ask for a large array, and the
  // reads in the loop below stay within the body.
  if (count == 0 || count > JPC_MAX_COMPONENTS || count * COMPONENT_BYTES > body.rest.size())
    return JPC_SEGMENT_BAD;
  siz.components = heap_array_new<jpc_siz_component>(count);
  if (!siz.components) return JPC_SEGMENT_NO_MEMORY;
  for (jpc_siz_component& component : siz.components) {
    const uint8_t depth = jpc_get_u8(body);
    // The inverse of jpc_depth_byte: 0x87 is signed with a precision of 7 + 1 = 8 bits.
    component.precision = (depth & 0x7F) + 1;
    component.is_signed = depth >> 7;
    component.x_sampling = jpc_get_u8(body);
    component.y_sampling = jpc_get_u8(body);
    if (component.x_sampling == 0 || component.y_sampling == 0) return JPC_SEGMENT_BAD;
  }
  return ok_if(grid_is_valid(siz));
}

// The style is already set.
jpc_segment_status parse_block_coding(jpc_block_coding& coding, jpc_byte_reader& body) {
  for (uint8_t* field :
       {&coding.levels, &coding.xcb, &coding.ycb, &coding.code_block_style, &coding.transform}) {
    *field = jpc_get_u8(body);
  }
  // The stored exponents are 2 too small each, so 4 and 4 give 4 + 4 + 4 = 12, a block of 64 x 64,
  // which just passes. As neither can be negative, the limit on the sum also holds each one to 8,
  // a side of 1024 at most.
  const int32_t area_exp = coding.xcb + coding.ycb + 2 * JPC_MIN_CODE_BLOCK_EXP;
  if (coding.levels > JPC_MAX_LEVELS || area_exp > JPC_MAX_CODE_BLOCK_AREA_EXP || coding.transform > 1) {
    return JPC_SEGMENT_BAD;
  }
  // Without the flag the precincts keep their default exponents of 15, as the record is new.
  if (!(coding.style & JPC_STYLE_PRECINCTS)) return JPC_SEGMENT_OK;
  // One byte for each resolution, which is one more than the levels. The check of `levels` above
  // keeps the index inside `precincts`.
  for (int32_t resolution = 0; resolution <= coding.levels; ++resolution) {
    const uint8_t nibbles = jpc_get_u8(body);
    jpc_precinct_exps& exps = coding.precincts[resolution];
    exps.width = nibbles & 0x0F;
    exps.height = nibbles >> 4;
    // Above resolution 0 a precinct is split among subbands of half the size, which takes 1 off
    // its exponent, so 0 has no meaning there. Resolution 0 is not split and may have it.
    if (resolution > 0 && (exps.width == 0 || exps.height == 0)) return JPC_SEGMENT_BAD;
  }
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_cod_params& cod, component_count, jpc_byte_reader& body) {
  cod = {jpc_get_u8(body), jpc_get_u8(body), jpc_get_u16(body), jpc_get_u8(body)};
  // Only the precinct bit goes on, since parse_block_coding serves COC as well; SOP and EPH stay
  // in `cod.style`.
  cod.coding.style = cod.style & JPC_STYLE_PRECINCTS;
  return parse_block_coding(cod.coding, body);
}

jpc_segment_status parse(jpc_coc_params& coc, component_count count, jpc_byte_reader& body) {
  coc.component = get_component(body, count);
  coc.coding.style = jpc_get_u8(body);
  return parse_block_coding(coc.coding, body);
}

jpc_segment_status parse(jpc_rgn_params& rgn, component_count count, jpc_byte_reader& body) {
  rgn = {get_component(body, count), jpc_get_u8(body), jpc_get_u8(body)};
  return JPC_SEGMENT_OK;
}

// A derived style counts one step even when no bytes are left; reading it then overruns the body,
// and the segment is refused. An odd last byte of the expounded style is ignored, and an unknown
// style gives no steps but no error either.
size_t count_steps(uint8_t style, size_t bytes) {
  switch (style) {
    case JPC_QUANT_NONE: return bytes;
    case JPC_QUANT_DERIVED: return 1;
    case JPC_QUANT_EXPOUNDED: return bytes / 2;
    default: return 0;
  }
}

jpc_segment_status parse(jpc_quantisation& quantisation, component_count, jpc_byte_reader& body) {
  const uint8_t sqcx = jpc_get_u8(body);
  quantisation.style = sqcx & 0x1F;
  quantisation.guard_bits = sqcx >> 5;
  // The limit keeps the steps within their array however long the body is.
  quantisation.step_count =
      std::min<size_t>(count_steps(quantisation.style, body.rest.size()), JPC_MAX_SUBBANDS);
  for (uint16_t& step : std::span(quantisation.steps).first(quantisation.step_count)) {
    // Without quantisation a byte holds just an exponent, in its upper five bits. It is moved to
    // where the two-byte form has it, with a mantissa of 0: 0x48 gives 9, stored as 9 << 11 =
    // 18432.
    step = quantisation.style == JPC_QUANT_NONE ? jpc_get_u8(body) >> 3 << JPC_STEP_MANTISSA_BITS
                                                : jpc_get_u16(body);
  }
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_qcc_params& qcc, component_count count, jpc_byte_reader& body) {
  qcc.component = get_component(body, count);
  return parse(qcc.quantisation, count, body);
}

jpc_segment_status parse(jpc_poc_params& poc, component_count count, jpc_byte_reader& body) {
  const int32_t index_size = jpc_component_index_size(count);
  // An entry has five fixed bytes and two component indices, thus 7 or 9 bytes. The division drops
  // an incomplete entry at the end: 20 bytes with short indices make two entries.
  poc.changes = heap_array_new<jpc_poc_entry>(body.rest.size() / (5 + 2 * index_size));
  if (!poc.changes) return JPC_SEGMENT_NO_MEMORY;
  for (jpc_poc_entry& change : poc.changes) {
    change.res_start = jpc_get_u8(body);
    change.comp_start = get_component(body, count);
    change.layer_end = jpc_get_u16(body);
    change.res_end = jpc_get_u8(body);
    change.comp_end = get_component(body, count);
    // One byte cannot hold 256, so 0 stands for it. This must precede the range check below, which
    // would otherwise refuse such an entry if it starts above component 0.
    if (change.comp_end == 0 && index_size == 1) change.comp_end = 256;  // T.800 Table A.32
    change.order = jpc_get_u8(body);
    if (change.res_start > change.res_end || change.comp_start > change.comp_end) return JPC_SEGMENT_BAD;
  }
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_sop_params& sop, component_count, jpc_byte_reader& body) {
  sop.sequence = jpc_get_u16(body);
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_ppm_params& piece, component_count, jpc_byte_reader& body) {
  piece.index = jpc_get_u8(body);
  return get_rest(piece.data, body);
}

jpc_segment_status parse(jpc_crg_params& crg, component_count count, jpc_byte_reader& body) {
  // The body does not state the number of offsets; it comes from SIZ, which must have been read
  // before.
  crg.offsets = heap_array_new<jpc_crg_params::offset>(count.value);
  if (!crg.offsets) return JPC_SEGMENT_NO_MEMORY;
  for (jpc_crg_params::offset& offset : crg.offsets) offset = {jpc_get_u16(body), jpc_get_u16(body)};
  return JPC_SEGMENT_OK;
}

jpc_segment_status parse(jpc_com_params& com, component_count, jpc_byte_reader& body) {
  com.registration = jpc_get_u16(body);
  return get_rest(com.data, body);
}

jpc_segment_status parse(jpc_raw_params& raw, component_count, jpc_byte_reader& body) {
  return get_rest(raw.data, body);
}

template <typename Params>
jpc_segment_status parse_as(jpc_marker_params& params, component_count count, jpc_byte_reader& body) {
  // emplace puts a fresh record in place of whatever the variant held, so the parsers can rely on
  // default values. A parse that fails leaves the record partly filled.
  return parse(params.emplace<Params>(), count, body);
}

// A null parser marks a marker that stands alone, without a length or body; the writer goes by
// this as well.
constexpr jpc_marker_kind marker_kinds[] = {
    {JPC_MARKER_SOC, "SOC", nullptr},
    {JPC_MARKER_SOT, "SOT", parse_as<jpc_sot_params>},
    {JPC_MARKER_SOD, "SOD", nullptr},
    {JPC_MARKER_EOC, "EOC", nullptr},
    {JPC_MARKER_SIZ, "SIZ", parse_as<jpc_siz_params>},
    {JPC_MARKER_COD, "COD", parse_as<jpc_cod_params>},
    {JPC_MARKER_COC, "COC", parse_as<jpc_coc_params>},
    {JPC_MARKER_RGN, "RGN", parse_as<jpc_rgn_params>},
    {JPC_MARKER_QCD, "QCD", parse_as<jpc_quantisation>},
    {JPC_MARKER_QCC, "QCC", parse_as<jpc_qcc_params>},
    {JPC_MARKER_POC, "POC", parse_as<jpc_poc_params>},
    {JPC_MARKER_TLM, "TLM", parse_as<jpc_raw_params>},
    {JPC_MARKER_PLM, "PLM", parse_as<jpc_raw_params>},
    {JPC_MARKER_PPM, "PPM", parse_as<jpc_ppm_params>},
    {JPC_MARKER_PPT, "PPT", parse_as<jpc_ppt_params>},
    {JPC_MARKER_SOP, "SOP", parse_as<jpc_sop_params>},
    {JPC_MARKER_EPH, "EPH", nullptr},
    {JPC_MARKER_CRG, "CRG", parse_as<jpc_crg_params>},
    {JPC_MARKER_COM, "COM", parse_as<jpc_com_params>},
};
// Having a parser lets unknown segments be read over by their length and kept as raw bytes. The
// code -1 matches no 16-bit marker.
constexpr jpc_marker_kind unknown_kind{-1, "UNKNOWN", parse_as<jpc_raw_params>};

constexpr int32_t FIRST_MARKER = 0xFF00;

// The reserved range has to be excluded by hand: the lookup gives it `unknown_kind`, which has a
// parser, and the two bytes after the marker would be taken for a length.
bool has_body(uint16_t code) {
  const bool reserved_without_body = code >= 0xFF30 && code <= 0xFF3F;  // T.800 A.1.3
  return !reserved_without_body && jpc_marker_kind_lookup(code).parse;
}

// -1 at the end of the data.
int32_t read_u16(jpc_stream* stream) {
  // Two statements, because the operands of a single `|` expression could be read in either order.
  const int high = jpc_stream_getc(stream);
  const int low = jpc_stream_getc(stream);
  return high < 0 || low < 0 ? -1 : high << 8 | low;
}

}  // namespace

const jpc_marker_kind& jpc_marker_kind_lookup(uint16_t code) {
  const jpc_marker_kind* kind = std::ranges::find(marker_kinds, code, &jpc_marker_kind::code);
  return kind == std::end(marker_kinds) ? unknown_kind : *kind;
}

jpc_segment_status jpc_marker_segment_parse(jpc_marker_segment& segment, std::span<const uint8_t> body,
                                            jpc_component_count& count) {
  if (!has_body(segment.code)) return JPC_SEGMENT_OK;
  jpc_byte_reader fields{body};
  const jpc_segment_status status = jpc_marker_kind_lookup(segment.code).parse(segment.params, count, fields);
  if (status != JPC_SEGMENT_OK) return status;
  // The parsers get a copy of the count, so it changes only here, for the segments that follow
  // SIZ.
  if (const auto* siz = std::get_if<jpc_siz_params>(&segment.params)) count.value = siz->components.size();
  // The parsers do not check their reads one by one; a body that was too short shows here. Surplus
  // bytes are accepted.
  return ok_if(!fields.overrun);
}

jpc_segment_status jpc_marker_segment_read(jpc_marker_segment& segment, jpc_stream* stream,
                                           jpc_component_count& count) {
  const int32_t code = read_u16(stream);
  // Also catches the -1 that read_u16 gives at the end of the data.
  if (code < FIRST_MARKER) return JPC_SEGMENT_BAD;
  segment = {static_cast<uint16_t>(code)};
  if (!has_body(segment.code)) return JPC_SEGMENT_OK;

  // The length counts its own two bytes: 12 means a body of 10. At the end of the data the result
  // is -3, which fails the next check together with an empty body.
  const int32_t body_length = read_u16(stream) - 2;
  if (body_length < 1) return JPC_SEGMENT_BAD;
  segment.body_length = body_length;
  const heap_array<uint8_t> body = heap_array_new<uint8_t>(body_length);
  if (!body) return JPC_SEGMENT_NO_MEMORY;
  if (jpc_stream_read(stream, body.data(), body_length) < body_length) return JPC_SEGMENT_BAD;
  return jpc_marker_segment_parse(segment, body, count);
}
