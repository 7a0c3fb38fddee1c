// The five row filters (ISO/IEC 15948 9).
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "png/format.h"

enum png_filter : uint8_t { PNG_NO_FILTER, PNG_SUB, PNG_UP, PNG_AVERAGE, PNG_PAETH };

// The room on either side of a row, as wide as the widest pixel. On the left it stays 0 and stands for the
// pixel before the first. On the right it takes what a vector reads or writes beyond the last.
constexpr int32_t PNG_ROW_MARGIN = 8;

// The unfiltered row at hand and the one above it.
struct png_row_pair {
  heap_array<uint8_t> storage{};
  uint8_t* row = nullptr;
  uint8_t* prev_row = nullptr;
  int32_t row_bytes = 0;        // in the current pass
  int32_t bytes_per_pixel = 0;  // rounded up
};

// Room for the longest rows of the image; its storage is null when there is none.
png_row_pair png_row_pair_new(const png_header& header);

// Above the first row of a pass lies a row of zeros.
void png_start_pass(png_row_pair& rows, int32_t row_bytes);

inline void png_next_row(png_row_pair& rows) { std::swap(rows.row, rows.prev_row); }

// Restores rows.row from a filter type and the bytes after it, which a margin must follow. False for a type
// that does not exist.
bool png_dec_unfilter_row(const png_row_pair& rows, const uint8_t* filtered);

// Filters rows.row in the way that leaves the least sum of magnitudes. The result, filter type first, is one
// of the two scratch rows, each of 1 + row_bytes bytes.
const uint8_t* png_enc_choose_filter(const png_row_pair& rows, uint8_t* scratch, uint8_t* other_scratch);
