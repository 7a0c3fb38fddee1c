// The quantisation tables of T.81 K.1, scaled. Divisors are in natural order and lie between 1 and 127.
#pragma once

#include <array>
#include <cstdint>

using jpeg_enc_quant_table = std::array<int16_t, 64>;

// For a quality from 1 to 100. 50 gives the standard's own table, and 95 is as fine as it gets.
jpeg_enc_quant_table jpeg_enc_scale_quant_table(int id, int32_t quality);

// The standard's table times a percentage, rounded down.
jpeg_enc_quant_table jpeg_enc_scale_quant_table_linear(int id, int32_t percent);
