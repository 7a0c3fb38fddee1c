// What the G3 and G4 decoders have in common.
#pragma once

#include <cstdint>

#include "fax/bit_reader.h"
#include "fax/change_list.h"
#include "fax/fax.h"
#include "fax/run_writer.h"

// The outcome of the latest row call.
enum fax_row_status {
  FAX_ROW_OK,
  FAX_ROW_REFUSED,   // for its buffers; nothing else has changed
  FAX_ROW_PAGE_END,  // RTC or EOFB; this is final
  FAX_ROW_ERROR,     // and so is this
};

struct fax_decoder {
  fax_options options = 0;
  int32_t width = 0;
  int32_t rows_left = 0;
  int32_t rows_done = 0;
  fax_row_status row_status = FAX_ROW_OK;
  fax_read_ahead read_ahead{};
  fax_array<uint64_t> run_words{};
  fax_change_list code_row{};  // these two only where rows may be two-dimensional
  fax_change_list ref_row{};
};

inline bool fax_decoder_allocate(fax_decoder& decoder, bool two_dimensional) {
  decoder.run_words = fax_run_words_new(decoder.width);
  if (!decoder.run_words) return false;
  if (!two_dimensional) return true;
  decoder.code_row = fax_change_list_new(decoder.width);
  decoder.ref_row = fax_change_list_new(decoder.width);
  return decoder.code_row && decoder.ref_row;
}

inline bool fax_page_is_over(const fax_decoder& decoder) {
  return decoder.row_status == FAX_ROW_PAGE_END || decoder.row_status == FAX_ROW_ERROR;
}

// Refuses a call with a null span. An empty one is fine: not every call writes a row or needs more bytes.
inline bool fax_decoder_accepts(fax_destination dst, fax_source src, fax_decoder& decoder) {
  if (dst.data() && src.data()) return true;
  if (!fax_page_is_over(decoder)) decoder.row_status = FAX_ROW_REFUSED;
  return false;
}

inline bool fax_row_fits(fax_destination dst, int32_t width) {
  return std::ssize(dst) >= fax_bytes_per_row(width);
}

// The bytes of the rows decoded so far, if they can be counted in 32 bits.
inline int32_t fax_raster_size(const fax_decoder& decoder) {
  const int64_t size = int64_t{decoder.rows_done} * fax_bytes_per_row(decoder.width);
  return size <= INT32_MAX ? size : FAX_FAILED;
}

// A whole page by row calls on a new state, which may be null.
template <auto DecodeLine, auto Fini>
int32_t fax_decode_page(fax_destination dst, fax_source src, auto* state) {
  if (!state) return FAX_FAILED;
  for (;;) {
    const int32_t in_bytes = DecodeLine(dst, src, state);
    if (in_bytes == FAX_FAILED || fax_page_is_over(state->decoder)) return Fini(state);
    dst = dst.subspan(fax_bytes_per_row(state->decoder.width));
    src = src.subspan(in_bytes);
  }
}
