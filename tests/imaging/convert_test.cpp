// The 36 pairs of whole-byte types are checked from Java, against its own conversions (UtilTest).

#include <cmath>
#include <cstring>
#include <vector>

#include "support/checks.h"

namespace {

// Long enough for every vector width, with a tail.
template <typename To, typename From>
void expect_conversion(pxcr_type to, pxcr_type from, std::vector<From> values, std::vector<To> results) {
  // values and results must have the same length, as one index walks both. They repeat across the
  // row, so the extremes reach the vector steps as well as the tail.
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

// Conversions to integers truncate toward zero and then saturate: -32767.9 gives -32767 and -4e4
// gives -32768. NaN becomes the lowest value of the type, 0 for U8 and INT32_MIN for S32. 0x1p31F
// - 128 is the largest float below 2^31 and must not be clamped.
TEST(Convert, ExtremesOnEveryInstructionSet) {
  expect_conversion<uint8_t, float>(PXCR_TYPE_U8, PXCR_TYPE_F32, {254.9F, 300, -0.5, NAN}, {254, 255, 0, 0});
  expect_conversion<int16_t, double>(PXCR_TYPE_S16, PXCR_TYPE_F64, {-32767.9, -4e4, 32767.5, NAN, INFINITY},
                                     {-32767, -32768, 32767, -32768, 32767});
  expect_conversion<int32_t, float>(PXCR_TYPE_S32, PXCR_TYPE_F32, {0x1p31F - 128, 0x1p31F, -INFINITY, NAN},
                                    {INT32_MAX - 127, INT32_MAX, INT32_MIN, INT32_MIN});
  expect_conversion<int16_t, uint16_t>(PXCR_TYPE_S16, PXCR_TYPE_U16, {32768, 65535, 5}, {32767, 32767, 5});
  // 2^24 + 1 has no float of its own and rounds to the even neighbour, 2^24; INT32_MAX rounds up
  // to 2^31.
  expect_conversion<float, int32_t>(PXCR_TYPE_F32, PXCR_TYPE_S32, {(1 << 24) + 1, INT32_MAX},
                                    {0x1p24F, 0x1p31F});
}

TEST(Convert, BitsBothWays) {
  // A bit is set for a value above zero, however small, and for a NaN with a clear sign; -0.0, -5
  // and -NAN clear it.
  float values[] = {1, -0.0, NAN, 0x1p-149F, -NAN, 0, -5, 0, 0, INFINITY};
  // Old contents show what is overwritten. Ten samples fill the first byte and the top two bits of
  // the second, so 0x95 becomes 0x55: 01 is stored and the low six bits stay.
  uint8_t bits[] = {0x4F, 0x95};
  pxcr_image floats, packed;
  pxcr_image_fill_header(&floats, PXCR_TYPE_F32, 2, 5, 1, sizeof values, values);
  pxcr_image_fill_header(&packed, PXCR_TYPE_BIT, 2, 5, 1, sizeof bits, bits);
  ASSERT_EQ(pxcr_image_convert_type(&packed, &floats), PXCR_OK);
  EXPECT_EQ(byte_string(bits, bits + 2), (byte_string{0xB0, 0x55}));
  ASSERT_EQ(pxcr_image_convert_type(&floats, &packed), PXCR_OK);
  EXPECT_EQ(std::vector(values, values + 10), (std::vector<float>{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}));

  // Equal types are refused here; pxcr_image_copy serves that case.
  EXPECT_EQ(pxcr_image_convert_type(&packed, &packed), PXCR_FAILED);
  EXPECT_EQ(pxcr_image_convert_type(&floats, &floats), PXCR_FAILED);
}

TEST(Convert, BitsAtAnOffset) {
  uint8_t samples[] = {0, 9, 0, 0};
  uint8_t bits[] = {0xFF, 0xFF};
  pxcr_image bytes{PXCR_TYPE_U8, 1, 4, 1, 4, 0, samples};
  pxcr_image packed{PXCR_TYPE_BIT, 1, 4, 1, 2, 0, bits};
  // The four pixels straddle the byte boundary: two in the low bits of the first byte, two in the
  // high bits of the second. The ones around them have to survive, giving 0xFD and 0x3F.
  packed.bitoffset = 6;
  ASSERT_EQ(pxcr_image_convert_type(&packed, &bytes), PXCR_OK);
  EXPECT_EQ(byte_string(bits, bits + 2), (byte_string{0xFD, 0x3F}));
  ASSERT_EQ(pxcr_image_convert_type(&bytes, &packed), PXCR_OK);
  // The 9 returns as 1, since a bit keeps no magnitude.
  EXPECT_EQ(byte_string(samples, samples + 4), (byte_string{0, 1, 0, 0}));
}

// Java passes one band at a time, so groups of bands are seen only here.
TEST(Reformat, GroupsOfBands) {
  // Two rows of two pixels with three bands. The 99 pads the first row, which is why the source
  // line stride is 7, and must not show up in a result. -7 and 300 have to clamp to 0 and 255.
  const int16_t src[] = {-7, 1, 2, 3, 300, 5, 99, 6, 7, 8, 9, 10, 11};
  const void* const src_bands[] = {src, src, src};
  const int32_t interleaved[] = {0, 1, 2};
  // The last case is planar and bottom-up: band 0 starts at 2 with a line stride of -2, so its
  // first row (0, 3) lands at 2 and 3 and its second (6, 9) at 0 and 1.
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
    // The band arrays have three entries, so five bands must be refused before they are read. dst
    // is compared after both refusals, which therefore may not alter it.
    EXPECT_EQ(reformat(5, PXCR_TYPE_U8), PXCR_FAILED);
    EXPECT_EQ(reformat(3, PXCR_TYPE_BIT), PXCR_FAILED);
    EXPECT_EQ(dst, c.expected);
  }
}

// Storage for an image whose data start `misalign` bytes past an 8-byte boundary, with rows padded to whole
// words.
struct placed_image {
  std::vector<uint64_t> words;
  // Points into words, so a copy of a placed_image would still refer to the storage of the first
  // one.
  pxcr_image header{};

  placed_image(pxcr_type type, int channels, int width, int height, int misalign) {
    const int32_t stride = (pxcr_packed_row_size(type, channels, width) + 7) / 8 * 8;
    // The extra word leaves room for the shift at the end of the last row.
    words.resize(stride / 8 * height + 1);
    pxcr_image_fill_header(&header, type, channels, width, height, stride,
                           reinterpret_cast<uint8_t*>(words.data()) + misalign);
  }

  // Gathers the used part of each row and leaves out the padding, whose contents are not compared.
  byte_string bytes() const {
    const int32_t row = pxcr_packed_row_size(header.type, header.channels, header.width);
    byte_string all;
    for (int y = 0; y < header.height; ++y) {
      const uint8_t* start = pxcr_image_row(&header, y);
      all.insert(all.end(), start, start + row);
    }
    return all;
  }
};

// Half an element off its alignment: 4 mod 8 for F64, which the image rules allow, and the like for others.
int half_element(pxcr_type type) { return type == PXCR_TYPE_BIT ? 0 : pxcr_element_size(type) / 2; }

// Every operation on images must give on misaligned data the bytes that it gives on aligned data. Under
// UBSan, a typed access to such data stops the test.
TEST(Convert, DataNeedNotBeAligned) {
  pxcr_lut_tables tables;
  // One entry for each 16-bit sample value; all channels share this table.
  std::vector<uint8_t> table(65536);
  for (size_t i = 0; i < table.size(); ++i) table[i] = i * 7 >> 3;
  tables.fill(table.data());
  const double weights[] = {0.299, 0.587, -0.114};

  using operation = std::function<pxcr_status(pxcr_image*, const pxcr_image*)>;
  const struct {
    pxcr_type to, from;
    int src_channels, dst_channels;
    operation run;
  } cases[] = {
      {PXCR_TYPE_F64, PXCR_TYPE_S16, 2, 2, pxcr_image_convert_type},
      {PXCR_TYPE_F64, PXCR_TYPE_BIT, 1, 1, pxcr_image_convert_type},
      {PXCR_TYPE_BIT, PXCR_TYPE_F64, 1, 1, pxcr_image_convert_type},
      {PXCR_TYPE_S32, PXCR_TYPE_F64, 3, 3, pxcr_image_convert_type},
      {PXCR_TYPE_F64, PXCR_TYPE_F32, 1, 1, pxcr_image_convert_type},
      {PXCR_TYPE_U16, PXCR_TYPE_S32, 1, 1, pxcr_image_convert_type},
      {PXCR_TYPE_F64, PXCR_TYPE_F64, 4, 4, pxcr_image_copy},
      {PXCR_TYPE_U8, PXCR_TYPE_S16, 1, 3,
       [&](pxcr_image* dst, const pxcr_image* src) { return pxcr_image_lookup(dst, src, tables); }},
      {PXCR_TYPE_S32, PXCR_TYPE_S32, 3, 1,
       [&](pxcr_image* dst, const pxcr_image* src) {
         return pxcr_image_channels_to_mono(dst, src, weights);
       }},
      {PXCR_TYPE_U16, PXCR_TYPE_U16, 3, 1,
       [&](pxcr_image* dst, const pxcr_image* src) {
         return pxcr_image_channels_to_mono(dst, src, weights);
       }},
  };
  const int width = 37, height = 3;
  for_each_isa([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
      const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_S32, c.src_channels, width, height, 20);
      placed_image src[] = {{c.from, c.src_channels, width, height, 0},
                            {c.from, c.src_channels, width, height, half_element(c.from)}};
      placed_image dst[] = {{c.to, c.dst_channels, width, height, 0},
                            {c.to, c.dst_channels, width, height, half_element(c.to)}};
      for (int i = 0; i < 2; ++i) {
        // A source of type S32 is copied because the conversion refuses equal types.
        ASSERT_EQ(c.from == PXCR_TYPE_S32 ? pxcr_image_copy(&src[i].header, noise.get())
                                          : pxcr_image_convert_type(&src[i].header, noise.get()),
                  PXCR_OK);
        ASSERT_EQ(c.run(&dst[i].header, &src[i].header), PXCR_OK);
      }
      EXPECT_EQ(dst[1].bytes(), dst[0].bytes());
    }
  });

  // A reformat with a pixel stride goes sample by sample, from bands that may lie anywhere too.
  byte_string results[2];
  for (const int misalign : {0, 1}) {
    // Room for 18 doubles and a shift of 4 bytes. The pixel stride of 2 uses every other one, nine
    // in all.
    alignas(8) uint8_t from[8 * 18 + 4];
    byte_string to(4 * 9 + 2);
    for (int i = 0; i < 18; ++i) {
      // Runs from -2.5e9 to 4.3e9, past both ends of S32, so the samples clamp as well as convert.
      const double value = i * 4e8 - 2.5e9;
      // Copied as bytes, since storing through a double pointer would itself be a misaligned
      // access.
      std::memcpy(from + 4 * misalign + 8 * i, &value, 8);
    }
    const void* const src_bands[] = {from + 4 * misalign};
    void* const dst_bands[] = {to.data() + 2 * misalign};
    const int32_t offsets[] = {0};
    ASSERT_EQ(pxcr_reformat(dst_bands, src_bands, 1, 3, 3, PXCR_TYPE_S32, offsets, 3, 1, PXCR_TYPE_F64,
                            offsets, 6, 2),
              PXCR_OK);
    // Nine S32 samples of 4 bytes, taken from where the shifted output begins.
    results[misalign].assign(to.begin() + 2 * misalign, to.begin() + 2 * misalign + 36);
  }
  EXPECT_EQ(results[1], results[0]);
}

}  // namespace
