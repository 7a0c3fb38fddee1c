// Group 4 pages (T.6): two-dimensional rows with nothing between them, and EOFB.

#include "fax/decoder.h"
#include "fax/fax.h"
#include "fax/row_decoder.h"

// Decodes a Group 4 page row by row, each against the row before it, until EOFB. A row call builds
// a bit reader from the source and the saved read-ahead, decodes one row and saves the read-ahead
// again. The row status carries the outcome to later calls and to fini, which gives a size only if
// EOFB was met.
struct g4fax_dec_state {
  fax_decoder decoder;
};

namespace {

FAX_INLINE fax_row_status decode_row(fax_destination dst, auto& reader, fax_decoder& decoder) {
  // Tested before the row count and the room in dst, since the call after the last row comes with
  // rows_left at 0 and perhaps an empty dst.
  if (reader.at(FAX_EOFB)) return FAX_ROW_PAGE_END;
  if (decoder.rows_left == 0) return FAX_ROW_ERROR;
  if (!fax_row_fits(dst, decoder.width)) return FAX_ROW_REFUSED;

  fax_row<FAX_MMR> row(decoder);
  int last_mode_bits = 0;
  const fax_row_end end = fax_dec_2d(reader, row, decoder.ref_row.get(), last_mode_bits);
  if (end != FAX_AT_WIDTH || reader.overran()) {
    row.abandon(dst);
    // A whole EOFB inside a row ends the page too; that row is abandoned and not counted in
    // rows_done.
    return end == FAX_AT_EOL && reader.at(FAX_EOFB) ? FAX_ROW_PAGE_END : FAX_ROW_ERROR;
  }
  row.finish(dst, decoder);
  // A mode code loads nothing when EOFB follows it, which leaves the look-ahead where it was before the code.
  reader.look_ahead(FAX_LONG_LOOK_AHEAD - (reader.at(FAX_EOL_START) ? last_mode_bits : 0));
  return FAX_ROW_OK;
}

template <fax_bit_order Order>
int32_t decode_line(fax_destination dst, fax_source src, fax_decoder& decoder) {
  fax_bit_reader<Order> reader(src, decoder.read_ahead);
  decoder.row_status = decode_row(dst, reader, decoder);
  if (decoder.row_status == FAX_ROW_REFUSED) return FAX_FAILED;
  if (decoder.row_status != FAX_ROW_OK) {
    // Only what the start of the page loads is counted.
    return fax_bit_reader<Order>(src, decoder.read_ahead).suspend(decoder.read_ahead);
  }
  ++decoder.rows_done;
  return reader.suspend(decoder.read_ahead);
}

}  // namespace

g4fax_dec_state* g4fax_decoder_init(int32_t width, int32_t height, fax_options options) {
  if (!fax_width_is_valid(width) || height <= 0) return nullptr;
  fax_state<g4fax_dec_state> state = fax_state_new<g4fax_dec_state>();
  if (!state) return nullptr;
  state->decoder = {.options = options, .width = width, .rows_left = height};
  return fax_decoder_allocate(state->decoder, true) ? state.release() : nullptr;
}

int32_t g4fax_decode_line(fax_destination dst, fax_source src, g4fax_dec_state* state) {
  fax_decoder& decoder = state->decoder;
  if (!fax_decoder_accepts(dst, src, decoder)) return FAX_FAILED;
  int32_t in_bytes = 0;
  if (!fax_page_is_over(decoder)) {
    in_bytes = decoder.options & FAX_OPT_LSB_FIRST ? decode_line<FAX_LSB_FIRST>(dst, src, decoder)
                                                   : decode_line<FAX_MSB_FIRST>(dst, src, decoder);
    if (in_bytes == FAX_FAILED) return FAX_FAILED;
  }
  // Counts down even once the page is over, so that the idle calls come to an end. If EOFB is met
  // with rows_left at 3, the calls return a byte count, then 0, then -1.
  if (decoder.rows_left > 0) --decoder.rows_left;
  return fax_page_is_over(decoder) && decoder.rows_left == 0 ? FAX_FAILED : in_bytes;
}

int32_t g4fax_decoder_fini(g4fax_dec_state* state) {
  const fax_state<g4fax_dec_state> owner(state);
  // EOFB is required: a page left after a sound row or a refused call gives -1.
  return state->decoder.row_status == FAX_ROW_PAGE_END ? fax_raster_size(state->decoder) : FAX_FAILED;
}

int32_t g4fax_decode(fax_destination dst, fax_source src, int32_t width, int32_t height,
                     fax_options options) {
  return fax_decode_page<g4fax_decode_line, g4fax_decoder_fini>(dst, src,
                                                                g4fax_decoder_init(width, height, options));
}
