// Decodes the lines of a JPEG-LS scan.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/ls/bit_reader.h"
#include "jpeg/ls/state.h"

// The region of every gradient D, at index MAXVAL + D; null without memory.
heap_array<int8_t> jpegls_dec_region_table(const jpegls_state& state);

// Both give samples within 0 to MAXVAL and take at most JPEGLS_MAX_SAMPLE_BITS for each, whatever the bits
// are. A code that no encoder writes brings the state's `fault_end` down to where that code ends.

// The next line of one component.
void jpegls_dec_line(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits, int32_t component);

// The next line of all components of a sample-interleaved scan.
void jpegls_dec_pixels(jpegls_state& state, const int8_t* region_table, jpegls_bits& bits,
                       int32_t component_count);
