/*
 * Checks the JPEG colour kernels on each instruction set against plain scalar models. The
 * full-resolution conversions are compared with plain_ycbcr and plain_rgb, both over a sweep of
 * all colours and on random rows of many lengths. The subsampled forms are then checked against
 * results built from the full-resolution ones, by averaging on the way forward and by upsampling
 * first on the way back. The 12-bit conversions have floating-point models of their own inside
 * their tests.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "rows.h"
#include "support/checks.h"

namespace {

using row = std::vector<uint8_t>;
using words = std::vector<int16_t>;
using triple = std::array<int, 3>;

// The conversions by their defining tables.

triple plain_ycbcr(int r, int g, int b) {
  // A 16-bit fixed-point product, rounded by itself before the three are added. White gives 76 +
  // 150 + 29 = 255 for Y.
  const auto part = [](int factor, int v) { return (factor * v + 32768) >> 16; };
  // Two table entries differ from the formula, each next to a rounding boundary: red 199 would
  // give 60 where the table has 59, and green 80 would give 128 - 27 = 101 where it has 102. Blue
  // in Cb and red in Cr are plain halves, rounded down.
  return {(r == 199 ? 59 : part(19595, r)) + part(38470, g) + part(7471, b),
          part(-11059, r) + (g == 80 ? 102 : 128 + part(-21709, g)) + (b >> 1),
          (r >> 1) + 128 + part(-27439, g) + part(-5329, b)};
}

// With a sign of -1, the inks of a YCCK pixel.
triple plain_rgb(int y, int cb, int cr, int sign = 1) {
  // The offsets are kept at twice their size, so that the halving in channel() does the last
  // rounding. At 128 they cancel: 359 - 359 for red, 183 - 183 for green, 454 - 454 for blue,
  // which keeps greys grey. Entry 125 sits on a tie, 350.5, and is 350 where lround would give
  // 351.
  static const auto cr_r =
      make_table<int, 256>([](int i) { return i == 125 ? 350 : std::lround(2.804 * i); });
  static const auto cb_g = make_table<int, 256>([](int i) { return std::lround(270.91968 - 0.68828 * i); });
  static const auto cr_g = make_table<int, 256>([](int i) { return std::lround(1.42828 * i); });
  static const auto cb_b = make_table<int, 256>([](int i) { return std::lround(3.544 * i); });
  const auto channel = [&](int offset) {
    // Inks are not simply 255 minus the RGB value, because the halving rounds down on both sides.
    // With y = 100 and an offset of 1, RGB gives 201 / 2 = 100 and the ink 309 / 2 = 154, not 155.
    // Clamping first keeps the division on values from 0 to 510.
    return std::clamp(2 * (sign > 0 ? y : 255 - y) + sign * offset, 0, 510) / 2;
  };
  return {channel(cr_r[cr] - 359), channel(cb_g[cb] - cr_g[cr]), channel(cb_b[cb] - 454)};
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// 51 divides 255, so the six planes run from 0 to 255 inclusive.
#define SWEEP_STEP 51
#endif
#endif
#ifndef SWEEP_STEP
#define SWEEP_STEP 1
#endif

// All 2^24 triples, as three planes of 2^16 at a time. The sanitizers get every 51st of these.
constexpr int SWEEP = 1 << 16;

// Within a plane, i supplies the second and third values as its high and low bytes. Stops after
// the first plane with a failure, which keeps the log short.
void sweep(const std::function<void(const row&, const row&, const row&)>& check) {
  const row second = row_of<uint8_t>(SWEEP, [](int i) { return i >> 8; });
  const row third = row_of<uint8_t>(SWEEP, [](int i) { return i; });
  for (int first = 0; first < 256 && !testing::Test::HasFailure(); first += SWEEP_STEP) {
    // Adding i and i >> 8 makes the first value change along the row too, yet for a fixed i it
    // still takes each of the 256 values once over the full loop. With first = 0 and i = 0x0102
    // the triple is (3, 1, 2).
    check(row_of<uint8_t>(SWEEP, [&](int i) { return first + i + (i >> 8); }), second, third);
  }
}

template <size_t Channels>
row pixels_of(int n, auto pixel_at) {
  // pixel_at returns ints, and the copy into bytes keeps their low 8 bits; callers rely on this
  // for ~r and for the index used as filler.
  row pixels(Channels * n);
  for (int i = 0; i < n; ++i)
    std::ranges::copy(std::array<int, Channels>(pixel_at(i)), &pixels[Channels * i]);
  return pixels;
}

// The same colours in each layout that the forward kernels take, with what they should become.
struct source_row {
  std::array<row, 3> layouts;  // RGB, XRGB, XBGR
  // Inks are the complements of the same RGB, so the YCC planes expected from them are those in
  // ycbcr. K holds the green values.
  row cmyk;
  std::array<row, 3> ycbcr;
};

source_row source_of(const row& r, const row& g, const row& b) {
  const int n = r.size();
  const auto rgb = [&](int i) { return triple{r[i], g[i], b[i]}; };
  // The unused byte varies with i, so a kernel that mixed it into a result would be caught.
  const auto xrgb = [&](int i) { return std::array<int, 4>{i, r[i], g[i], b[i]}; };
  const auto xbgr = [&](int i) { return std::array<int, 4>{i, b[i], g[i], r[i]}; };
  const auto cmyk = [&](int i) { return std::array<int, 4>{~r[i], ~g[i], ~b[i], g[i]}; };
  source_row source{{pixels_of<3>(n, rgb), pixels_of<4>(n, xrgb), pixels_of<4>(n, xbgr)},
                    pixels_of<4>(n, cmyk),
                    {row(n), row(n), row(n)}};
  for (int i = 0; i < n; ++i) {
    const triple converted = plain_ycbcr(r[i], g[i], b[i]);
    for (int c = 0; c < 3; ++c) source.ycbcr[c][i] = converted[c];
  }
  return source;
}

source_row random_source(int n) {
  return source_of(random_row<uint8_t>(n), random_row<uint8_t>(n), random_row<uint8_t>(n));
}

void check_forward(const row& r, const row& g, const row& b) {
  const int n = r.size();
  const source_row source = source_of(r, g, b);
  for_each_isa([&] {
    // In the order of source_row::layouts, since one index picks both.
    const std::array kernels{pxcr_jpeg_rgb_to_ycbcr444, pxcr_jpeg_xrgb_to_ycbcr444,
                             pxcr_jpeg_xbgr_to_ycbcr444};
    for (int layout = 0; layout < 3; ++layout) {
      std::array planes{row(n), row(n), row(n)};
      kernels[layout](planes[0].data(), planes[1].data(), planes[2].data(), source.layouts[layout].data(), n);
      EXPECT_EQ(planes, source.ycbcr) << "layout " << layout;
    }
    std::array planes{row(n), row(n), row(n)};
    row k(n);
    pxcr_jpeg_cmyk_to_ycck(planes[0].data(), planes[1].data(), planes[2].data(), k.data(), source.cmyk.data(),
                           n);
    EXPECT_EQ(planes, source.ycbcr);
    // K has to pass through unchanged.
    EXPECT_EQ(k, g);
  });
}

void check_inverse(const row& y, const row& cb, const row& cr) {
  const int n = y.size();
  const row rgb = pixels_of<3>(n, [&](int i) { return plain_rgb(y[i], cb[i], cr[i]); });
  const auto argb_at = [&](int i) {
    return std::array<int, 4>{255, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  };
  const row argb = pixels_of<4>(n, argb_at);
  // The Cb row doubles as the K plane, here and in the ycck call below.
  const row cmyk = pixels_of<4>(n, [&](int i) {
    const auto [cyan, magenta, yellow] = plain_rgb(y[i], cb[i], cr[i], -1);
    return std::array<int, 4>{cyan, magenta, yellow, cb[i]};
  });
  for_each_isa([&] {
    row three(3 * n), four(4 * n);
    pxcr_jpeg_ycbcr_to_rgb(three.data(), y.data(), cb.data(), cr.data(), n);
    EXPECT_EQ(three, rgb);
    pxcr_jpeg_ycbcr_to_argb(four.data(), y.data(), cb.data(), cr.data(), n);
    EXPECT_EQ(four, argb);
    pxcr_jpeg_ycck_to_cmyk(four.data(), y.data(), cb.data(), cr.data(), cb.data(), n);
    EXPECT_EQ(four, cmyk);
  });
}

TEST(Colour, EveryColourConvertsForwardAsTheTablesSay) { sweep(check_forward); }

TEST(Colour, EveryColourConvertsBackAsTheTablesSay) { sweep(check_inverse); }

TEST(Colour, RowsOfAnyLength) {
  for (const int n : ROW_LENGTHS) {
    check_forward(random_row<uint8_t>(n), random_row<uint8_t>(n), random_row<uint8_t>(n));
    check_inverse(random_row<uint8_t>(n), random_row<uint8_t>(n), random_row<uint8_t>(n));
  }
}

TEST(Colour, SubsampledForwardFormsAverageWithAlternatingRounding) {
  const std::array to_422{pxcr_jpeg_rgb_to_ycbcr422, pxcr_jpeg_xrgb_to_ycbcr422, pxcr_jpeg_xbgr_to_ycbcr422};
  const std::array to_420{pxcr_jpeg_rgb_to_ycbcr420, pxcr_jpeg_xrgb_to_ycbcr420, pxcr_jpeg_xbgr_to_ycbcr420};
  for (const int n : ROW_LENGTHS) {
    const source_row top = random_source(n), bottom = random_source(n);
    const auto luminance = [&](const source_row& source) {
      // With an odd n the subsampled kernels leave the last pixel alone, so its luminance stays at
      // the 0 that the row was created with.
      return row_of<uint8_t>(n, [&](int i) { return i < n / 2 * 2 ? source.ycbcr[0][i] : 0; });
    };
    const auto pair = [](const source_row& source, int c, int k) {
      return source.ycbcr[c][2 * k] + source.ycbcr[c][2 * k + 1];
    };
    const auto halved = [&](int c) {
      // The bias alternates 0, 1 along the row: a pair summing to 5 gives 2 at even k and 3 at odd
      // k.
      return row_of<uint8_t>(n / 2, [&](int k) { return (pair(top, c, k) + k % 2) >> 1; });
    };
    const auto quartered = [&](int c) {
      // The same over four samples with biases 0 and 2: a sum of 6 gives 1 at even k and 2 at odd
      // k.
      return row_of<uint8_t>(n / 2,
                             [&](int k) { return (pair(top, c, k) + pair(bottom, c, k) + k % 2 * 2) >> 2; });
    };
    for_each_isa([&] {
      for (int layout = 0; layout < 3; ++layout) {
        row y0(n), y1(n), cb(n / 2), cr(n / 2);
        to_422[layout](y0.data(), cb.data(), cr.data(), top.layouts[layout].data(), n);
        EXPECT_EQ((std::array{y0, cb, cr}), (std::array{luminance(top), halved(1), halved(2)})) << n;
        // Cleared because the 4:2:2 call has just stored the same luminance here, which would hide
        // a missing write.
        y0 = row(n);
        to_420[layout](y0.data(), y1.data(), cb.data(), cr.data(), top.layouts[layout].data(),
                       bottom.layouts[layout].data(), n);
        EXPECT_EQ((std::array{y0, y1, cb, cr}),
                  (std::array{luminance(top), luminance(bottom), quartered(1), quartered(2)}))
            << n;
      }
    });
  }
}

// The fused kernels must match the two-step route exactly, rounding included. Each comparison
// handles two output rows, and the chroma rows are random and independent of each other.
TEST(Colour, SubsampledInverseFormsEqualUpsamplingThenConverting) {
  for (const int n : ROW_LENGTHS) {
    const int m = n / 2;
    const auto three_rows = [&] {
      return std::array{random_row<uint8_t>(m), random_row<uint8_t>(m), random_row<uint8_t>(m)};
    };
    const auto cb = three_rows(), cr = three_rows();
    const row y0 = random_row<uint8_t>(n), y1 = random_row<uint8_t>(n);
    // upsample(upper, lower, chroma rows) and fused(dst0, dst1) give two rows each.
    const auto expect_same = [&](auto upsample, auto fused) {
      std::array full_cb{row(2 * m), row(2 * m)}, full_cr = full_cb;
      upsample(full_cb[0].data(), full_cb[1].data(), cb);
      upsample(full_cr[0].data(), full_cr[1].data(), cr);
      // Rows hold n pixels but just 2 * m are converted, so for an odd n the last pixel must stay
      // zero in both.
      std::array expected{row(3 * n), row(3 * n)}, pixels = expected;
      pxcr_jpeg_ycbcr_to_rgb(expected[0].data(), y0.data(), full_cb[0].data(), full_cr[0].data(), 2 * m);
      pxcr_jpeg_ycbcr_to_rgb(expected[1].data(), y1.data(), full_cb[1].data(), full_cr[1].data(), 2 * m);
      fused(pixels[0].data(), pixels[1].data());
      EXPECT_EQ(pixels, expected) << n;
    };
    // Two separate one-row forms share this call: the upper row replicates chroma, the lower one
    // uses the triangle filter.
    expect_same(
        [&](uint8_t* upper, uint8_t* lower, const auto& c) {
          pxcr_upsample2x1_u8(upper, c[0].data(), m);
          pxcr_upsample2x1_u8_tri(lower, c[1].data(), m);
        },
        [&](uint8_t* dst0, uint8_t* dst1) {
          pxcr_jpeg_ycbcr422_to_rgb(dst0, y0.data(), cb[0].data(), cr[0].data(), n);
          pxcr_jpeg_ycbcr422_to_rgb_tri(dst1, y1.data(), cb[1].data(), cr[1].data(), n);
        });
    expect_same([&](uint8_t* upper, uint8_t* lower,
                    const auto& c) { pxcr_upsample2x2_u8(upper, lower, c[0].data(), m); },
                [&](uint8_t* dst0, uint8_t* dst1) {
                  pxcr_jpeg_ycbcr420_to_rgb(dst0, dst1, y0.data(), y1.data(), cb[0].data(), cr[0].data(), n);
                });
    expect_same(
        [&](uint8_t* upper, uint8_t* lower, const auto& c) {
          // Both routes get the three chroma rows in the same order, as each output row draws on
          // more than one of them.
          pxcr_upsample2x2_u8_tri(upper, lower, c[0].data(), c[1].data(), c[2].data(), m);
        },
        [&](uint8_t* dst0, uint8_t* dst1) {
          pxcr_jpeg_ycbcr420_to_rgb_tri(dst0, dst1, y0.data(), y1.data(), cb[0].data(), cr[0].data(),
                                        cb[1].data(), cr[1].data(), cb[2].data(), cr[2].data(), n);
        });
  }
}

TEST(Colour, TwelveBitsForwardTruncates) {
  constexpr int n = 100001;
  words rgb = random_row<int16_t>(3 * n);
  for (int grey = 0; grey < 4096; ++grey) std::fill_n(&rgb[3 * grey], 3, grey);  // results next to integers
  const auto weighed = [&](float r, float g, float b, int centre) {
    return row_of<int16_t>(n, [&](int i) {
      // A product of a float and a 16-bit sample is exact in double, so the sum is rounded to
      // float once and then truncated. For greys the exact sum lies beside an integer, and that
      // single rounding decides which side the truncation sees.
      return static_cast<float>(double{r} * rgb[3 * i] + double{g} * rgb[3 * i + 1] +
                                double{b} * rgb[3 * i + 2] + centre);
    });
  };
  const std::array expected{weighed(0.299f, 0.587f, 0.114f, 0), weighed(-0.16874f, -0.33126f, 0.5f, 2048),
                            weighed(0.5f, -0.41869f, -0.08131f, 2048)};
  // Pins the model itself before any kernel is compared with it.
  EXPECT_EQ((triple{expected[0][4095], expected[1][4095], expected[2][4095]}), (triple{4095, 2048, 2048}));
  for_each_isa([&] {
    std::array planes{words(n), words(n), words(n)};
    pxcr_jpeg_rgb_to_ycbcr_12bit(planes[0].data(), planes[1].data(), planes[2].data(), rgb.data(), n);
    EXPECT_EQ(planes, expected);
  });
}

TEST(Colour, TwelveBitsBackRoundsAndClamps) {
  constexpr int n = 100001;
  words y = random_row<int16_t>(n), cb = random_row<int16_t>(n), cr = random_row<int16_t>(n);
  // The first two pixels hold the extremes, so clamping at both ends is certain to occur.
  y[0] = cb[0] = cr[0] = 4095;
  y[1] = cb[1] = cr[1] = 0;
  const words expected = row_of<int16_t>(3 * n, [&](int at) {
    // Fixed point with 20 fraction bits: 2146959360 is 2048 * 2^20 less 2^19, so l is centred on
    // zero and already carries the half for rounding.
    const double l = y[at / 3] * 1048576.0 - 2146959360, b = (cb[at / 3] - 2048) * 1048576.0,
                 r = (cr[at / 3] - 2048) * 1048576.0;
    const float x = std::array{1.402f * r + l, (l - 0.34414f * b) - 0.71414f * r, 1.772f * b + l}[at % 3];
    // The limits are tested before the cast, which is undefined outside int32_t. Whatever passes
    // shifts to -2048..2047, and adding 2048 gives 0..4095 with no further clamp.
    return x >= 2147483647.0 ? 4095 : x < -2147483648.0 ? 0 : (static_cast<int32_t>(x) >> 20) + 2048;
  });
  // For green with all inputs 4095: 2047.5 - 1.05828 * 2047 is about -118.8, which shifts down to
  // -119 and gives 1929.
  EXPECT_EQ(words(&expected[0], &expected[6]), (words{4095, 1929, 4095, 0, 2167, 0}));
  for_each_isa([&] {
    words rgb(3 * n);
    pxcr_jpeg_ycbcr_to_rgb_12bit(rgb.data(), y.data(), cb.data(), cr.data(), n);
    EXPECT_EQ(rgb, expected);
  });
}

}  // namespace
