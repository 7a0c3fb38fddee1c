#include "imaging/resample.h"

#include <algorithm>
#include <cstddef>

#include "imaging/isa.h"

namespace {

template <typename T>
int32_t downsample2x1(T* dst, const T* src, int32_t n) {
  for (int k = 0; k < n / 2; ++k) dst[k] = (src[2 * k] + src[2 * k + 1] + (k & 1)) >> 1;
  return 0;
}

template <typename T>
int32_t downsample2x2(T* dst, const T* row0, const T* row1, int32_t n) {
  for (int k = 0; k < n / 2; ++k)
    dst[k] = (row0[2 * k] + row0[2 * k + 1] + row1[2 * k] + row1[2 * k + 1] + 1 + (k & 1)) >> 2;
  return 0;
}

template <typename T>
int32_t upsample2x1(T* dst, const T* src, int32_t n) {
  for (int j = 0; j < n; ++j) dst[2 * j] = dst[2 * j + 1] = src[j];
  return 0;
}

template <typename T>
int32_t upsample2x2(T* dst0, T* dst1, const T* src, int32_t n) {
  upsample2x1(dst0, src, n);
  return upsample2x1(dst1, src, n);
}

template <typename T>
int32_t upsample2x1_tri(T* dst, const T* src, int32_t n) {
  for (int j = 0; j < n; ++j) {
    dst[2 * j] = (3 * src[j] + src[std::max(j - 1, 0)] + 1) >> 2;
    dst[2 * j + 1] = (3 * src[j] + src[std::min(j + 1, n - 1)] + 2) >> 2;
  }
  return 0;
}

template <typename T>
void blend_rows(T* dst, const T* near, const T* far, int32_t n) {
  const auto column = [&](int j) { return 3 * near[j] + far[j]; };
  for (int j = 0; j < n; ++j) {
    dst[2 * j] = (3 * column(j) + column(std::max(j - 1, 0)) + 8) >> 4;
    dst[2 * j + 1] = (3 * column(j) + column(std::min(j + 1, n - 1)) + 7) >> 4;
  }
}

template <typename T>
int32_t upsample2x2_tri(T* upper, T* lower, const T* above, const T* cur, const T* below, int32_t n) {
  blend_rows(upper, cur, above, n);
  blend_rows(lower, cur, below, n);
  return 0;
}

}  // namespace

int32_t pxcr_downsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n) {
  return downsample2x1(dst, src, n);
}

int32_t pxcr_downsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n) {
  return downsample2x1(dst, src, n);
}

int32_t pxcr_downsample2x2_u8(uint8_t* dst, const uint8_t* row0, const uint8_t* row1, int32_t n) {
  return downsample2x2(dst, row0, row1, n);
}

int32_t pxcr_downsample2x2_s16(int16_t* dst, const int16_t* row0, const int16_t* row1, int32_t n) {
  return downsample2x2(dst, row0, row1, n);
}

int32_t pxcr_upsample2x1_u8(uint8_t* dst, const uint8_t* src, int32_t n) { return upsample2x1(dst, src, n); }

int32_t pxcr_upsample2x1_s16(int16_t* dst, const int16_t* src, int32_t n) { return upsample2x1(dst, src, n); }

int32_t pxcr_upsample2x2_u8(uint8_t* dst0, uint8_t* dst1, const uint8_t* src, int32_t n) {
  return upsample2x2(dst0, dst1, src, n);
}

int32_t pxcr_upsample2x2_s16(int16_t* dst0, int16_t* dst1, const int16_t* src, int32_t n) {
  return upsample2x2(dst0, dst1, src, n);
}

int32_t pxcr_upsample2x1_u8_tri(uint8_t* dst, const uint8_t* src, int32_t n) {
  return upsample2x1_tri(dst, src, n);
}

int32_t pxcr_upsample2x1_s16_tri(int16_t* dst, const int16_t* src, int32_t n) {
  return upsample2x1_tri(dst, src, n);
}

int32_t pxcr_upsample2x2_u8_tri(uint8_t* upper, uint8_t* lower, const uint8_t* above, const uint8_t* cur,
                                const uint8_t* below, int32_t n) {
  return upsample2x2_tri(upper, lower, above, cur, below, n);
}

int32_t pxcr_upsample2x2_s16_tri(int16_t* upper, int16_t* lower, const int16_t* above, const int16_t* cur,
                                 const int16_t* below, int32_t n) {
  return upsample2x2_tri(upper, lower, above, cur, below, n);
}
