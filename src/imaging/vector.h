// One-dimensional kernels over n elements: add, subtract, sum of magnitudes, copy and zero.
//
// Each returns PXCR_FAILED, and writes nothing, when n is below 1. A name ends in its element type and in
// what becomes of a result that does not fit: _sat clamps it, _mod keeps its low bits, and two types mean
// that the first, wider one receives it exactly. A leading c marks n complex pairs, which are treated as 2n
// elements. The destination of an addition or subtraction may be one of its operands; no other arrays may
// overlap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "imaging/image.h"
#include "imaging/isa.h"
#include "imaging/numeric.h"

constexpr int PXCR_REAL = 1;  // elements for each unit of n
constexpr int PXCR_COMPLEX = 2;

enum pxcr_overflow { PXCR_SATURATE, PXCR_WRAP };

template <typename Operation, pxcr_overflow Overflow, typename Out, typename In>
PXCR_INLINE void pxcr_vec_apply_run(Out* dst, const In* a, const In* b, int64_t count) {
  using Exact = std::conditional_t<sizeof(In) == 4, int64_t, int32_t>;
  for (int64_t i = 0; i < count; ++i) {
    const Exact exact = Operation{}(Exact{a[i]}, Exact{b[i]});
    dst[i] = Overflow == PXCR_SATURATE ? pxcr_saturate<Out>(exact) : static_cast<Out>(exact);
  }
}

template <typename Operation, pxcr_overflow Overflow, int Parts, typename Out, typename In>
pxcr_status pxcr_vec_apply(Out* dst, const In* a, const In* b, int32_t n) {
  if (n <= 0) return PXCR_FAILED;
  PXCR_VECTORISED(pxcr_vec_apply_run<Operation, Overflow>(dst, a, b, int64_t{n} * Parts));
  return PXCR_OK;
}

template <typename Operation, pxcr_overflow Overflow, int Parts, typename T>
pxcr_status pxcr_vec_apply_inplace(T* srcdst, const T* b, int32_t n) {
  return pxcr_vec_apply<Operation, Overflow, Parts>(srcdst, srcdst, b, n);
}

template <typename T>
PXCR_INLINE double pxcr_vec_sumabs_run(const T* x, int64_t count) {
  // Narrow elements are summed in 32-bit lanes, in blocks too short to overflow them.
  using Partial = std::conditional_t<sizeof(T) == 4, double, int32_t>;
  const int64_t block = sizeof(T) == 4 ? count : 32768;
  double total = 0;
  for (int64_t start = 0; start < count; start += block) {
    const int64_t end = std::min(count, start + block);
    Partial sum = 0;
    for (int64_t i = start; i < end; ++i) sum += std::abs(static_cast<Partial>(x[i]));
    total += sum;
  }
  return total;
}

template <typename T>
pxcr_status pxcr_vec_sumabs(double* out, const T* x, int32_t n) {
  if (n <= 0) return PXCR_FAILED;
  *out = PXCR_VECTORISED(pxcr_vec_sumabs_run(x, n));
  return PXCR_OK;
}

template <typename T, int Parts>
pxcr_status pxcr_vec_copy(T* dst, const T* src, int32_t n) {
  if (n <= 0) return PXCR_FAILED;
  std::memcpy(dst, src, sizeof(T) * Parts * n);
  return PXCR_OK;
}

template <typename T, int Parts>
pxcr_status pxcr_vec_zero(T* dst, int32_t n) {
  if (n <= 0) return PXCR_FAILED;
  std::memset(dst, 0, sizeof(T) * Parts * n);
  return PXCR_OK;
}

// The members of the family by name. They forward, so that only those in use are compiled.

#define PXCR_VEC_MEMBER(name, ...) \
  pxcr_status pxcr_vec_##name(auto... arguments) { return __VA_ARGS__(arguments...); }

// pxcr_vec_add_<token> and pxcr_vec_sub_<token> (dst, a, b, n)
#define PXCR_VEC_ADD_SUB(token, ...)                                     \
  PXCR_VEC_MEMBER(add_##token, pxcr_vec_apply<std::plus<>, __VA_ARGS__>) \
  PXCR_VEC_MEMBER(sub_##token, pxcr_vec_apply<std::minus<>, __VA_ARGS__>)

// The same, and pxcr_vec_add_<token>_inplace and pxcr_vec_sub_<token>_inplace (srcdst, b, n)
#define PXCR_VEC_SAME_WIDTH(token, overflow, parts, T)                                            \
  PXCR_VEC_ADD_SUB(token, overflow, parts, T, T)                                                  \
  PXCR_VEC_MEMBER(add_##token##_inplace, pxcr_vec_apply_inplace<std::plus<>, overflow, parts, T>) \
  PXCR_VEC_MEMBER(sub_##token##_inplace, pxcr_vec_apply_inplace<std::minus<>, overflow, parts, T>)

// Both modes of arithmetic, pxcr_vec_copy_<type> (dst, src, n) and pxcr_vec_zero_<type> (dst, n)
#define PXCR_VEC_TYPE(type, parts, T)                      \
  PXCR_VEC_SAME_WIDTH(type##_sat, PXCR_SATURATE, parts, T) \
  PXCR_VEC_SAME_WIDTH(type##_mod, PXCR_WRAP, parts, T)     \
  PXCR_VEC_MEMBER(copy_##type, pxcr_vec_copy<T, parts>)    \
  PXCR_VEC_MEMBER(zero_##type, pxcr_vec_zero<T, parts>)

PXCR_VEC_TYPE(u8, PXCR_REAL, uint8_t)
PXCR_VEC_TYPE(s8, PXCR_REAL, int8_t)
PXCR_VEC_TYPE(s16, PXCR_REAL, int16_t)
PXCR_VEC_TYPE(s32, PXCR_REAL, int32_t)
PXCR_VEC_TYPE(cu8, PXCR_COMPLEX, uint8_t)
PXCR_VEC_TYPE(cs8, PXCR_COMPLEX, int8_t)
PXCR_VEC_TYPE(cs16, PXCR_COMPLEX, int16_t)
PXCR_VEC_TYPE(cs32, PXCR_COMPLEX, int32_t)

PXCR_VEC_ADD_SUB(s16_u8, PXCR_WRAP, PXCR_REAL, int16_t, uint8_t)
PXCR_VEC_ADD_SUB(s16_s8, PXCR_WRAP, PXCR_REAL, int16_t, int8_t)
PXCR_VEC_ADD_SUB(s32_s16, PXCR_WRAP, PXCR_REAL, int32_t, int16_t)
PXCR_VEC_ADD_SUB(cs16_cu8, PXCR_WRAP, PXCR_COMPLEX, int16_t, uint8_t)
PXCR_VEC_ADD_SUB(cs16_cs8, PXCR_WRAP, PXCR_COMPLEX, int16_t, int8_t)
PXCR_VEC_ADD_SUB(cs32_cs16, PXCR_WRAP, PXCR_COMPLEX, int32_t, int16_t)

// (out, x, n)
PXCR_VEC_MEMBER(sumabs_u8, pxcr_vec_sumabs<uint8_t>)
PXCR_VEC_MEMBER(sumabs_s8, pxcr_vec_sumabs<int8_t>)
PXCR_VEC_MEMBER(sumabs_s16, pxcr_vec_sumabs<int16_t>)
PXCR_VEC_MEMBER(sumabs_s32, pxcr_vec_sumabs<int32_t>)

#undef PXCR_VEC_TYPE
#undef PXCR_VEC_SAME_WIDTH
#undef PXCR_VEC_ADD_SUB
#undef PXCR_VEC_MEMBER
