// A tile whose packets are all in becomes samples in the output images.
#pragma once

#include "jp2k/decode/blocks.h"
#include "jp2k/decode/images.h"
#include "jp2k/decode/tile.h"

// 0 or -1.
int jpc_dec_tile_decode(const jp2k_decoder& handle, jpc_block_decoder& blocks, const jpc_decoding_tile& tile,
                        const jp2k_output& output);

// Drops the fraction bits: to the nearest integer, halves toward zero.
void jpc_dec_round_fixed(const jpc_sample_matrix& samples, int fraction_bits);
