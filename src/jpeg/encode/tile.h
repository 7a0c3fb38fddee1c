// A run of MCUs as component planes, ready for the DCT.
//
// The image is converted a tile at a time, so that samples stay in the cache from the colour conversion to
// the Huffman coder, and an encode needs the same small memory whatever the image. Where an MCU reaches
// beyond the image, its last column and row are repeated on the way into the tile.
#pragma once

#include <cstdint>

#include "jpeg/encode/encoder.h"

constexpr int32_t JPEG_ENC_TILE_WIDTH = 512;  // a whole number of the widest MCUs
constexpr int32_t JPEG_ENC_TILE_HEIGHT = 16;  // the tallest MCU

// Samples are bytes, or int16_t from 0 to 4095.
template <typename Sample>
struct jpeg_enc_tile {
  // By component, row and column. A subsampled component fills only the top left of its plane.
  Sample planes[PXCR_MAX_CHANNELS][JPEG_ENC_TILE_HEIGHT][JPEG_ENC_TILE_WIDTH];
  // For source pixels that need a change before they are converted.
  Sample spare_rows[2][PXCR_MAX_CHANNELS * JPEG_ENC_TILE_WIDTH];
};

// The pixels of a tile: one MCU high, and a whole number of MCUs wide.
struct jpeg_enc_region {
  int32_t x;
  int32_t y;
  int32_t width;
};

void jpeg_enc_fill_tile(jpeg_enc_tile<uint8_t>& tile, const jpeg_encoder* encoder, jpeg_enc_region region);
void jpeg_enc_fill_tile(jpeg_enc_tile<int16_t>& tile, const jpeg_encoder* encoder, jpeg_enc_region region);
