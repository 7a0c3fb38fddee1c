// From a type code to the C++ type of its samples, so that a kernel family is chosen once, outside its loops.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "imaging/image.h"
#include "imaging/isa.h"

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

// Element i of a run of samples that need not be aligned to their type: an image's data may start at any
// address that its stride keeps (an F64 image at 4 mod 8, say), and so may a band of a reformat. A memcpy of
// one element is defined there, and compilers make it the same load or store as a typed access, so aligned
// runs lose nothing.
template <typename Sample>
PXCR_INLINE Sample pxcr_load(const void* run, int64_t i) {
  Sample value;
  std::memcpy(&value, static_cast<const uint8_t*>(run) + i * int64_t{sizeof(Sample)}, sizeof(Sample));
  return value;
}

template <typename Sample>
PXCR_INLINE void pxcr_store(void* run, int64_t i, Sample value) {
  std::memcpy(static_cast<uint8_t*>(run) + i * int64_t{sizeof(Sample)}, &value, sizeof(Sample));
}
