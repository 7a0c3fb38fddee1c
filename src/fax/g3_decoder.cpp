// Group 3 pages (T.4): the width, the EOLs, tag bits and pads that frame the rows, RTC, and what is done
// about a damaged row.

#include "fax/decoder.h"
#include "fax/fax.h"
#include "fax/row_decoder.h"

struct g3fax_dec_state {
  fax_decoder decoder;  // gets its buffers at the first row, once the width is known
  int32_t (*row_fn)(fax_destination, fax_source, fax_decoder&) = nullptr;
};

namespace {

// Whether nothing need follow the row that is due.
bool row_ends_data(const fax_decoder& decoder) {
  return decoder.options & FAX_OPT_NO_RTC && decoder.rows_left == 1;
}

bool eol_follows(auto reader) { return reader.skip_past_eol(); }

// The sum of the runs between the first two EOLs, or 0. The first row of an MR page is one-dimensional too.
int32_t g3fax_measure_width(auto reader, const fax_decoder& decoder) {
  constexpr fax_code filled_eol = fax_code("0000").then(FAX_EOL);
  if (!reader.accept(FAX_EOL) && !reader.accept(filled_eol)) return 0;
  if (!(decoder.options & FAX_OPT_1D)) reader.skip(FAX_TAG_1D.length);
  int32_t width = 0;
  for (fax_colour colour = FAX_WHITE; !reader.at(FAX_EOL_START);) {
    const fax_run_entry code =
        colour == FAX_WHITE ? fax_peek_run_code<FAX_WHITE>(reader) : fax_peek_run_code<FAX_BLACK>(reader);
    reader.skip(code.length);
    width += code.run;
    if (width > FAX_MAX_WIDTH) return 0;
    if (code.run < FAX_MAKE_UP_STEP) colour = fax_other_colour(colour);
  }
  return row_ends_data(decoder) || eol_follows(reader) ? width : 0;
}

fax_row_status g3fax_decoder_setup(fax_destination dst, auto reader, fax_decoder& decoder) {
  if (!(decoder.options & FAX_OPT_NO_EOL)) {
    decoder.width = g3fax_measure_width(reader, decoder);
    if (decoder.width == 0) return FAX_ROW_ERROR;
    // Before the data can have memory allocated in its name.
    if (!fax_row_fits(dst, decoder.width)) return FAX_ROW_REFUSED;
  }
  return fax_decoder_allocate(decoder, !(decoder.options & FAX_OPT_1D)) ? FAX_ROW_OK : FAX_ROW_ERROR;
}

// So many EOLs are taken for RTC, not counting the one that every row has on a page with EOLs.
constexpr int RTC_EOLS_TESTED = 4;

// They are tested one, two and one at a time, and those that match are passed over even if a row follows.
FAX_INLINE bool accept_rtc(auto& reader) {
  if (!reader.accept(FAX_EOL)) return false;
  reader.look_ahead(FAX_LONG_LOOK_AHEAD);
  if (!reader.accept(FAX_EOL.then(FAX_EOL))) return false;
  reader.look_ahead(FAX_LONG_LOOK_AHEAD);
  return reader.at(FAX_EOL);
}

// RTC in the other forms that encoders write: on MR pages with a tag bit after each EOL, as T.4 4.2.4 has it,
// and with fill before each EOL where every EOL ends on a byte boundary. No row can be made of EOLs, fill and
// tag bits, but such an RTC is taken only whole, so what follows a stray EOL is read as before.
template <fax_scheme Scheme>
FAX_INLINE bool at_other_rtc(auto reader) {
  for (int eol = 0; eol < RTC_EOLS_TESTED; ++eol) {
    if (Scheme != FAX_MH) reader.accept(FAX_TAG_1D);
    if (!reader.accept_filled_eol()) return false;
  }
  return true;
}

// Moves to the row's tag bit or first code.
template <fax_scheme Scheme>
FAX_INLINE fax_row_status find_row(auto& reader, fax_options options) {
  const bool has_eols = !(options & FAX_OPT_NO_EOL);
  if (has_eols) {
    if (!reader.skip_past_eol()) return FAX_ROW_ERROR;
    reader.look_ahead(FAX_SHORT_LOOK_AHEAD);
  }
  if (options & FAX_OPT_NO_RTC) return FAX_ROW_OK;
  return at_other_rtc<Scheme>(reader) || accept_rtc(reader) ? FAX_ROW_PAGE_END : FAX_ROW_OK;
}

FAX_INLINE fax_row_status g3fax_row_mh(fax_destination dst, auto& reader, fax_decoder& decoder) {
  const bool has_eols = !(decoder.options & FAX_OPT_NO_EOL);
  const auto row_start = reader;
  fax_row<FAX_MH> row(decoder);
  if (fax_dec_1d(reader, row) != FAX_AT_WIDTH || reader.overran()) {
    row.abandon(dst);
    // The zeros past the end of the source look like an invalid code too.
    reader.skip(FAX_EOL_START.length);
    const bool cut_off = reader.overran() && !eol_follows(row_start);
    // The next call finds its footing at the next EOL.
    reader = row_start;
    return has_eols && !cut_off ? FAX_ROW_OK : FAX_ROW_ERROR;
  }
  row.finish(dst, decoder);

  const int32_t pad = fax_row_pad(decoder.options, reader.position() - row_start.position());
  const int beyond_pad = decoder.options & FAX_OPT_ALIGN_BYTE ? FAX_SHORT_LOOK_AHEAD : FAX_LONG_LOOK_AHEAD;
  reader.look_ahead(pad + beyond_pad);
  // The search for an EOL passes over a pad of any length, where skipping this one might bite into the EOL.
  if (!has_eols) reader.skip(pad);
  return FAX_ROW_OK;
}

// Whether a two-dimensional row on a page with EOLs has its EOL after it. A short row is tolerated.
FAX_INLINE bool ends_at_eol(auto reader, fax_row_end end, const fax_decoder& decoder) {
  if (end == FAX_AT_WIDTH) return !reader.overran() && (reader.at(FAX_EOL_START) || row_ends_data(decoder));
  return end == FAX_AT_EOL && reader.accept(FAX_EOL_START) && !reader.overran();
}

template <fax_scheme Scheme>
FAX_INLINE fax_row_status g3fax_row_mr(fax_destination dst, auto& reader, fax_decoder& decoder) {
  const bool one_dimensional = reader.at(FAX_TAG_1D);
  reader.skip(FAX_TAG_1D.length);
  fax_row<Scheme> row(decoder);
  int last_mode_bits = 0;
  bool sound;
  if (Scheme == FAX_MR && !one_dimensional) {
    // The row's bytes are counted by the next call, whose search for the EOL starts from here.
    auto ahead = reader;
    const fax_row_end end = fax_dec_2d(ahead, row, decoder.ref_row.get(), last_mode_bits);
    sound = ends_at_eol(ahead, end, decoder);
  } else {
    const fax_row_end end = one_dimensional ? fax_dec_1d(reader, row)
                                            : fax_dec_2d(reader, row, decoder.ref_row.get(), last_mode_bits);
    sound = end == FAX_AT_WIDTH && !reader.overran();
    // After a two-dimensional row this one began anywhere, so its pad is reckoned from the start of the page.
    if (Scheme == FAX_MR_NO_EOL && one_dimensional) {
      reader.skip(fax_row_pad(decoder.options, 8 * decoder.read_ahead.page_bytes + reader.position()));
    }
    reader.look_ahead(FAX_SHORT_LOOK_AHEAD);
  }
  if (!sound) {
    row.abandon(dst);
    return FAX_ROW_ERROR;
  }
  row.finish(dst, decoder);
  return FAX_ROW_OK;
}

template <fax_scheme Scheme>
FAX_INLINE fax_row_status decode_row(fax_destination dst, auto& reader, fax_decoder& decoder) {
  fax_row_status status = decoder.run_words ? FAX_ROW_OK : g3fax_decoder_setup(dst, reader, decoder);
  if (status == FAX_ROW_OK) status = find_row<Scheme>(reader, decoder.options);
  if (status != FAX_ROW_OK) return status;
  if (decoder.rows_left == 0) return FAX_ROW_ERROR;
  if (!fax_row_fits(dst, decoder.width)) return FAX_ROW_REFUSED;
  if constexpr (Scheme == FAX_MH) {
    return g3fax_row_mh(dst, reader, decoder);
  } else {
    return g3fax_row_mr<Scheme>(dst, reader, decoder);
  }
}

template <fax_scheme Scheme, fax_bit_order Order>
int32_t decode_line(fax_destination dst, fax_source src, fax_decoder& decoder) {
  fax_bit_reader<Order> reader(src, decoder.read_ahead);
  decoder.row_status = decode_row<Scheme>(dst, reader, decoder);
  if (decoder.row_status != FAX_ROW_OK) return FAX_FAILED;
  if (row_ends_data(decoder)) decoder.row_status = FAX_ROW_PAGE_END;
  ++decoder.rows_done;
  --decoder.rows_left;
  return fax_page_is_over(decoder) ? FAX_FAILED : reader.suspend(decoder.read_ahead);
}

template <fax_bit_order Order>
auto choose_row_fn(fax_options options) {
  if (options & FAX_OPT_1D) return decode_line<FAX_MH, Order>;
  return options & FAX_OPT_NO_EOL ? decode_line<FAX_MR_NO_EOL, Order> : decode_line<FAX_MR, Order>;
}

}  // namespace

g3fax_dec_state* g3fax_decoder_init(int32_t width, int32_t height, fax_options options) {
  if (height <= 0 || (options & FAX_OPT_NO_EOL && !fax_width_is_valid(width))) return nullptr;
  fax_state<g3fax_dec_state> state = fax_state_new<g3fax_dec_state>();
  if (!state) return nullptr;
  state->decoder = {.options = options, .width = width, .rows_left = height};
  state->row_fn = options & FAX_OPT_LSB_FIRST ? choose_row_fn<FAX_LSB_FIRST>(options)
                                              : choose_row_fn<FAX_MSB_FIRST>(options);
  return state.release();
}

int32_t g3fax_decode_line(fax_destination dst, fax_source src, g3fax_dec_state* state) {
  if (!fax_decoder_accepts(dst, src, state->decoder) || fax_page_is_over(state->decoder)) return FAX_FAILED;
  return state->row_fn(dst, src, state->decoder);
}

int32_t g3fax_decoder_fini(g3fax_dec_state* state) {
  const fax_state<g3fax_dec_state> owner(state);
  const fax_decoder& decoder = state->decoder;
  // A page without RTC may be left at any row.
  const bool complete = decoder.row_status == FAX_ROW_PAGE_END ||
                        (decoder.row_status == FAX_ROW_OK && decoder.options & FAX_OPT_NO_RTC);
  return complete ? fax_raster_size(decoder) : FAX_FAILED;
}

int32_t g3fax_decode(fax_destination dst, fax_source src, int32_t width, int32_t height,
                     fax_options options) {
  return fax_decode_page<g3fax_decode_line, g3fax_decoder_fini>(dst, src,
                                                                g3fax_decoder_init(width, height, options));
}
