/*
 * Merges planes into interleaved rows and splits them again, for two to four channels of 8 or 16
 * bits. The exported functions only fix the sample type and channel count; merge and split do the
 * work, one pixel per step, through pxcr_run_lanes.
 */
#include "imaging/interleave.h"

#include <cstddef>

#include "imaging/lanes.h"

namespace {

// The size of the pack is the channel count, a constant in each instantiation.
int32_t merge(auto* dst, int32_t n, const auto*... planes) {
  // Steps may repeat: for n = 100 the second run covers pixels 36 to 99. That is harmless because
  // a step depends on i alone and writes the same values again.
  pxcr_run_lanes(n, [=](ptrdiff_t i) {
    // With three planes, pixel 5 starts at sample 15; the comma fold then stores the planes in
    // argument order.
    auto* sample = dst + sizeof...(planes) * i;
    ((*sample++ = planes[i]), ...);
  });
  return 0;
}

int32_t split(const auto* src, int32_t n, auto*... planes) {
  pxcr_run_lanes(n, [=](ptrdiff_t i) {
    // Worked out from i, not carried over from the last step, which keeps the steps independent.
    const auto* sample = src + sizeof...(planes) * i;
    ((planes[i] = *sample++), ...);
  });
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

// The planes are the destinations and so come first here, while split takes the source first.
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
