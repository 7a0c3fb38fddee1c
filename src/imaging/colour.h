// Row kernels between pixels and the Y, Cb and Cr planes of JFIF (full-range ITU-R BT.601).
//
// n counts the pixels of a row. Where pixels are paired (4:2:2, 4:2:0) the chroma rows hold n / 2 samples,
// and the last pixel of an odd n is left alone. Nothing is checked, rows must not overlap, and every kernel
// returns 0.
#pragma once

#include <cstdint>

// Pixels to planes. X is a byte that is ignored.

int32_t pxcr_jpeg_rgb_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);
int32_t pxcr_jpeg_xrgb_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);
int32_t pxcr_jpeg_xbgr_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);

int32_t pxcr_jpeg_rgb_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);
int32_t pxcr_jpeg_xrgb_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);
int32_t pxcr_jpeg_xbgr_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n);

int32_t pxcr_jpeg_rgb_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                  const uint8_t* src1, int32_t n);
int32_t pxcr_jpeg_xrgb_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                   const uint8_t* src1, int32_t n);
int32_t pxcr_jpeg_xbgr_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                   const uint8_t* src1, int32_t n);

// C, M and Y are inverted and converted as R, G and B; K passes through.
int32_t pxcr_jpeg_cmyk_to_ycck(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* k, const uint8_t* src,
                               int32_t n);

// Samples are 0 to 4095, and results are truncated. It always converts at least one pixel.
int32_t pxcr_jpeg_rgb_to_ycbcr_12bit(int16_t* y, int16_t* cb, int16_t* cr, const int16_t* rgb, int32_t n);

// Planes to pixels. The plain forms repeat each chroma sample; the _tri forms interpolate as resample.h does.

int32_t pxcr_jpeg_ycbcr_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               int32_t n);
int32_t pxcr_jpeg_ycbcr_to_argb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                int32_t n);
int32_t pxcr_jpeg_ycck_to_cmyk(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               const uint8_t* k, int32_t n);

int32_t pxcr_jpeg_ycbcr422_to_rgb(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                  int32_t n);
int32_t pxcr_jpeg_ycbcr422_to_rgb_tri(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                      int32_t n);

int32_t pxcr_jpeg_ycbcr420_to_rgb(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                  const uint8_t* cb, const uint8_t* cr, int32_t n);

// At the top and bottom of a plane, pass the current chroma row for the missing neighbour.
int32_t pxcr_jpeg_ycbcr420_to_rgb_tri(uint8_t* dst0, uint8_t* dst1, const uint8_t* y0, const uint8_t* y1,
                                      const uint8_t* cb_above, const uint8_t* cr_above, const uint8_t* cb_cur,
                                      const uint8_t* cr_cur, const uint8_t* cb_below, const uint8_t* cr_below,
                                      int32_t n);

// Samples are 0 to 4095, and results are rounded and clamped to that range.
int32_t pxcr_jpeg_ycbcr_to_rgb_12bit(int16_t* rgb, const int16_t* y, const int16_t* cb, const int16_t* cr,
                                     int32_t n);
