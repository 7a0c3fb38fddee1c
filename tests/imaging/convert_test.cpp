// The 36 pairs of whole-byte types are checked from Java, against its own conversions (UtilTest).

#include <cmath>
#include <vector>

#include "support/checks.h"

namespace {

// Long enough for every vector width, with a tail.
template <typename To, typename From>
void expect_conversion(pxcr_type to, pxcr_type from, std::vector<From> values, std::vector<To> results) {
  const int width = 131;
  std::vector<From> src(width);
  std::vector<To> expected(width);
  for (int x = 0; x < width; ++x) {
    src[x] = values[x % values.size()];
    expected[x] = results[x % values.size()];
  }
  for_each_isa([&] {
    std::vector<To> dst(width);
    pxcr_image in, out;
    pxcr_image_fill_header(&in, from, 1, width, 1, width * sizeof(From), src.data());
    pxcr_image_fill_header(&out, to, 1, width, 1, width * sizeof(To), dst.data());
    ASSERT_EQ(pxcr_image_convert_type(&out, &in), PXCR_OK);
    EXPECT_EQ(dst, expected) << from << " to " << to;
  });
}

TEST(Convert, ExtremesOnEveryInstructionSet) {
  expect_conversion<uint8_t, float>(PXCR_TYPE_U8, PXCR_TYPE_F32, {254.9F, 300, -0.5, NAN}, {254, 255, 0, 0});
  expect_conversion<int16_t, double>(PXCR_TYPE_S16, PXCR_TYPE_F64, {-32767.9, -4e4, 32767.5, NAN, INFINITY},
                                     {-32767, -32768, 32767, -32768, 32767});
  expect_conversion<int32_t, float>(PXCR_TYPE_S32, PXCR_TYPE_F32, {0x1p31F - 128, 0x1p31F, -INFINITY, NAN},
                                    {INT32_MAX - 127, INT32_MAX, INT32_MIN, INT32_MIN});
  expect_conversion<int16_t, uint16_t>(PXCR_TYPE_S16, PXCR_TYPE_U16, {32768, 65535, 5}, {32767, 32767, 5});
  expect_conversion<float, int32_t>(PXCR_TYPE_F32, PXCR_TYPE_S32, {(1 << 24) + 1, INT32_MAX},
                                    {0x1p24F, 0x1p31F});
}

TEST(Convert, BitsBothWays) {
  float values[] = {1, -0.0, NAN, 0x1p-149F, -NAN, 0, -5, 0, 0, INFINITY};
  uint8_t bits[] = {0x4F, 0x95};
  pxcr_image floats, packed;
  pxcr_image_fill_header(&floats, PXCR_TYPE_F32, 2, 5, 1, sizeof values, values);
  pxcr_image_fill_header(&packed, PXCR_TYPE_BIT, 2, 5, 1, sizeof bits, bits);
  ASSERT_EQ(pxcr_image_convert_type(&packed, &floats), PXCR_OK);
  EXPECT_EQ(byte_string(bits, bits + 2), (byte_string{0xB0, 0x55}));
  ASSERT_EQ(pxcr_image_convert_type(&floats, &packed), PXCR_OK);
  EXPECT_EQ(std::vector(values, values + 10), (std::vector<float>{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}));

  EXPECT_EQ(pxcr_image_convert_type(&packed, &packed), PXCR_FAILED);
  EXPECT_EQ(pxcr_image_convert_type(&floats, &floats), PXCR_FAILED);
}

TEST(Convert, BitsAtAnOffset) {
  uint8_t samples[] = {0, 9, 0, 0};
  uint8_t bits[] = {0xFF, 0xFF};
  pxcr_image bytes{PXCR_TYPE_U8, 1, 4, 1, 4, 0, samples};
  pxcr_image packed{PXCR_TYPE_BIT, 1, 4, 1, 2, 0, bits};
  packed.bitoffset = 6;
  ASSERT_EQ(pxcr_image_convert_type(&packed, &bytes), PXCR_OK);
  EXPECT_EQ(byte_string(bits, bits + 2), (byte_string{0xFD, 0x3F}));
  ASSERT_EQ(pxcr_image_convert_type(&bytes, &packed), PXCR_OK);
  EXPECT_EQ(byte_string(samples, samples + 4), (byte_string{0, 1, 0, 0}));
}

// Java passes one band at a time, so groups of bands are seen only here.
TEST(Reformat, GroupsOfBands) {
  const int16_t src[] = {-7, 1, 2, 3, 300, 5, 99, 6, 7, 8, 9, 10, 11};
  const void* const src_bands[] = {src, src, src};
  const int32_t interleaved[] = {0, 1, 2};
  const struct {
    int32_t offsets[3], line, pixel;
    byte_string expected;
  } cases[] = {{{0, 1, 2}, 6, 3, {0, 1, 2, 3, 255, 5, 6, 7, 8, 9, 10, 11}},
               {{2, 1, 0}, 6, 3, {2, 1, 0, 5, 255, 3, 8, 7, 6, 11, 10, 9}},
               {{2, 6, 10}, -2, 1, {6, 9, 0, 3, 7, 10, 1, 255, 8, 11, 2, 5}}};
  for (const auto& c : cases) {
    byte_string dst(12);
    void* const dst_bands[] = {dst.data(), dst.data(), dst.data()};
    const auto reformat = [&](int bands, pxcr_type type) {
      return pxcr_reformat(dst_bands, src_bands, bands, 2, 2, type, c.offsets, c.line, c.pixel, PXCR_TYPE_S16,
                           interleaved, 7, 3);
    };
    EXPECT_EQ(reformat(3, PXCR_TYPE_U8), PXCR_OK);
    EXPECT_EQ(reformat(5, PXCR_TYPE_U8), PXCR_FAILED);
    EXPECT_EQ(reformat(3, PXCR_TYPE_BIT), PXCR_FAILED);
    EXPECT_EQ(dst, c.expected);
  }
}

}  // namespace
