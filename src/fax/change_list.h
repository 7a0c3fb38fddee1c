// A row as its changing elements (T.4 4.2.1.3.1), the form in which it is the reference of the next row.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fax/codes.h"
#include "fax/memory.h"
#include "fax/words.h"

// Entry 0 is -1. The positions at which the colour changes follow in order, to black at odd entries, and
// then three copies of the width, which end every search. A decoded run of no pixels repeats a position.
using fax_change_list = fax_array<int32_t>;

constexpr int32_t FAX_LIST_END = 3;

// Entries beyond one for each pixel: both ends, and slack for those who fill a list to overshoot into.
constexpr int32_t FAX_LIST_SPARE = 25;

inline void fax_end_list(int32_t* end, int32_t width) { std::fill_n(end, FAX_LIST_END, width); }

// An all-white row; null when memory runs out.
inline fax_change_list fax_change_list_new(int32_t width) {
  fax_change_list list = fax_array_new<int32_t>(width + FAX_LIST_SPARE);
  if (!list) return list;
  list[0] = -1;
  fax_end_list(&list[1], width);
  return list;
}

// b1 is the first change of the reference row that is right of a0 and to the opposite of a0's colour. It is
// never searched for, but moved along with a0, which must be less than the width.

FAX_INLINE const int32_t* fax_b1_right_of(const int32_t* b1, int32_t a0) {
  while (*b1 <= a0) b1 += 2;
  return b1;
}

// After a vertical mode the colour has changed, so b1 goes to a neighbour: nearly always the next one. How
// far it may go is fixed by the mode's offset. That matters only where the list repeats a position, which
// then counts as so many changes and can leave b1, and even b2, behind a0.
FAX_INLINE const int32_t* fax_b1_after_vertical(const int32_t* b1, int32_t a0, int32_t width) {
  if (b1[-1] > a0) [[unlikely]] {
    if (a0 < *b1 - 1 || *b1 == width) return b1 - 1;
  }
  if (b1[1] <= a0) [[unlikely]] {
    if (a0 == *b1 + FAX_VERTICAL_REACH) return fax_b1_right_of(b1 + 1, a0);
    if (a0 > *b1) return b1 + 3;
  }
  return b1 + 1;
}
