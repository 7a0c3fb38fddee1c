/*
 * Tests image headers and their memory: layout flags, refused sizes, clipped and flipped views,
 * the row table and paddings, plus the exponent helper. Many cases sit right at a limit, such as a
 * product that wraps to a plausible size. Views share the pixels of their parent, so they are
 * checked by comparing data pointers, strides and bit offsets.
 */
#include <cmath>
#include <limits>

#include "support/checks.h"

namespace {

TEST(Image, FlagsDescribeTheLayout) {
  // The alignment fixes the low address byte at 0x37, which the flags repeat in their lowest byte,
  // and 0x37 & 7 gives the misalignment of 7. The 0x34 on top is the stride, 52.
  alignas(256) static uint8_t data[256];
  pxcr_image header;
  ASSERT_TRUE(pxcr_image_fill_header(&header, PXCR_TYPE_U8, 3, 17, 33, 52, data + 0x37));
  EXPECT_EQ(pxcr_image_get_flags(&header), 0x341137U);
  EXPECT_EQ(pxcr_image_data_misalign8(&header), 7U);

  // Rows are contiguous when the stride equals the bytes of a row: 3 * 10 = 30 does. Three bits
  // leave part of their byte unused, and a negative stride never counts.
  const struct {
    pxcr_type type;
    int channels, width, stride;
    bool contiguous;
  } cases[] = {{PXCR_TYPE_BIT, 1, 3, 1, false},
               {PXCR_TYPE_BIT, 1, 16, 2, true},
               {PXCR_TYPE_U8, 3, 10, 30, true},
               {PXCR_TYPE_S16, 1, 4, -8, false},
               {PXCR_TYPE_F64, 2, 3, 48, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(pxcr_image_fill_header(&header, c.type, c.channels, c.width, 2, c.stride, data));
    EXPECT_EQ(!pxcr_image_rows_not_contiguous(&header), c.contiguous) << c.width;
  }
}

TEST(Image, RefusesBadGeometryAndSizesThatOverflow) {
  const struct {
    int type, channels, width, height;
  } cases[] = {{1, 1, 0, 1},  {1, 1, 1, -1},      {1, 0, 1, 1},       {1, 5, 1, 1},        {7, 1, 1, 1},
               {-1, 1, 1, 1}, {1, 4, 1 << 30, 1}, {5, 1, 1 << 28, 1}, {0, 4, INT32_MAX, 1}};
  for (const auto& c : cases) {
    EXPECT_FALSE(pxcr_image_create(pxcr_type{c.type}, c.channels, c.width, c.height));
    EXPECT_FALSE(pxcr_image_wrap(pxcr_type{c.type}, c.channels, c.width, c.height, 8, nullptr));
  }
  // The product is 2^32 + 65536, which would wrap to a harmless-looking 65536 in 32 bits.
  EXPECT_FALSE(pxcr_image_create(PXCR_TYPE_U8, 1, 65536, 65537));
  EXPECT_FALSE(pxcr_image_wrap(PXCR_TYPE_U8, 1, 1, 1, -4, nullptr));
  EXPECT_FALSE(pxcr_malloc(-1));
  // 2^29 elements of four bytes make 2^31 bytes, one more than INT32_MAX.
  EXPECT_FALSE(heap_array_new<int32_t>(1 << 15, 1 << 14));
  // The product of the two counts is 1, so the signs have to be checked separately.
  EXPECT_FALSE(heap_array_new<uint8_t>(-1, -1));

  // A stride of 7 covers the six bytes of the row but is no multiple of the sample size. The
  // failed call has by then stored the stride and cleared bitoffset, but not touched flags.
  pxcr_image header{.flags = 99, .bitoffset = 3};
  EXPECT_FALSE(pxcr_image_fill_header(&header, PXCR_TYPE_S16, 1, 3, 1, 7, nullptr));
  EXPECT_EQ(std::tuple(header.stride, header.flags, header.bitoffset), std::tuple(7, 99U, 0));
}

TEST(Image, RegionsAreClippedAndViewsFlipped) {
  const pxcr_image_ptr image(pxcr_image_create(PXCR_TYPE_S16, 3, 10, 10));
  // Columns -2 to 2 and rows 8 to 12 are clipped to 3 x 2 pixels.
  const pxcr_image_ptr corner(pxcr_image_create_sub(image.get(), -2, 8, 5, 5));
  EXPECT_EQ(std::tuple(corner->width, corner->height, corner->data),
            std::tuple(3, 2, pxcr_image_row(image.get(), 8)));
  // Here x + width exceeds an int.
  EXPECT_FALSE(pxcr_image_create_sub(image.get(), 10, 0, INT32_MAX, 1));
  EXPECT_FALSE(pxcr_image_create_sub(image.get(), -5, 0, 5, 1));

  pxcr_image view;
  // Rows 2 to 4 are seen from the bottom, so data points into row 4, plus 6 bytes for one pixel of
  // three 16-bit samples.
  ASSERT_TRUE(pxcr_image_set_sub(&view, image.get(), 1, 2, 4, -3));
  EXPECT_EQ(std::tuple(view.height, view.stride, view.data),
            std::tuple(3, -60, pxcr_image_row(image.get(), 4) + 6));
  EXPECT_FALSE(pxcr_image_set_sub(&view, image.get(), 0, 0, 4, 0));

  const pxcr_image_ptr bits(pxcr_image_create(PXCR_TYPE_BIT, 1, 20, 2));
  bits->bitoffset = 5;
  // Bit 5 + 6 = 11 is bit 3 of byte 1. Going back 4 below gives bit 7 of byte 0, left of the
  // parent view, as pxcr_image_set_sub does not clip.
  const pxcr_image_ptr right(pxcr_image_create_sub(bits.get(), 6, 0, 4, 1));
  EXPECT_EQ(std::tuple(right->bitoffset, right->data), std::tuple(3, pxcr_image_row(bits.get(), 0) + 1));
  ASSERT_TRUE(pxcr_image_set_sub(&view, right.get(), -4, 0, 4, 1));
  EXPECT_EQ(std::tuple(view.bitoffset, view.data), std::tuple(7, bits->data));
}

TEST(Image, RowTableIsFencedAndGoesWithTheImage) {
  fail_each_allocation([] {
    const pxcr_image_ptr image(pxcr_image_create(PXCR_TYPE_U8, 1, 5, 3));
    void** rows = pxcr_image_row_table(image.get());
    if (!rows) return false;
    EXPECT_EQ(rows, pxcr_image_row_table(image.get()));
    // The entries before the first row and after the last both hold rows - 1, and a null precedes
    // them.
    EXPECT_EQ(std::tuple(rows[-2], rows[-1], rows[2], rows[3]),
              std::tuple(nullptr, rows - 1, pxcr_image_row(image.get(), 2), rows - 1));
    return true;
  });
}

TEST(Image, PaddingsAreBytesThatLeaveAPixel) {
  pxcr_image image{.width = 10, .height = 10};
  // 261 is stored as its low byte, 5, and 5 + 4 leaves one column of ten. The next call would
  // leave none and must not change what is stored.
  EXPECT_EQ(pxcr_image_set_paddings(&image, 261, 1, 4, 2), PXCR_OK);
  EXPECT_EQ(pxcr_image_set_paddings(&image, 5, 0, 5, 0), PXCR_OUT_OF_RANGE);
  EXPECT_EQ(image.paddings, (std::array<uint8_t, 4>{5, 1, 4, 2}));
  EXPECT_EQ(pxcr_image_set_paddings(nullptr, 0, 0, 0, 0), PXCR_FAILED);
}

TEST(Numeric, ExponentsOfTheExtremes) {
  // The sign is ignored, denormals count with their true exponent, and both zero and NaN give
  // -INT32_MAX.
  const std::pair<double, int32_t> cases[] = {
      {0.75, -1}, {-8, 3}, {0x1p-1074, -1074}, {INFINITY, INT32_MAX}, {-0.0, -INT32_MAX}, {NAN, -INT32_MAX}};
  for (const auto& [value, exponent] : cases) EXPECT_EQ(pxcr_ilogb(value), exponent) << value;
}

}  // namespace
