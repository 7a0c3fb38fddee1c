// Encodes the lines of a lossless JPEG-LS scan.
#pragma once

#include <cstdint>

#include "jpeg/ls/bit_writer.h"
#include "jpeg/ls/state.h"

// The room that the writer needs for a line: the longest codes, with a stuffed bit in every 16.
constexpr int32_t jpegls_enc_line_room(int32_t width) {
  return width * (JPEGLS_MAX_SAMPLE_BITS / 8 + 1) + 16;
}

// Encodes a component's current line, which has been begun and filled. NEAR is 0 and MAXVAL is 2^P - 1.
void jpegls_enc_line(jpegls_state& state, jpegls_writer& writer, int32_t component);
