// Moves pixels between an image's rows and a file's.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "png/passes.h"

// Pixels narrower than a byte are packed from its most significant bit.
struct png_pixel_layout {
  int32_t sample_bits;
  int32_t channels;
};

// Copies `count` pixels from the columns of `src` to those of `dst`, which places the row of a pass or picks
// it out. 16-bit samples change between the file's byte order and the machine's. Where whole rows are copied,
// the spare bits of the last byte come along; no other bit of `dst` changes.
void png_move_pixels(uint8_t* dst, png_lattice dst_columns, const uint8_t* src, png_lattice src_columns,
                     int32_t count, png_pixel_layout layout);

// Gives each 2- or 4-bit sample of `bytes` bytes a byte of its own. Grey levels are stretched to 0..255.
void png_unpack_samples(uint8_t* dst, const uint8_t* src, int32_t bytes, int32_t sample_bits, bool grey);

// The columns of a pass as they lie in an image, whose rows may start within a byte.
inline png_lattice png_columns_in(const pxcr_image* image, const png_pass& pass) {
  return {pass.columns.start + (image->type == PXCR_TYPE_BIT ? image->bitoffset : 0), pass.columns.step};
}
