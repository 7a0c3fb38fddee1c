// The encoder: settings for the next image and, during an encode, what its stages share.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/encode/huffman_table.h"
#include "jpeg/encode/output.h"
#include "jpeg/encode/quant_tables.h"
#include "jpeg/jpeg.h"

enum jpeg_enc_flag : int32_t {
  JPEG_ENC_LOSSLESS = 0x1,
  JPEG_ENC_OPTIMIZE = 0x10,
  JPEG_ENC_NO_PAD = 0x20,   // the caller vouches that the memory behind the image covers whole MCUs
  JPEG_ENC_WIDE = 0x80,     // the samples have 16 bits
  JPEG_ENC_JPEGLS = 0x200,  // holds over JPEG_ENC_LOSSLESS
  JPEG_ENC_NO_MARKERS = 0x4000,
};

constexpr int32_t JPEG_ENC_DEFAULT_QUALITY = 75;

// The default member values are the settings that every encode leaves behind.
struct jpeg_encoder {
  int32_t flags = 0;
  std::array<jpeg_enc_quant_table, JPEG_ENC_TABLE_IDS> quant = {
      jpeg_enc_scale_quant_table(JPEG_ENC_LUMINANCE, JPEG_ENC_DEFAULT_QUALITY),
      jpeg_enc_scale_quant_table(JPEG_ENC_CHROMINANCE, JPEG_ENC_DEFAULT_QUALITY)};
  // Sampling factors of the first component; the others have 1.
  int32_t h_samp = 2;
  int32_t v_samp = 2;
  int32_t precision = 0;  // as asked for, 0 for that of the samples; during an encode, that of the frame
  int32_t predictor = 1;

  const pxcr_image* image = nullptr;
  int32_t ncomps = 0;  // 1, 3 or 4
  jpeg_enc_output* out = nullptr;
  std::array<jpeg_huff_enc_table, JPEG_ENC_TABLE_IDS> dc_tables{};
  std::array<jpeg_huff_enc_table, JPEG_ENC_TABLE_IDS> ac_tables{};
};

inline bool jpeg_enc_is_dct(const jpeg_encoder* encoder) {
  return !(encoder->flags & (JPEG_ENC_LOSSLESS | JPEG_ENC_JPEGLS));
}

// Which quantisation and Huffman tables a component is coded with.
inline jpeg_enc_table_id jpeg_enc_table_of(const jpeg_encoder* encoder, int component) {
  const bool chroma = jpeg_enc_is_dct(encoder) && (component == 1 || component == 2);
  return chroma ? JPEG_ENC_CHROMINANCE : JPEG_ENC_LUMINANCE;
}

// Writes the whole stream of a prepared encoder. False when memory runs out or the stream stops taking bytes.
bool jpeg_enc_write_stream(jpeg_encoder* encoder);
