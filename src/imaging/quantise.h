// Quantisation of one block of 64 DCT coefficients, in place. Tables are in the block's order, and their
// divisors are 1 or more. Nothing is checked, and every kernel returns 0.
#pragma once

#include <cstdint>

int32_t pxcr_quant_table_reciprocals(float* reciprocals, const int16_t* divisors);

// Rounds each product to the nearest integer, halves upward. The reciprocals are single precision, so a
// quotient that is exactly a half may fall on either side.
int32_t pxcr_quantize8x8(int16_t* block, const float* reciprocals);

int32_t pxcr_dequant_table_widen(double* factors, const int16_t* divisors);

// Truncates each product toward zero and keeps its low 16 bits.
int32_t pxcr_dequantize8x8(int16_t* block, const double* factors);
