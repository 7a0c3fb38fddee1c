// The buffer in front of the write callback. It holds exactly one full IDAT chunk, which deflate fills in
// place.
#pragma once

#include <cstdint>
#include <span>

#include "png/png.h"

// A failed write is recorded once and later ones are dropped, so writers need not check each step.
struct png_enc_output {
  const png_stream* stream;
  heap_array<uint8_t> out_buf;
  int32_t out_fill = 0;
  bool failed = false;
};

// Its buffer is null when memory runs out.
png_enc_output png_enc_output_new(const png_stream* stream, int32_t idat_size);

// False if this or any earlier write has failed.
bool png_enc_flush(png_enc_output& out);

void png_enc_write_signature(png_enc_output& out);
void png_enc_write_chunk(png_enc_output& out, png_chunk_type type, std::span<const uint8_t> data);

// Empties the buffer and returns the room for the data of an IDAT chunk.
std::span<uint8_t> png_enc_start_idat(png_enc_output& out);

// Closes the chunk around the first `size` bytes of that room.
void png_enc_write_idat(png_enc_output& out, int32_t size);
