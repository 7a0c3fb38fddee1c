// What the kernels do to get good vector code from plain loops.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/isa.h"

// Before a loop none of whose steps reads what an earlier one wrote. Clang tests for that at run time.
#if defined(__clang__)
#define PXCR_INDEPENDENT_STEPS
#else
#define PXCR_INDEPENDENT_STEPS _Pragma("GCC ivdep")
#endif

// Before a loop over an array of vectors, which stays in registers only if every index into it is a constant.
#define PXCR_UNROLLED _Pragma("GCC unroll 32")

// Bytes as one word, the first of them lowest.
template <typename Word>
PXCR_INLINE Word pxcr_load_bytes(const uint8_t* bytes) {
  static_assert(std::endian::native == std::endian::little);
  Word word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

template <typename Word>
PXCR_INLINE void pxcr_store_bytes(uint8_t* bytes, Word word) {
  std::memcpy(bytes, &word, sizeof(word));
}

// Hides a constant from the optimiser. Knowing it, GCC would turn one vector multiplication into five shifts
// and additions, and a minimum into a comparison and a blend.
template <typename T>
PXCR_INLINE T pxcr_opaque(T value) {
  asm("" : "+m"(value));
  return value;
}

// Calls step(i) for i from 0 to n - 1, in runs of a fixed length. The last run overlaps the one before it,
// which spares a row its scalar tail; so a step may come twice, and must not write what any step reads.
PXCR_INLINE void pxcr_for_each_lane(ptrdiff_t n, auto step) {
  constexpr ptrdiff_t run = pxcr_vector_bytes(PXCR_ISA_AVX512);
  if (n < run) {
    PXCR_INDEPENDENT_STEPS
    for (ptrdiff_t i = 0; i < n; ++i) step(i);
    return;
  }
  for (ptrdiff_t start = 0; start < n; start += run) {
    const ptrdiff_t first = std::min(start, n - run);
    PXCR_INDEPENDENT_STEPS
    for (ptrdiff_t i = 0; i < run; ++i) step(first + i);
  }
}

// The same, built for each instruction set. The step should capture by value, so that its stores cannot alias
// its pointers.
void pxcr_run_lanes(ptrdiff_t n, auto step) { PXCR_VECTORISED(pxcr_for_each_lane(n, step)); }
