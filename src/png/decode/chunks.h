// The chunks around the image data: which may stand where, and what is kept of them.
#pragma once

#include <cstdint>

#include "png/codec_state.h"
#include "png/decode/input.h"
#include "png/zlib_streams.h"

// One decode.
struct png_dec_run {
  png_dec_state& state;
  png_dec_input in;
  png_inflater zstream{};  // serves the image data and the compressed chunks in turn
  uint32_t kinds_met = 0;
};

// Reads and checks IHDR.
bool png_dec_read_header(png_dec_input& in, png_header& header);

// Stops at the data of the first IDAT.
bool png_dec_read_chunks_before_data(png_dec_run& run);

// Starts after the CRC of the IDAT in which the image ended.
bool png_dec_read_chunks_after_data(png_dec_run& run);
