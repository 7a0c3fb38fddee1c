// From the pieces of a tile component's code blocks to its wavelet coefficients. Each block goes through
// tier-1, ROI descaling and dequantisation in one go, while it is in the cache.
#pragma once

#include <array>
#include <cstdint>

#include "jp2k/decode/tile.h"
#include "jp2k/engine/sample_matrix.h"
#include "jp2k/engine/t1_decoder.h"

// Working memory for any number of tiles, too large for the stack.
struct jpc_block_decoder {
  jpc_t1_decoder t1;
  heap_array<uint8_t> joined;  // the codeword of a block that came in several pieces
  std::array<jpc_t1_segment, JPC_MAX_SEGMENT_PASSES> segments;
};

// Fills a cleared matrix: with integers for the 5/3 wavelet, and for the 9/7 with floats that are scaled by
// 2^fraction_bits. 0, or -1 without memory or for a coefficient of more than 31 bits.
int jpc_dec_decodecblks(jpc_block_decoder& decoder, const jpc_decoding_tile& tile,
                        const jpc_decoding_tile_component& component, const jpc_sample_matrix& samples,
                        int fraction_bits);

// Undoes the MAXSHIFT method (Annex H): magnitudes of `shift` bits and more are the region of interest and
// come down by that much; the others are background, and go up by `extra_shift`. Magnitudes may carry
// `fraction_bits` below bit-plane 0, which the region keeps.
void jpc_dec_roi_descale(const jpc_sample_matrix& samples, int shift, int extra_shift, int magnitude_bits,
                         int fraction_bits = 0);

// Integers become floats, multiplied by the step.
void jpc_dec_dequantize(const jpc_sample_matrix& samples, double step);
