/*
 * Runs one pass over a code stream by reading its marker segments in turn and giving each to the
 * handler that a table names for its code. The decoder's state, a single bit, decides which
 * markers may come next, and the handlers move it on as the headers and tile-parts go by. SIZ
 * sizes the tables in the handle, which outlive the pass; the other header segments fill
 * parameters in the decoder, which go with it. In a tile's later tile-parts those parameters are
 * fixed, so a coding segment there is compared with what holds already instead of being stored. A
 * handler's result continues the loop, stops it or fails the pass.
 */
#include "jp2k/decode/code_stream.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "jp2k/decode/pass.h"
#include "jp2k/util.h"

namespace {

// The bit of Rsiz by which a code stream says that ISO/IEC 15444-1 is not enough to decode it.
constexpr uint16_t NEEDS_OTHER_PARTS = 0x4000;

jpc_handler_result go_on_if(bool succeeded) { return succeeded ? JPC_GO_ON : JPC_FAIL; }

// Moving the state on is all that SOC does, and it makes a second SOC a misplaced marker, which
// ends the pass.
jpc_handler_result jpc_dec_handle_soc(jpc_decoder& decoder, jpc_marker_segment&) {
  decoder.state = JPC_EXPECT_SIZ;
  return JPC_GO_ON;
}

// The tile counts are rounded up, so that a partial tile at the right or lower edge has its own
// entry: an image ending at 1000 with tiles of 256 from 0 gives 4 columns, the last one 232 wide.
// A grid value of 2^31 or more turns negative in the cast, and image_area takes the tile size back
// through jpc_grid_value.
jp2k_size_params size_from(const jpc_siz_params& siz) {
  const auto field = [](int64_t value) { return static_cast<int32_t>(value); };
  return {.xsize = field(siz.image_x1),
          .ysize = field(siz.image_y1),
          .xosize = field(siz.image_x0),
          .yosize = field(siz.image_y0),
          .xtsize = field(siz.tile_width),
          .ytsize = field(siz.tile_height),
          .xtosize = field(siz.tile_x0),
          .ytosize = field(siz.tile_y0),
          .csize = siz.components.size(),
          .nxtiles = field(jpc_ceil_div(siz.image_x1 - siz.tile_x0, siz.tile_width)),
          .nytiles = field(jpc_ceil_div(siz.image_y1 - siz.tile_y0, siz.tile_height))};
}

// The tables are made once, unless the medium's contents have changed since the last pass.
bool make_tables(jp2k_decoder& handle, const jp2k_size_params& size) {
  // Tables that are kept also keep the byte counts and limits that earlier passes have put into
  // them.
  if (handle.comp_params && size == handle.size) return true;
  heap_array<jp2k_comp_params> components = heap_array_new<jp2k_comp_params>(size.csize);
  heap_array<jp2k_tile_record> tiles = heap_array_new<jp2k_tile_record>(size.nxtiles, size.nytiles);
  if (!components || !tiles) return false;
  // The handle is touched only after both allocations have succeeded, so a failure leaves its old
  // size and tables in agreement with each other.
  handle.size = size;
  handle.comp_params = std::move(components);
  handle.tile_table = std::move(tiles);
  // Both flags were learned from the old contents and say nothing about the new ones.
  handle.tile_table_done = false;
  handle.ignore_part_counts = false;
  return true;
}

// The component table is filled again on each pass, even when the tables are kept, since
// make_tables compares only the size fields and not the precision or sampling.
jpc_handler_result jpc_dec_handle_siz(jpc_decoder& decoder, jpc_marker_segment& segment) {
  const jpc_siz_params& siz = jpc_params_of<jpc_siz_params>(segment);
  jp2k_decoder& handle = decoder.handle;
  if (!make_tables(handle, size_from(siz))) return JPC_FAIL;
  for (int32_t c = 0; c < siz.components.size(); ++c) {
    const jpc_siz_component& component = siz.components[c];
    // The depth holds the precision less one, with the sign as a flag: 8 unsigned bits give 7.
    // jp2k_precision undoes this.
    handle.comp_params[c].depth = (component.precision - 1) | (component.is_signed ? JP2K_DEPTH_SIGNED : 0);
    handle.comp_params[c].xstep = component.x_sampling;
    handle.comp_params[c].ystep = component.y_sampling;
  }
  // What a pass that stopped short has counted must not be counted twice.
  if (!handle.tile_table_done) std::ranges::fill(handle.tile_table, jp2k_tile_record{});
  // This stop comes after the tables are filled, so a pass for the header alone still leaves the
  // size and the components in the handle.
  if (decoder.purpose == JPC_HEADER_ONLY) return JPC_STOP;
  // A pass that only steps over the tile-parts decodes nothing, so it may go on through a stream
  // that needs more than Part 1.
  if (decoder.purpose != JPC_NO_TILE && (siz.capabilities & NEEDS_OTHER_PARTS)) return JPC_FAIL;

  decoder.state = JPC_IN_MAIN_HEADER;
  decoder.ignoring_part_counts = handle.ignore_part_counts;
  decoder.params.component_count = siz.components.size();
  // One progress record for each tile, in the order of the tile table. It is made for each pass,
  // as it starts from nothing where the handle's table does not.
  decoder.tiles = heap_array_new<jpc_tile_progress>(handle.tile_table.size());
  return go_on_if(static_cast<bool>(decoder.tiles));
}

// The parameters that the header being read may set: none in a tile-part that is not its tile's first.
jpc_header_params* params_of_header(jpc_decoder& decoder) {
  if (decoder.state == JPC_IN_MAIN_HEADER) return &decoder.params.main;
  // Null tells the caller that the tile's parameters are settled: it must compare the segment, or
  // for POC extend the running order, and store nothing.
  return jpc_dec_current_tile(decoder).parts_seen == 0 ? &decoder.params.tile : nullptr;
}

// Some encoders repeat a tile's coding segments in its later tile-parts. Such a repeat changes nothing and is
// taken; any other change there would contradict the packets already read.
jpc_decoding_component_params params_in_force(const jpc_decoder& decoder, int32_t component) {
  return jpc_dec_params_in_force(decoder.params.main, jpc_dec_current_tile(decoder).header, component);
}

// COD and QCD.
template <typename Params, auto Slot>
jpc_handler_result jpc_dec_handle_default(jpc_decoder& decoder, jpc_marker_segment& segment) {
  const Params& record = jpc_params_of<Params>(segment);
  if (jpc_header_params* header = params_of_header(decoder)) {
    // A second segment of the kind in one header replaces the first.
    header->*Slot = record;
    return JPC_GO_ON;
  }
  // The tile's own default goes before that of the main header. Where neither has one, there is
  // nothing to repeat and the segment fails the pass.
  const jpc_header_params& tile = jpc_dec_current_tile(decoder).header;
  const auto& in_force = tile.*Slot ? tile.*Slot : decoder.params.main.*Slot;
  return go_on_if(in_force && *in_force == record);
}

// A field of a marker segment's record; the alias still lets both types be deduced.
template <typename Params, typename Value>
using field_of = Value Params::*;

// COC, QCC and RGN. `in_force` gives the component's value that a repeat must equal.
template <auto Slot, typename Params, typename Value>
jpc_handler_result set_override(jpc_decoder& decoder, jpc_marker_segment& segment,
                                field_of<Params, Value> value, auto in_force) {
  const Params& record = jpc_params_of<Params>(segment);
  const int32_t count = decoder.params.component_count;
  // Component numbers start at 0, so with 3 components the number 3 is already refused. This must
  // come before the number is used to find an override or the parameters in force.
  if (record.component >= count) {
    jp2k_report("invalid component number in %s marker segment\n", jpc_marker_kind_lookup(segment.code).name);
    return JPC_FAIL;
  }
  jpc_header_params* header = params_of_header(decoder);
  if (!header) return go_on_if(in_force(params_in_force(decoder, record.component)) == record.*value);
  // Null here means that the record for the component could not be had, which fails the pass.
  jpc_component_overrides* overrides = jpc_dec_overrides(*header, count, record.component);
  if (overrides) overrides->*Slot = record.*value;
  return go_on_if(overrides != nullptr);
}

// A repeat is compared with the coding that results for the component from both headers, so it
// need not repeat a COC: it also passes if it states what a COD has already given.
jpc_handler_result jpc_dec_handle_coc(jpc_decoder& decoder, jpc_marker_segment& segment) {
  return set_override<&jpc_component_overrides::coc>(
      decoder, segment, &jpc_coc_params::coding,
      [](const jpc_decoding_component_params& params) { return params.coding; });
}

jpc_handler_result jpc_dec_handle_qcc(jpc_decoder& decoder, jpc_marker_segment& segment) {
  return set_override<&jpc_component_overrides::qcc>(
      decoder, segment, &jpc_qcc_params::quantisation,
      [](const jpc_decoding_component_params& params) { return params.quantisation; });
}

// The shift is a plain number per component, and no handler here sets a default for all components
// at once.
jpc_handler_result jpc_dec_handle_rgn(jpc_decoder& decoder, jpc_marker_segment& segment) {
  return set_override<&jpc_component_overrides::roi_shift>(
      decoder, segment, &jpc_rgn_params::shift,
      [](const jpc_decoding_component_params& params) { return params.roi_shift; });
}

// In a later tile-part the changes join those of the running packet order.
jpc_handler_result jpc_dec_handle_poc(jpc_decoder& decoder, jpc_marker_segment& segment) {
  heap_array<jpc_progression_change>& changes = jpc_params_of<jpc_poc_params>(segment).changes;
  jpc_header_params* header = params_of_header(decoder);
  if (!header)
    return go_on_if(jpc_packet_order_add_pocs(&jpc_dec_current_tile(decoder).tile->order, changes) == 0);
  // In a first header a later POC replaces an earlier one, and the list is moved out of the
  // segment, which is not read again.
  header->changes = std::move(changes);
  return JPC_GO_ON;
}

// The pieces are only gathered here, and their bytes are moved rather than copied. Those of PPM
// belong to the whole pass.
jpc_handler_result jpc_dec_handle_ppm(jpc_decoder& decoder, jpc_marker_segment& segment) {
  return go_on_if(decoder.ppm_pieces.append(std::move(jpc_params_of<jpc_ppm_params>(segment))));
}

// PPT pieces are held with the current tile-part, not with the decoder as those of PPM are.
jpc_handler_result jpc_dec_handle_ppt(jpc_decoder& decoder, jpc_marker_segment& segment) {
  return go_on_if(decoder.part.ppt_pieces.append(std::move(jpc_params_of<jpc_ppt_params>(segment))));
}

// For segments that decoding can do without, such as tables of lengths. The loop has read them
// whole by now, so the stream already stands at the next marker.
jpc_handler_result jpc_dec_ignore(jpc_decoder&, jpc_marker_segment&) { return JPC_GO_ON; }

// Only the whole text counts, in Latin; the newer encoder's comment goes on past it.
jpc_handler_result jpc_dec_handle_com(jpc_decoder& decoder, jpc_marker_segment& segment) {
  constexpr uint16_t LATIN_TEXT = 1;
  constexpr std::string_view early_comment = "Creator: JP2K codec";
  const jpc_com_params& comment = jpc_params_of<jpc_com_params>(segment);
  // The comparison covers the full length, so a comment that merely begins with this text does not
  // match. Comments in tile-part headers do not count.
  if (decoder.state == JPC_IN_MAIN_HEADER && comment.registration == LATIN_TEXT &&
      std::ranges::equal(comment.data, early_comment)) {
    // No later comment clears this, so the order of several comments in the main header does not
    // matter.
    decoder.params.early_97 = true;
  }
  return JPC_GO_ON;
}

// Reached only in a header, as the fallback entry of jpc_dec_dispatch_lookup allows no other
// state.
jpc_handler_result jpc_dec_handle_unknown(jpc_decoder&, jpc_marker_segment&) {
  jp2k_report("warning: ignoring unknown marker segment\n");
  return JPC_GO_ON;
}

struct jpc_dec_dispatch_entry {
  uint16_t code;
  // A mask of state bits, tested against the decoder's one current bit; 0 admits the marker
  // nowhere.
  int states;  // in which the marker may stand
  jpc_handler_result (*handler)(jpc_decoder& decoder, jpc_marker_segment& segment);
};

constexpr int IN_ANY_HEADER = JPC_IN_MAIN_HEADER | JPC_IN_PART_HEADER;

// SOT may follow the main header or a finished tile-part, but EOC only the latter. SOP has an
// entry with no states because a code without an entry counts as unknown and would be let through
// in headers; as it stands, an SOP met by the loop ends the pass.
constexpr jpc_dec_dispatch_entry DISPATCH_TABLE[] = {
    {JPC_MARKER_SOC, JPC_EXPECT_SOC, jpc_dec_handle_soc},
    {JPC_MARKER_SOT, JPC_IN_MAIN_HEADER | JPC_EXPECT_SOT, jpc_dec_handle_sot},
    {JPC_MARKER_SOD, JPC_IN_PART_HEADER, jpc_dec_handle_sod},
    {JPC_MARKER_EOC, JPC_EXPECT_SOT, jpc_dec_handle_eoc},
    {JPC_MARKER_SIZ, JPC_EXPECT_SIZ, jpc_dec_handle_siz},
    {JPC_MARKER_COD, IN_ANY_HEADER, jpc_dec_handle_default<jpc_cod_params, &jpc_header_params::cod>},
    {JPC_MARKER_COC, IN_ANY_HEADER, jpc_dec_handle_coc},
    {JPC_MARKER_RGN, IN_ANY_HEADER, jpc_dec_handle_rgn},
    {JPC_MARKER_QCD, IN_ANY_HEADER, jpc_dec_handle_default<jpc_quantisation, &jpc_header_params::qcd>},
    {JPC_MARKER_QCC, IN_ANY_HEADER, jpc_dec_handle_qcc},
    {JPC_MARKER_POC, IN_ANY_HEADER, jpc_dec_handle_poc},
    {JPC_MARKER_TLM, JPC_IN_MAIN_HEADER, jpc_dec_ignore},
    {JPC_MARKER_PLM, JPC_IN_MAIN_HEADER, jpc_dec_ignore},
    {JPC_MARKER_PLT, JPC_IN_PART_HEADER, jpc_dec_ignore},
    {JPC_MARKER_PPM, JPC_IN_MAIN_HEADER, jpc_dec_handle_ppm},
    {JPC_MARKER_PPT, JPC_IN_PART_HEADER, jpc_dec_handle_ppt},
    {JPC_MARKER_SOP, 0, jpc_dec_ignore},
    {JPC_MARKER_CRG, JPC_IN_MAIN_HEADER, jpc_dec_ignore},
    {JPC_MARKER_COM, IN_ANY_HEADER, jpc_dec_handle_com},
};

// The entry is returned by value, since the one for an unknown code is made on the spot and is not
// in the table.
jpc_dec_dispatch_entry jpc_dec_dispatch_lookup(uint16_t code) {
  const auto* entry = std::ranges::find(DISPATCH_TABLE, code, &jpc_dec_dispatch_entry::code);
  if (entry != std::end(DISPATCH_TABLE)) return *entry;
  return {code, IN_ANY_HEADER, jpc_dec_handle_unknown};
}

// Where SOT or EOC is due, whether the data has ended.
bool at_end_of_data(const jpc_decoder& decoder) {
  if (decoder.state != JPC_EXPECT_SOT) return false;
  jpc_stream* stream = decoder.handle.stream.get();
  // One byte is read and put back, so the segment reader still finds the whole marker. If it
  // cannot be put back, the stream is no longer usable at this point and that counts as the end
  // too.
  const int next = jpc_stream_getc(stream);
  return next < 0 || jpc_stream_ungetc(stream, static_cast<uint8_t>(next)) < 0;
}

// Gives -1 for a failure and 0 for any other end, whether EOC, a deliberate stop, or a segment
// that is unreadable or out of place.
int jpc_dec_marker_loop(jpc_decoder& decoder) {
  jpc_handler_result result = JPC_GO_ON;
  while (result == JPC_GO_ON) {
    // Asked before a segment is read, so that a stream without EOC is closed by its own handler
    // and not taken for a broken segment.
    if (at_end_of_data(decoder)) return jpc_dec_handle_end_of_data(decoder) == JPC_FAIL ? -1 : 0;
    jpc_marker_segment segment;
    const jpc_segment_status status =
        jpc_marker_segment_read(segment, decoder.handle.stream.get(), decoder.component_count);
    // Lack of memory must be told apart before the lenient exit below, which would report the pass
    // as having ended normally.
    if (status == JPC_SEGMENT_NO_MEMORY) return -1;
    const jpc_dec_dispatch_entry entry = jpc_dec_dispatch_lookup(segment.code);
    if (status != JPC_SEGMENT_OK || !(entry.states & decoder.state)) {
      // Where a tile-part whose packets held a marker is not followed by a marker that may stand there, the
      // marker was written into its data, and the packets were read out of step.
      const jpc_packets_status packets = decoder.part.packets;
      if (decoder.state == JPC_EXPECT_SOT &&
          (packets == JPC_PACKETS_READ_THROUGH_MARKER || packets == JPC_PACKETS_CUT_AFTER_MARKER))
        decoder.result.data_left_unread = true;
      return 0;
    }
    // Added before the handler runs, so that a handler which uses the total finds its own segment
    // counted in it.
    decoder.part.header_bytes += jpc_marker_segment_size(segment);
    result = entry.handler(decoder, segment);
  }
  return result == JPC_FAIL ? -1 : 0;
}

}  // namespace

// Answers from the same table as the loop, so the two cannot disagree. A code without an entry
// gives true, since unknown segments are ignored in headers; SOT, EOC and SOP give false.
bool jpc_dec_may_stand_in_part_header(uint16_t code) {
  return jpc_dec_dispatch_lookup(code).states & JPC_IN_PART_HEADER;
}

jpc_pass_result jpc_decoder_run(jp2k_decoder& handle, int32_t purpose, jp2k_output* output) {
  // The decoder lives only for this call. What must reach the next pass has to be in the handle or
  // in the result, and the result's other flags stay valid beside `failed`.
  jpc_decoder decoder = {handle, purpose, output};
  decoder.result.failed = jpc_dec_marker_loop(decoder) < 0;
  return decoder.result;
}
