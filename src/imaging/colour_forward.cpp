// Pixels to Y, Cb and Cr. An 8-bit result is a sum of three rounded products, one for each of R, G and B.

#include <algorithm>
#include <array>

#include "imaging/byte_ramp.h"
#include "imaging/colour.h"
#include "imaging/lanes.h"
#include "imaging/numeric.h"
#include "imaging/resample.h"

namespace {

constexpr int NO_ENTRY = -1;

// The magnitude of factor * v / 2^16, halves rounded upward. The entry `irregular` is one lower than that: it
// lies within a hair of a half, and the tables that streams have always been made with round it the other
// way.
consteval pxcr_byte_ramp product_ramp(int factor, int irregular = NO_ENTRY) {
  const int sign = factor < 0 ? -1 : 1;
  return pxcr_fit_ramp(sign * factor / 65536.0,
                       [=](int v) { return sign * ((factor * v + 32768) >> 16) - (v == irregular); });
}

// The subtracted products are held as magnitudes, and a factor of 0.5 is a shift.
struct forward_ramps {
  pxcr_byte_ramp y_of_red = product_ramp(19595, 199);     // 0.299
  pxcr_byte_ramp y_of_green = product_ramp(38470);        // 0.587
  pxcr_byte_ramp y_of_blue = product_ramp(7471);          // 0.114
  pxcr_byte_ramp cb_of_red = product_ramp(-11059);        // -0.16874
  pxcr_byte_ramp cb_of_green = product_ramp(-21709, 80);  // -0.33126
  pxcr_byte_ramp cr_of_green = product_ramp(-27439);      // -0.41869
  pxcr_byte_ramp cr_of_blue = product_ramp(-5329);        // -0.08131
};

constexpr forward_ramps RAMPS;

struct colour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// No sum leaves the range of a byte.
PXCR_INLINE void convert_pixel(uint8_t& y, uint8_t& cb, uint8_t& cr, colour pixel,
                               const forward_ramps& ramps) {
  const auto [r, g, b] = pixel;
  y = pxcr_ramp_entry(ramps.y_of_red, r) + pxcr_ramp_entry(ramps.y_of_green, g) +
      pxcr_ramp_entry(ramps.y_of_blue, b);
  cb = 128 + (b >> 1) -
       static_cast<uint16_t>(pxcr_ramp_entry(ramps.cb_of_red, r) + pxcr_ramp_entry(ramps.cb_of_green, g));
  cr = 128 + (r >> 1) -
       static_cast<uint16_t>(pxcr_ramp_entry(ramps.cr_of_green, g) + pxcr_ramp_entry(ramps.cr_of_blue, b));
}

struct pixel_layout {
  int size;
  int red;
  int green;
  int blue;
};

constexpr pixel_layout RGB{3, 0, 1, 2};
constexpr pixel_layout XRGB{4, 1, 2, 3};
constexpr pixel_layout XBGR{4, 3, 2, 1};

template <pixel_layout Layout>
PXCR_INLINE colour colour_at(const uint8_t* src, ptrdiff_t i) {
  if constexpr (Layout.size == 3) {
    return {src[3 * i + Layout.red], src[3 * i + Layout.green], src[3 * i + Layout.blue]};
  } else {
    // As a word: a loop that skips one byte in four does not become vectors.
    const uint32_t word = pxcr_load_bytes<uint32_t>(src + 4 * i);
    const auto byte = [=](int index) -> uint8_t { return word >> 8 * index; };
    return {byte(Layout.red), byte(Layout.green), byte(Layout.blue)};
  }
}

template <pixel_layout Layout>
int32_t to_444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  pxcr_run_lanes(n, [=, ramps = pxcr_opaque(RAMPS)](ptrdiff_t i) {
    convert_pixel(y[i], cb[i], cr[i], colour_at<Layout>(src, i), ramps);
  });
  return 0;
}

// The subsampled forms convert a piece of the row at full resolution and then average it. A piece has an even
// number of chroma samples, so the rounding goes on alternating from one to the next.
constexpr int32_t PIECE = 512;
using piece_row = std::array<uint8_t, PIECE>;

void for_each_piece(int32_t n, auto convert) {
  const ptrdiff_t paired = n & ~1;
  for (ptrdiff_t x = 0; x < paired; x += PIECE) convert(x, std::min<ptrdiff_t>(PIECE, paired - x));
}

template <pixel_layout Layout>
int32_t to_422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  for_each_piece(n, [=](ptrdiff_t x, int32_t count) {
    piece_row full_cb;
    piece_row full_cr;
    to_444<Layout>(y + x, full_cb.data(), full_cr.data(), src + Layout.size * x, count);
    pxcr_downsample2x1_u8(cb + x / 2, full_cb.data(), count);
    pxcr_downsample2x1_u8(cr + x / 2, full_cr.data(), count);
  });
  return 0;
}

// Unlike pxcr_downsample2x2_u8, this alternates between adding 0 and 2 before it divides.
constexpr auto BOX_ROUNDING = make_table<uint16_t, PIECE / 2>([](int k) { return 2 * (k % 2); });

void average_boxes(uint8_t* dst, const std::array<piece_row, 2>& rows, int32_t count) {
  pxcr_run_lanes(count / 2, [dst, top = rows[0].data(), bottom = rows[1].data()](ptrdiff_t k) {
    const uint16_t sum = top[2 * k] + top[2 * k + 1] + bottom[2 * k] + bottom[2 * k + 1] + BOX_ROUNDING[k];
    dst[k] = sum >> 2;
  });
}

template <pixel_layout Layout>
int32_t to_420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0, const uint8_t* src1,
               int32_t n) {
  for_each_piece(n, [=](ptrdiff_t x, int32_t count) {
    std::array<piece_row, 2> full_cb;
    std::array<piece_row, 2> full_cr;
    to_444<Layout>(y0 + x, full_cb[0].data(), full_cr[0].data(), src0 + Layout.size * x, count);
    to_444<Layout>(y1 + x, full_cb[1].data(), full_cr[1].data(), src1 + Layout.size * x, count);
    average_boxes(cb + x / 2, full_cb, count);
    average_boxes(cr + x / 2, full_cr, count);
  });
  return 0;
}

PXCR_INLINE int16_t truncate_12bit(double value) { return static_cast<int32_t>(static_cast<float>(value)); }

}  // namespace

int32_t pxcr_jpeg_rgb_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_444<RGB>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_xrgb_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_444<XRGB>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_xbgr_to_ycbcr444(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_444<XBGR>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_rgb_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_422<RGB>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_xrgb_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_422<XRGB>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_xbgr_to_ycbcr422(uint8_t* y, uint8_t* cb, uint8_t* cr, const uint8_t* src, int32_t n) {
  return to_422<XBGR>(y, cb, cr, src, n);
}

int32_t pxcr_jpeg_rgb_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                  const uint8_t* src1, int32_t n) {
  return to_420<RGB>(y0, y1, cb, cr, src0, src1, n);
}

int32_t pxcr_jpeg_xrgb_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                   const uint8_t* src1, int32_t n) {
  return to_420<XRGB>(y0, y1, cb, cr, src0, src1, n);
}

int32_t pxcr_jpeg_xbgr_to_ycbcr420(uint8_t* y0, uint8_t* y1, uint8_t* cb, uint8_t* cr, const uint8_t* src0,
                                   const uint8_t* src1, int32_t n) {
  return to_420<XBGR>(y0, y1, cb, cr, src0, src1, n);
}

int32_t pxcr_jpeg_cmyk_to_ycck(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* k, const uint8_t* src,
                               int32_t n) {
  pxcr_run_lanes(n, [=, ramps = pxcr_opaque(RAMPS)](ptrdiff_t i) {
    const auto light = [=](int ink) -> uint8_t { return 255 - src[4 * i + ink]; };
    const uint8_t black = src[4 * i + 3];
    convert_pixel(y[i], cb[i], cr[i], {light(0), light(1), light(2)}, ramps);
    k[i] = black;
  });
  return 0;
}

// The weights are single precision, the arithmetic is double, and each result passes through single again.
int32_t pxcr_jpeg_rgb_to_ycbcr_12bit(int16_t* y, int16_t* cb, int16_t* cr, const int16_t* rgb, int32_t n) {
  pxcr_run_lanes(std::max(n, 1), [=](ptrdiff_t i) {
    const double r = rgb[3 * i];
    const double g = rgb[3 * i + 1];
    const double b = rgb[3 * i + 2];
    y[i] = truncate_12bit(0.299f * r + 0.587f * g + 0.114f * b);
    cb[i] = truncate_12bit(-0.16874f * r - 0.33126f * g + 0.5f * b + 2048);
    cr[i] = truncate_12bit(0.5f * r - 0.41869f * g - 0.08131f * b + 2048);
  });
  return 0;
}
