// Group 4 pages (T.6): two-dimensional rows with nothing between them, and EOFB.

#include "fax/encoder.h"
#include "fax/fax.h"
#include "fax/row_coder.h"

// Encodes a Group 4 page, each row against the one before it. Init makes all the buffers; a row
// call codes the row's changes and, once the bytes are delivered, swaps the row in as the next
// reference. Bits short of a byte wait for the next row or fini.
struct g4fax_enc_state {
  fax_encoder encoder;
};

g4fax_enc_state* g4fax_encoder_init(int32_t width, int32_t height, fax_options options) {
  // The height is only checked, not kept: the row calls are not counted against it.
  if (!fax_width_is_valid(width) || height <= 0) return nullptr;
  fax_state<g4fax_enc_state> state = fax_state_new<g4fax_enc_state>();
  if (!state) return nullptr;
  state->encoder = {.options = options, .width = width};
  return fax_encoder_allocate(state->encoder, true) ? state.release() : nullptr;
}

int32_t g4fax_encode_line(fax_destination dst, fax_source src, g4fax_enc_state* state) {
  fax_encoder& encoder = state->encoder;
  return fax_encode_row(dst, src, encoder, [&](fax_bit_writer& writer) {
    fax_enc_2d(writer, encoder.code_row.get(), encoder.ref_row.get(), encoder.width);
  });
}

int32_t g4fax_encoder_fini(fax_destination dst, g4fax_enc_state* state) {
  const fax_state<g4fax_enc_state> owner(state);
  // EOFB is two EOLs, 24 / 12 bits.
  return fax_encode_trailer(dst, state->encoder, FAX_EOFB.length / FAX_EOL.length);
}

int32_t g4fax_encode(fax_destination dst, fax_source src, int32_t width, int32_t height,
                     fax_options options) {
  return fax_encode_page<g4fax_encode_line, g4fax_encoder_fini>(dst, src, height,
                                                                g4fax_encoder_init(width, height, options));
}
