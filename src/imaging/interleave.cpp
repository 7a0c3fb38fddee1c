#include "imaging/interleave.h"

#include <cstddef>

#include "imaging/isa.h"

namespace {

template <typename Sample, typename... Plane>
PXCR_INLINE void merge_row(Sample* __restrict dst, int32_t n, const Plane* __restrict... planes) {
  for (ptrdiff_t i = 0; i < n; ++i) ((*dst++ = planes[i]), ...);
}

template <typename Sample, typename... Plane>
PXCR_INLINE void split_row(const Sample* __restrict src, int32_t n, Plane* __restrict... planes) {
  for (ptrdiff_t i = 0; i < n; ++i) ((planes[i] = *src++), ...);
}

int32_t merge(auto* dst, int32_t n, const auto*... planes) {
  PXCR_VECTORISED(merge_row(dst, n, planes...));
  return 0;
}

int32_t split(const auto* src, int32_t n, auto*... planes) {
  PXCR_VECTORISED(split_row(src, n, planes...));
  return 0;
}

}  // namespace

int32_t pxcr_interleave_u8_2ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, int32_t n) {
  return merge(dst, n, p0, p1);
}

int32_t pxcr_interleave_u8_3ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               int32_t n) {
  return merge(dst, n, p0, p1, p2);
}

int32_t pxcr_interleave_u8_4ch(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               const uint8_t* p3, int32_t n) {
  return merge(dst, n, p0, p1, p2, p3);
}

int32_t pxcr_interleave_s16_2ch(int16_t* dst, const int16_t* p0, const int16_t* p1, int32_t n) {
  return merge(dst, n, p0, p1);
}

int32_t pxcr_interleave_s16_3ch(int16_t* dst, const int16_t* p0, const int16_t* p1, const int16_t* p2,
                                int32_t n) {
  return merge(dst, n, p0, p1, p2);
}

int32_t pxcr_interleave_s16_4ch(int16_t* dst, const int16_t* p0, const int16_t* p1, const int16_t* p2,
                                const int16_t* p3, int32_t n) {
  return merge(dst, n, p0, p1, p2, p3);
}

int32_t pxcr_deinterleave_u8_2ch(uint8_t* p0, uint8_t* p1, const uint8_t* src, int32_t n) {
  return split(src, n, p0, p1);
}

int32_t pxcr_deinterleave_u8_3ch(uint8_t* p0, uint8_t* p1, uint8_t* p2, const uint8_t* src, int32_t n) {
  return split(src, n, p0, p1, p2);
}

int32_t pxcr_deinterleave_u8_4ch(uint8_t* p0, uint8_t* p1, uint8_t* p2, uint8_t* p3, const uint8_t* src,
                                 int32_t n) {
  return split(src, n, p0, p1, p2, p3);
}

int32_t pxcr_deinterleave_s16_2ch(int16_t* p0, int16_t* p1, const int16_t* src, int32_t n) {
  return split(src, n, p0, p1);
}

int32_t pxcr_deinterleave_s16_3ch(int16_t* p0, int16_t* p1, int16_t* p2, const int16_t* src, int32_t n) {
  return split(src, n, p0, p1, p2);
}

int32_t pxcr_deinterleave_s16_4ch(int16_t* p0, int16_t* p1, int16_t* p2, int16_t* p3, const int16_t* src,
                                  int32_t n) {
  return split(src, n, p0, p1, p2, p3);
}
