// The codes of one row, from its changing elements: one-dimensional (T.4 4.1) and two-dimensional (T.4 4.2,
// T.6 2.2). What stands between the rows is the page's business.
#pragma once

#include <cstdint>

#include "fax/bit_writer.h"
#include "fax/change_list.h"
#include "fax/codes.h"

FAX_INLINE void fax_put_run(fax_bit_writer& writer, fax_colour colour, uint32_t run) {
  const fax_colour_codes& codes = fax_code_tables[colour];
  for (; run > FAX_LONGEST_MAKE_UP; run -= FAX_LONGEST_MAKE_UP) {
    [[unlikely]] writer.put(codes.make_up.back());
  }
  // A short run has an empty make-up code, which is cheaper than a branch.
  writer.put(codes.make_up[run / FAX_MAKE_UP_STEP].then(codes.terminating[run % FAX_MAKE_UP_STEP]));
}

FAX_INLINE void fax_enc_1d(fax_bit_writer& writer, const int32_t* code_row, int32_t width) {
  int32_t a0 = 0;
  for (const int32_t* a1 = code_row + 1; a0 < width; a0 = a1[1], a1 += 2) {
    fax_put_run(writer, FAX_WHITE, a1[0] - a0);
    if (a1[0] == width) return;
    fax_put_run(writer, FAX_BLACK, a1[1] - a1[0]);
  }
}

FAX_INLINE void fax_enc_2d(fax_bit_writer& writer, const int32_t* code_row, const int32_t* ref_row,
                           int32_t width) {
  const int32_t* a1 = code_row + 1;
  const int32_t* b1 = ref_row + 1;
  for (int32_t a0 = 0;;) {
    const int32_t offset = *a1 - *b1;
    if (b1[1] < *a1) {
      writer.put(FAX_PASS);
      a0 = b1[1];
      b1 += 2;
    } else if (offset >= -FAX_VERTICAL_REACH && offset <= FAX_VERTICAL_REACH) [[likely]] {
      writer.put(fax_vertical_codes[offset + FAX_VERTICAL_REACH]);
      a0 = *a1++;
      if (a0 == width) return;
      b1 = fax_b1_after_vertical(b1, a0, width);
    } else {
      const fax_colour colour = (a1 - code_row) & 1 ? FAX_WHITE : FAX_BLACK;
      writer.put(FAX_HORIZONTAL);
      fax_put_run(writer, colour, a1[0] - a0);
      fax_put_run(writer, fax_other_colour(colour), a1[1] - a1[0]);
      a0 = a1[1];
      a1 += 2;
      if (a0 == width) return;
      b1 = fax_b1_right_of(b1, a0);
    }
  }
}
