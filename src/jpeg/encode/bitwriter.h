// Huffman coding of DCT blocks and of lossless differences (T.81 F.1.2, H.1.2).
//
// Writing a code takes no branch: the pending bits are stored as a whole word every time, and the position
// moves on by the bytes that are complete. That leaves no place to stuff a 0 after each 0xFF, so the bytes
// gather unstuffed in the writer, and are stuffed in bulk on their way to the output.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/encode/huffman_table.h"
#include "jpeg/encode/output.h"

struct jpeg_bitwriter {
  static constexpr int32_t threshold = 4096;
  // The values coded between two looks at the threshold. Each takes less than four bytes.
  static constexpr int32_t batch = 64;

  jpeg_enc_output* out = nullptr;
  uint64_t acc = 0;   // its low `nbits` bits are pending; those above are stale
  int32_t nbits = 0;  // below 8
  int32_t pos = 0;    // complete bytes in `unstuffed`; below the threshold between calls
  std::array<uint8_t, threshold + 4 * batch + sizeof(acc)> unstuffed{};
};

// Element 0 of the block is its DC difference. The tables must have a code for every symbol that occurs.
void jpeg_bitwriter_put_block(jpeg_bitwriter* writer, const pxcr_coef_block& block,
                              const jpeg_huff_enc_table& dc, const jpeg_huff_enc_table& ac);
void jpeg_bitwriter_put_diffs(jpeg_bitwriter* writer, const int16_t* diffs, int32_t n,
                              const jpeg_huff_enc_table& table);

// Ends a scan: completes the last byte with 1-bits and hands everything to the output.
void jpeg_bitwriter_pad(jpeg_bitwriter* writer);
