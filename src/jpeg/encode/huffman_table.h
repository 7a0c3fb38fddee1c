// Huffman tables as a DHT segment states them, and as the bit writer uses them.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>

#include "jpeg/tables.h"

// Tables of every kind come in pairs.
enum jpeg_enc_table_id { JPEG_ENC_LUMINANCE, JPEG_ENC_CHROMINANCE, JPEG_ENC_TABLE_IDS };

enum jpeg_enc_table_class { JPEG_ENC_DC, JPEG_ENC_AC, JPEG_ENC_TABLE_CLASSES };

struct jpeg_huff_spec {
  std::array<uint8_t, JPEG_MAX_CODE_LENGTH> counts{};  // of the codes of length 1, 2, ...
  std::array<uint8_t, 256> symbols{};                  // in code order
};

constexpr int jpeg_huff_spec_size(const jpeg_huff_spec& spec) {
  return std::accumulate(spec.counts.begin(), spec.counts.end(), 0);
}

// By symbol. A symbol without a code has length 0.
struct jpeg_huff_enc_table {
  std::array<uint8_t, 256> len{};
  std::array<uint16_t, 256> code{};
};

// Assigns the canonical codes of T.81 Annex C.
jpeg_huff_enc_table jpeg_huff_enc_table_new(const jpeg_huff_spec& spec);

// The fixed tables: those of T.81 K.3, or the codec's own, which also have codes for the large values that
// samples of more than 8 bits give.
const jpeg_huff_spec& jpeg_enc_fixed_spec(jpeg_enc_table_class table_class, int id, bool wide);
