// Group 3 pages (T.4): the rows, and the EOLs, fill, tag bits and pads that frame them.

#include "fax/encoder.h"
#include "fax/fax.h"
#include "fax/row_coder.h"

struct g3fax_enc_state {
  fax_encoder encoder;  // gets its buffers at the first row
  int32_t k = 0;
  int64_t rows_since_1d = 0;  // starts again at k, so never when k is 0 or less
};

namespace {

FAX_INLINE void put_row(fax_bit_writer& writer, const fax_encoder& encoder, bool one_dimensional) {
  if (!(encoder.options & FAX_OPT_NO_EOL)) {
    if (encoder.options & FAX_OPT_EOL_FILL) writer.fill_before(FAX_EOL.length);
    writer.put(FAX_EOL);
  }
  if (!(encoder.options & FAX_OPT_1D)) writer.put(one_dimensional ? FAX_TAG_1D : FAX_TAG_2D);
  if (one_dimensional) {
    fax_enc_1d(writer, encoder.code_row.get(), encoder.width);
    writer.put_zeros(fax_row_pad(encoder.options, writer.stream_bits()));
  } else {
    fax_enc_2d(writer, encoder.code_row.get(), encoder.ref_row.get(), encoder.width);
  }
}

}  // namespace

g3fax_enc_state* g3fax_encoder_init(int32_t width, int32_t height, int32_t k, fax_options options) {
  if (!fax_width_is_valid(width) || height <= 0) return nullptr;
  fax_state<g3fax_enc_state> state = fax_state_new<g3fax_enc_state>();
  if (!state) return nullptr;
  state->encoder = {.options = options, .width = width};
  state->k = options & FAX_OPT_1D ? 1 : k;
  return state.release();
}

int32_t g3fax_encode_line(fax_destination dst, fax_source src, g3fax_enc_state* state) {
  fax_encoder& encoder = state->encoder;
  if (!encoder.coded && !fax_encoder_allocate(encoder, state->k != 1)) return FAX_FAILED;
  const int32_t out_bytes = fax_encode_row(dst, src, encoder, [&](fax_bit_writer& writer) {
    put_row(writer, encoder, state->rows_since_1d == 0);
  });
  if (out_bytes != FAX_FAILED && ++state->rows_since_1d == state->k) state->rows_since_1d = 0;
  return out_bytes;
}

// The EOLs of this RTC have no tag bits, on MR pages either.
int32_t g3fax_encoder_fini(fax_destination dst, g3fax_enc_state* state) {
  const fax_state<g3fax_enc_state> owner(state);
  return fax_encode_trailer(dst, state->encoder, state->encoder.options & FAX_OPT_NO_RTC ? 0 : FAX_RTC_EOLS);
}

int32_t g3fax_encode(fax_destination dst, fax_source src, int32_t width, int32_t height, int32_t k,
                     fax_options options) {
  return fax_encode_page<g3fax_encode_line, g3fax_encoder_fini>(
      dst, src, height, g3fax_encoder_init(width, height, k, options));
}
