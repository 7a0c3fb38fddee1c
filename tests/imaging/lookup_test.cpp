/*
 * Checks table lookup over source and destination types, channel counts and bit offsets. Most
 * tests go through expect_lookup, which fills tables with noise and computes the expected picture
 * sample by sample. The 32-bit source has its own tiny table, and the last test covers pairs that
 * must be refused.
 */
#include <vector>

#include "support/checks.h"

namespace {

// Table c is row c of a picture of noise.
void expect_lookup(const pxcr_image* src, pxcr_type dst_type, int channels) {
  // Tables start at the lowest source value, so a signed 16-bit sample of 5 reads entry 32773.
  const int lowest = src->type == PXCR_TYPE_S16 ? -32768 : 0;
  // Each row has exactly one entry per possible source value: 2, 256 or 65536.
  const pxcr_image_ptr entries = noise_picture(dst_type, 1, 1 << pxcr_type_bits(src->type), 4, 31, 9);
  pxcr_lut_tables tables{};
  for (int c = 0; c < channels; ++c) tables[c] = pxcr_image_row(entries.get(), c);

  const pxcr_image_ptr dst(pxcr_image_create(dst_type, channels, src->width, src->height));
  ASSERT_EQ(pxcr_image_lookup(dst.get(), src, tables), PXCR_OK);
  const pxcr_image_ptr expected =
      make_picture(dst_type, channels, src->width, src->height, [&](int x, int y, int c) {
        // The remainder fans a single source channel out to all destination channels, each through
        // its own table. With equal counts it leaves c as it is.
        return sample_at(entries.get(), sample_at(src, x * src->channels + c % src->channels, y) - lowest, c);
      });
  EXPECT_TRUE(same_samples(dst.get(), expected.get()))
      << src->type << " to " << dst_type << " x " << channels;
}

TEST(Lookup, IntegerSourcesChannelByChannelAndFannedOut) {
  for (const pxcr_type from : {PXCR_TYPE_U8, PXCR_TYPE_S16, PXCR_TYPE_U16}) {
    for (const pxcr_type to : {PXCR_TYPE_U8, PXCR_TYPE_U16, PXCR_TYPE_S32}) {
      for (const auto& [in, out] : {std::pair{1, 1}, {1, 3}, {2, 2}, {4, 4}}) {
        expect_lookup(noise_picture(from, in, 13, 3, 16).get(), to, out);
      }
    }
  }
}

TEST(Lookup, BitsAtEveryOffset) {
  const pxcr_image_ptr bits = noise_picture(PXCR_TYPE_BIT, 1, 32, 4, 1);
  for (int offset = 0; offset < 8; ++offset) {
    for (const int width : {1, 3, 8, 21}) {
      pxcr_image view;
      // The negative height also flips the view. The last argument varies the destination channels
      // from 1 to 4: offset 3 and width 8 give 1 + 11 % 4 = 4.
      expect_lookup(pxcr_image_set_sub(&view, bits.get(), offset, 0, width, -4), PXCR_TYPE_U8,
                    1 + (offset + width) % 4);
    }
  }
}

TEST(Lookup, ThirtyTwoBitSourcesStartAtTheirLowestValue) {
  // The samples are INT32_MIN + 1 and INT32_MIN, so they read entries 1 and 0 and the output is
  // the table reversed. Two entries suffice, as the table is indexed from INT32_MIN.
  const pxcr_image_ptr src =
      make_picture(PXCR_TYPE_S32, 1, 2, 1, [](int x, int, int) { return INT32_MIN + 1 - x; });
  const pxcr_image_ptr dst(pxcr_image_create(PXCR_TYPE_F64, 1, 2, 1));
  const double table[] = {0.5, -3};
  ASSERT_EQ(pxcr_image_lookup(dst.get(), src.get(), {table}), PXCR_OK);
  const double* row = pxcr_image_row<double>(dst.get(), 0);
  EXPECT_EQ(std::pair(row[0], row[1]), std::pair(-3.0, 0.5));
}

TEST(Lookup, RefusedPairs) {
  const struct {
    pxcr_type to;
    int out;
    pxcr_type from;
    int in;
  } cases[] = {{PXCR_TYPE_U8, 4, PXCR_TYPE_U8, 3},   {PXCR_TYPE_U8, 1, PXCR_TYPE_U8, 4},
               {PXCR_TYPE_U8, 1, PXCR_TYPE_F32, 1},  {PXCR_TYPE_BIT, 1, PXCR_TYPE_U8, 1},
               {PXCR_TYPE_S16, 1, PXCR_TYPE_BIT, 1}, {PXCR_TYPE_U8, 2, PXCR_TYPE_BIT, 2}};
  for (const auto& c : cases) {
    // These headers have no pixels and the tables are empty, so the refusal has to come before
    // either is read.
    pxcr_image dst{c.to, c.out, 2, 2};
    const pxcr_image src{c.from, c.in, 2, 2};
    EXPECT_EQ(pxcr_image_lookup(&dst, &src, {}), PXCR_FAILED);
  }
}

}  // namespace
