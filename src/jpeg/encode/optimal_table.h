// Huffman tables made for one image: the count of its symbols, and the code that suits the count.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/encode/huffman_table.h"

// By symbol.
using jpeg_frequencies = std::array<int64_t, 256>;

// Element 0 of the block is its DC difference.
void jpeg_enc_count_block(jpeg_frequencies& dc, jpeg_frequencies& ac, const pxcr_coef_block& block);
void jpeg_enc_count_diffs(jpeg_frequencies& frequencies, const int16_t* diffs, int32_t n);

// The procedure of T.81 K.2. From 1 to 255 symbols must have been counted.
jpeg_huff_spec jpeg_enc_build_optimal_table(const jpeg_frequencies& frequencies);
