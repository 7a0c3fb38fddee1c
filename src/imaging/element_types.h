// From a type code to the C++ type of its samples, so that a kernel family is chosen once, outside its loops.
#pragma once

#include <cstdint>
#include <type_traits>

#include "imaging/image.h"

// Returns visit(Sample{}) for the six whole-byte types, and PXCR_FAILED for any other code.
pxcr_status pxcr_with_sample_type(pxcr_type type, auto visit) {
  switch (type) {
    case PXCR_TYPE_U8: return visit(uint8_t{});
    case PXCR_TYPE_S16: return visit(int16_t{});
    case PXCR_TYPE_S32: return visit(int32_t{});
    case PXCR_TYPE_F32: return visit(float{});
    case PXCR_TYPE_F64: return visit(double{});
    case PXCR_TYPE_U16: return visit(uint16_t{});
    default: return PXCR_FAILED;
  }
}

// Sample x of a 1-bit row.
inline int pxcr_bit_at(const uint8_t* row, int64_t x) { return row[x >> 3] >> (~x & 7) & 1; }
