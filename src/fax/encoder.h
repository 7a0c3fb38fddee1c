// What the G3 and G4 encoders have in common.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fax/bit_writer.h"
#include "fax/change_list.h"
#include "fax/change_scan.h"
#include "fax/fax.h"

struct fax_encoder {
  fax_options options = 0;
  int32_t width = 0;
  fax_pending pending{};
  fax_array<uint8_t> coded{};  // the bit writer's buffer
  fax_change_list code_row{};
  fax_change_list ref_row{};  // only where rows are two-dimensional
};

// Makes all of the buffers or none.
inline bool fax_encoder_allocate(fax_encoder& encoder, bool two_dimensional) {
  fax_array<uint8_t> coded = fax_array_new<uint8_t>(fax_writer_capacity(encoder.width));
  fax_change_list code_row = fax_change_list_new(encoder.width);
  fax_change_list ref_row = two_dimensional ? fax_change_list_new(encoder.width) : nullptr;
  if (!coded || !code_row || (two_dimensional && !ref_row)) return false;
  encoder.coded = std::move(coded);
  encoder.code_row = std::move(code_row);
  encoder.ref_row = std::move(ref_row);
  return true;
}

// One row call: `put_row(writer)` codes the row once it is in code_row.
FAX_INLINE int32_t fax_encode_row(fax_destination dst, fax_source src, fax_encoder& encoder, auto put_row) {
  if (std::ssize(src) < fax_bytes_per_row(encoder.width)) return FAX_FAILED;
  fax_find_changes(encoder.code_row.get(), src.data(), encoder.width);
  fax_bit_writer writer(encoder.coded.get(), encoder.pending);
  put_row(writer);
  const int32_t out_bytes = writer.deliver(dst, encoder.options, encoder.pending);
  if (out_bytes != FAX_FAILED && encoder.ref_row) encoder.ref_row.swap(encoder.code_row);
  return out_bytes;
}

// The pending bits, then so many EOLs, then zeros to the end of the byte.
inline int32_t fax_encode_trailer(fax_destination dst, fax_encoder& encoder, int eols) {
  uint8_t coded[fax_writer_capacity(0)];
  fax_bit_writer writer(coded, encoder.pending);
  for (int i = 0; i < eols; ++i) writer.put(FAX_EOL);
  writer.fill_before(0);
  return writer.deliver(dst, encoder.options, encoder.pending);
}

// A whole page by row calls on a new state, which may be null.
template <auto EncodeLine, auto Fini, typename State>
int32_t fax_encode_page(fax_destination dst, fax_source src, int32_t height, State* state) {
  fax_state<State> owner(state);
  if (!state) return FAX_FAILED;
  const int64_t bytes_per_row = fax_bytes_per_row(state->encoder.width);
  if (std::ssize(src) < height * bytes_per_row) return FAX_FAILED;
  dst = dst.first(std::min<size_t>(dst.size(), INT32_MAX));
  int32_t length = 0;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t out_bytes = EncodeLine(dst.subspan(length), src.subspan(y * bytes_per_row), state);
    if (out_bytes == FAX_FAILED) return FAX_FAILED;
    length += out_bytes;
  }
  const int32_t trailer = Fini(dst.subspan(length), owner.release());
  return trailer == FAX_FAILED ? FAX_FAILED : length + trailer;
}
