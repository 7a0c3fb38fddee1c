// Reads a stream chunk by chunk. It has no seek and gets nothing back, so no byte is read ahead of need.
#pragma once

#include <cstdint>
#include <span>

#include "png/png.h"

struct png_dec_input {
  const png_stream* stream;
  // The current chunk.
  png_chunk_type chunk_type = 0;
  int32_t left = 0;  // data bytes not yet read
  uint32_t crc = 0;  // of its type and the data read
};

// Each is false when the data ends early or is not as it should be.

bool png_dec_read_signature(png_dec_input& in);

// Reads the next chunk's length and type.
bool png_dec_start_chunk(png_dec_input& in);

// Fills the buffer with data of the current chunk, of which that much must be left.
bool png_dec_read(png_dec_input& in, std::span<uint8_t> buffer);

// Skips what is left of the data and checks the CRC.
bool png_dec_finish_chunk(png_dec_input& in);
