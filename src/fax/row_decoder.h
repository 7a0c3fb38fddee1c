// One row from its codes: one-dimensional (T.4 4.1) and two-dimensional (T.4 4.2, T.6 2.2). What stands
// between the rows, and what a fault means, is the page's business.
//
// The time goes to mispredicted branches, so the seven vertical modes share one path, and runs are written
// by fax_change_colour, whose work hides behind the wait for the next look-up.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fax/bit_reader.h"
#include "fax/decoder.h"
#include "fax/lookups.h"

enum fax_scheme {
  FAX_MH,
  FAX_MR,
  FAX_MR_NO_EOL,
  FAX_MMR,
};

enum fax_row_end {
  FAX_AT_WIDTH,
  FAX_AT_EOL,    // the reader stands on FAX_EOL_START, where a mode was due
  FAX_AT_FAULT,  // the codes make no sense
};

// The row that is being decoded, up to a0.
template <fax_scheme Scheme>
class fax_row {
 public:
  FAX_INLINE explicit fax_row(const fax_decoder& decoder)
      : width(decoder.width), words_(decoder.run_words.get()) {
    if constexpr (LISTED) {
      first_ = end_ = &decoder.code_row[1];
      // A step adds at most two changes.
      limit_ = &decoder.code_row[width + FAX_LIST_SPARE - FAX_LIST_END - 2];
    }
  }

  // Ends the run at `x`, which is from a0 to the width.
  FAX_INLINE void change_at(int32_t x) {
    a0 = x;
    fax_change_colour(words_, x);
    if constexpr (LISTED) *end_++ = x;
  }

  FAX_INLINE fax_colour colour() const { return static_cast<fax_colour>((end_ - first_) & 1); }

  // Only a flood of empty runs can fill the list.
  FAX_INLINE bool has_room() const { return !LISTED || end_ <= limit_; }

  // In G3 an EOL stands for the terminating code that a short row lacks. A row that fails later is read again
  // from each of these EOLs, so without a limit a page of them would take quadratic time.
  FAX_INLINE bool accept_stray_eol(auto& reader) {
    return Scheme != FAX_MMR && ++stray_eols_ <= MOST_STRAY_EOLS && reader.accept(FAX_EOL);
  }

  FAX_INLINE void finish(fax_destination dst, fax_decoder& decoder) {
    fax_store_runs(dst.data(), words_, a0);
    if constexpr (LISTED) {
      fax_end_list(end_, width);
      decoder.ref_row.swap(decoder.code_row);
    }
  }

  // Of a row that failed, the bytes that were complete are stored, and the rest of `dst` is left alone.
  FAX_INLINE void abandon(fax_destination dst) { fax_store_runs(dst.data(), words_, a0 & ~7); }

  const int32_t width;
  int32_t a0 = 0;

 private:
  static constexpr bool LISTED = Scheme != FAX_MH;
  static constexpr int MOST_STRAY_EOLS = 64;

  uint64_t* words_;
  const int32_t* first_ = nullptr;
  int32_t* end_ = nullptr;
  const int32_t* limit_ = nullptr;
  int stray_eols_ = 0;
};

constexpr int32_t FAX_NO_RUN = -1;

template <fax_colour Colour>
FAX_INLINE fax_run_entry fax_peek_run_code(const auto& reader) {
  return fax_run_lookup<Colour>[reader.peek(fax_run_lookup_bits(Colour))];
}

// Where the run that starts at `x` ends, or FAX_NO_RUN. Any end past the width is given as width + 1.
template <fax_colour Colour>
FAX_INLINE int32_t fax_read_run(auto& reader, auto& row, int32_t x) {
  for (;;) {
    const fax_run_entry code = fax_peek_run_code<Colour>(reader);
    if (code.length == 0) [[unlikely]] {
      return row.accept_stray_eol(reader) ? x : FAX_NO_RUN;
    }
    reader.skip(code.length);
    x = std::min(x + code.run, row.width + 1);
    if (code.run < FAX_MAKE_UP_STEP) [[likely]] {
      return x;
    }
  }
}

// A run that passes the width is cut there.
template <fax_colour Colour>
FAX_INLINE bool fax_dec_run(auto& reader, auto& row) {
  const int32_t a1 = fax_read_run<Colour>(reader, row, row.a0);
  if (a1 == FAX_NO_RUN) return false;
  row.change_at(std::min(a1, row.width));
  return true;
}

FAX_INLINE fax_row_end fax_dec_1d(auto& reader, auto& row) {
  while (row.has_room() && fax_dec_run<FAX_WHITE>(reader, row)) {
    if (row.a0 == row.width) return FAX_AT_WIDTH;
    if (!fax_dec_run<FAX_BLACK>(reader, row)) break;
    if (row.a0 == row.width) return FAX_AT_WIDTH;
  }
  return FAX_AT_FAULT;
}

template <fax_colour Colour>
FAX_INLINE bool fax_dec_horizontal(auto& reader, auto& row) {
  const int32_t a1 = fax_read_run<Colour>(reader, row, row.a0);
  if (a1 == FAX_NO_RUN) return false;
  const int32_t a2 = fax_read_run<fax_other_colour(Colour)>(reader, row, a1);
  if (a2 == FAX_NO_RUN || a2 > row.width) return false;
  row.change_at(a1);
  row.change_at(a2);
  return true;
}

// `last_mode_bits` becomes the length of the mode code that completes the row, or 0 if a run code does.
template <fax_scheme Scheme>
FAX_INLINE fax_row_end fax_dec_2d(auto& reader, fax_row<Scheme>& row, const int32_t* ref_row,
                                  int& last_mode_bits) {
  const int32_t* b1 = ref_row + 1;
  while (row.has_room()) {
    const fax_mode mode = fax_mode_table[reader.peek(FAX_MODE_LOOKUP_BITS)];
    if (mode.kind == FAX_MODE_EOL && Scheme != FAX_MR_NO_EOL) return FAX_AT_EOL;
    reader.skip(mode.length);
    last_mode_bits = mode.length;
    if (mode.kind == FAX_MODE_VERTICAL) [[likely]] {
      const int32_t a1 = *b1 + mode.offset;
      if (a1 < row.a0 || a1 > row.width) break;
      row.change_at(a1);
      if (row.a0 == row.width) return FAX_AT_WIDTH;
      b1 = fax_b1_after_vertical(b1, a1, row.width);
    } else if (mode.kind == FAX_MODE_PASS) {
      if (b1[1] < row.a0) break;
      row.a0 = b1[1];
      if (row.a0 == row.width) return FAX_AT_WIDTH;
      b1 += 2;
    } else if (mode.kind == FAX_MODE_HORIZONTAL) {
      last_mode_bits = 0;
      const bool sound = row.colour() == FAX_WHITE ? fax_dec_horizontal<FAX_WHITE>(reader, row)
                                                   : fax_dec_horizontal<FAX_BLACK>(reader, row);
      if (!sound) break;
      if (row.a0 == row.width) return FAX_AT_WIDTH;
      b1 = fax_b1_right_of(b1, row.a0);
    } else if (Scheme != FAX_MR_NO_EOL || reader.overran()) {
      break;  // an MR page without EOLs passes over zeros and extensions
    }
  }
  return FAX_AT_FAULT;
}
