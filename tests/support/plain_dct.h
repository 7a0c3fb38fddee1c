// The 8x8 transforms one line at a time: what the vectorised ones must equal, and are timed against.
#pragma once

#include <cstdint>

void plain_fdct(int16_t* coef, const int16_t* samples);
void plain_idct_u8(uint8_t* dst, const int16_t* coef, int32_t stride);
void plain_idct_s16(int16_t* dst, const int16_t* coef);
