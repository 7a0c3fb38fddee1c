// Copies that leave values as they are: whole images, and runs of bits and bytes.
//
// Bit position 0 is the most significant bit of a byte. The raw copies take the source first, check nothing,
// and do nothing for a count below 1.
#pragma once

#include <cstdint>

#include "imaging/image.h"

// The images must agree in type, channels and size, and must not overlap.
pxcr_status pxcr_image_copy(pxcr_image* dst, const pxcr_image* src);

// Leaves the bits around the run as they are. The destination may overlap the source if it starts before it.
void pxcr_bits_copy(const uint8_t* src, uint8_t* dst, int32_t count, int32_t src_bit, int32_t dst_bit);

// The same for runs that end just before the given positions. The destination may overlap the source if it
// lies after it.
void pxcr_bits_copy_backward(const uint8_t* src_end, uint8_t* dst_end, int32_t count, int32_t src_end_bit,
                             int32_t dst_end_bit);

void pxcr_bytes_copy(const void* src, void* dst, int32_t count);
