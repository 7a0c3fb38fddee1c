/*
 * Checks the kernels that reorder the bytes of 32-bit pixels or put alpha in front of three colour
 * bytes. The reordering runs on random rows, in place and between buffers. The alpha kernels run
 * on tiny inputs whose distinct values show which byte went where.
 */
#include "rows.h"
#include "support/checks.h"

namespace {

using bytes = std::vector<uint8_t>;

TEST(Pixel32, ReordersBytesAlsoInPlace) {
  constexpr int width = 37, stride = 4 * width;
  const bytes source = random_row<uint8_t>(2 * stride);
  // Entry j of a list names the source byte that ends up at byte j of the pixel.
  const std::pair<pxcr_pixel32_reorder*, std::array<int, 4>> cases[] = {
      {pxcr_pixel32_swap_bytes13, {0, 3, 2, 1}},
      {pxcr_pixel32_rotate_bytes, {3, 0, 1, 2}},
      {pxcr_pixel32_reverse_bytes, {3, 2, 1, 0}}};
  for_each_isa([&] {
    for (const auto& kernel : cases) {
      const bytes expected =
          row_of<uint8_t>(2 * stride, [&](int i) { return source[i / 4 * 4 + kernel.second[i % 4]]; });
      bytes apart(2 * stride), in_place = source;
      // Strides of 150 and 151 both count as 148. Without that rounding the second row would run
      // past the end of the buffers.
      kernel.first(apart.data(), source.data(), width, 2, stride + 2, stride + 3);  // rounded down
      kernel.first(in_place.data(), in_place.data(), width, 2, stride, stride);
      EXPECT_EQ(apart, expected);
      EXPECT_EQ(in_place, expected);
    }
  });
}

// One pixel in each of two rows. The stride of 7 stands for 4 where the pixels have four bytes.
TEST(Pixel32, PutsAlphaFromAPlaneOrAConstantInFront) {
  const bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const bytes alpha = {50, 0, 0, 60};
  const std::pair<pxcr_pixel32_add_alpha*, bytes> cases[] = {
      {pxcr_pixel32_alpha_rgb24, {50, 1, 2, 3, 60, 8, 9, 10}},
      {pxcr_pixel32_alpha_rgb24_reversed, {50, 3, 2, 1, 60, 10, 9, 8}},
      {pxcr_pixel32_alpha_low3, {50, 1, 2, 3, 60, 5, 6, 7}},
      {pxcr_pixel32_alpha_low3_reversed, {50, 3, 2, 1, 60, 7, 6, 5}},
      {pxcr_pixel32_alpha_high3_reversed, {50, 4, 3, 2, 60, 8, 7, 6}},
      {pxcr_pixel32_alpha_replace, {50, 2, 3, 4, 60, 6, 7, 8}}};
  bytes pixels(8);
  for (auto [kernel, expected] : cases) {
    // The constant 0x1FF must be ignored while an alpha plane is given. Without a plane its low
    // byte, 0xFF, is used for both pixels.
    kernel(pixels.data(), source.data(), alpha.data(), 0x1FF, 1, 2, 6, 7, 3);
    EXPECT_EQ(pixels, expected);
    kernel(pixels.data(), source.data(), nullptr, 0x1FF, 1, 2, 6, 7, 3);
    expected[0] = expected[4] = 0xFF;
    EXPECT_EQ(pixels, expected);
  }

  // The planes land in reverse order behind alpha. The stride of 3 serves alpha as well as the
  // colours, so row 1 takes 60 and then 6, 5, 4.
  pxcr_pixel32_merge_planes(pixels.data(), &source[0], &source[1], &source[2], alpha.data(), 0, 1, 2, 6, 3);
  EXPECT_EQ(pixels, (bytes{50, 3, 2, 1, 60, 6, 5, 4}));
  // With a single row the strides do not matter and may be 0.
  pxcr_pixel32_merge_planes(pixels.data(), &source[0], &source[2], &source[4], nullptr, 0x109, 2, 1, 0, 0);
  EXPECT_EQ(pixels, (bytes{9, 5, 3, 1, 9, 6, 4, 2}));
}

}  // namespace
