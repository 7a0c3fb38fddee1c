#include <algorithm>

#include "imaging/colour.h"
#include "imaging/numeric.h"

namespace {

int clamp2(int v) { return std::clamp(v >> 1, 0, 255); }
int red(int cr) { return (2804 * cr + 499) / 1000 - 359; }
int green(int cb, int cr) {
  return (27091968 - 68828 * cb + 50000) / 100000 - (142828 * cr + 50000) / 100000;
}
int blue(int cb) { return (3544 * cb + 500) / 1000 - 454; }

void put_rgb(uint8_t* dst, int y, int cb, int cr) {
  dst[0] = clamp2(2 * y + red(cr));
  dst[1] = clamp2(2 * y + green(cb, cr));
  dst[2] = clamp2(2 * y + blue(cb));
}

int neighbour(int i, int n) { return std::clamp(i / 2 + (i & 1 ? 1 : -1), 0, n / 2 - 1); }
int triangle(const uint8_t* c, int i, int n) {
  return (3 * c[i / 2] + c[neighbour(i, n)] + 1 + (i & 1)) >> 2;
}
int triangle(const uint8_t* c, const uint8_t* far, int i, int n) {
  const int j = neighbour(i, n);
  return (3 * (3 * c[i / 2] + far[i / 2]) + 3 * c[j] + far[j] + 8 - (i & 1)) >> 4;
}

int16_t channel_12bit(double value) {
  return (pxcr_saturate<int32_t>(static_cast<float>(value)) >> 20) + 2048;
}

}  // namespace

int32_t pxcr_jpeg_ycbcr_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               int32_t n) {
  for (int i = 0; i < n; ++i) put_rgb(dst + 3 * i, y[i], cb[i], cr[i]);
  return 0;
}
int32_t pxcr_jpeg_ycbcr_to_argb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                int32_t n) {
  for (int i = 0; i < n; ++i) {
    dst[4 * i] = 255;
    put_rgb(dst + 4 * i + 1, y[i], cb[i], cr[i]);
  }
  return 0;
}
int32_t pxcr_jpeg_ycck_to_cmyk(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               const uint8_t* k, int32_t n) {
  for (int i = 0; i < n; ++i, dst += 4) {
    const int luma = 2 * (255 - y[i]);
    dst[0] = clamp2(luma - red(cr[i]));
    dst[1] = clamp2(luma - green(cb[i], cr[i]));
    dst[2] = clamp2(luma - blue(cb[i]));
    dst[3] = k[i];
  }
  return 0;
}
int32_t pxcr_jpeg_ycbcr422_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                  int32_t n) {
  for (int i = 0; i < (n & ~1); ++i) put_rgb(dst + 3 * i, y[i], cb[i / 2], cr[i / 2]);
  return 0;
}
int32_t pxcr_jpeg_ycbcr422_to_rgb_tri(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                      int32_t n) {
  for (int i = 0; i < (n & ~1); ++i) put_rgb(dst + 3 * i, y[i], triangle(cb, i, n), triangle(cr, i, n));
  return 0;
}
int32_t pxcr_jpeg_ycbcr420_to_rgb(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                  const uint8_t* cb, const uint8_t* cr, int32_t n) {
  pxcr_jpeg_ycbcr422_to_rgb(dst0, y0, cb, cr, n);
  return pxcr_jpeg_ycbcr422_to_rgb(dst1, y1, cb, cr, n);
}
int32_t pxcr_jpeg_ycbcr420_to_rgb_tri(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                      const uint8_t* cb_above, const uint8_t* cr_above, const uint8_t* cb_cur,
                                      const uint8_t* cr_cur, const uint8_t* cb_below, const uint8_t* cr_below,
                                      int32_t n) {
  for (int i = 0; i < (n & ~1); ++i) {
    put_rgb(dst0 + 3 * i, y0[i], triangle(cb_cur, cb_above, i, n), triangle(cr_cur, cr_above, i, n));
    put_rgb(dst1 + 3 * i, y1[i], triangle(cb_cur, cb_below, i, n), triangle(cr_cur, cr_below, i, n));
  }
  return 0;
}
int32_t pxcr_jpeg_ycbcr_to_rgb_12bit(int16_t* rgb, const int16_t* y, const int16_t* cb, const int16_t* cr,
                                     int32_t n) {
  constexpr double unit = 1 << 20;
  for (int i = 0; i < n; ++i, rgb += 3) {
    const double luma = (y[i] - 2047.5) * unit, b = (cb[i] - 2048) * unit, r = (cr[i] - 2048) * unit;
    rgb[0] = channel_12bit(1.402f * r + luma);
    rgb[1] = channel_12bit((luma - 0.34414f * b) - 0.71414f * r);
    rgb[2] = channel_12bit(1.772f * b + luma);
  }
  return 0;
}
