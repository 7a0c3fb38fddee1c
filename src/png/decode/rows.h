#pragma once

#include "png/decode/chunks.h"

// Whether the samples are to be given a byte each.
inline bool png_dec_unrolls(const png_header& header, bool unroll_off) {
  return !unroll_off && (header.bit_depth == 2 || header.bit_depth == 4);
}

// Turns the IDAT chunks, from the data of the first to the CRC of the last, into the rows of the bound image.
// The compressed data must end exactly with the last row.
bool png_dec_read_rows(png_dec_run& run);
