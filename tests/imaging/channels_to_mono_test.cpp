#include <array>

#include "support/checks.h"

namespace {

TEST(ChannelsToMono, RoundsAndClampsByType) {
  const struct {
    pxcr_type type;
    std::array<int32_t, 3> pixel;
    double weights[3];
    int32_t expected;
  } cases[] = {
      {PXCR_TYPE_U8, {100, 150, 200}, {0.299, 0.587, 0.114}, 140},
      {PXCR_TYPE_U8, {100, 0, 0}, {1 - 1e-12, 0, 0}, 100},  // just below an integer, in the lower half
      {PXCR_TYPE_U8, {200, 0, 0}, {1 - 1e-12, 0, 0}, 199},  // and in the upper
      {PXCR_TYPE_U8, {200, 200, 0}, {1, 1, 0}, 255},
      {PXCR_TYPE_U16, {1, 9, 0}, {1, -1, 0}, 0},
      {PXCR_TYPE_U16, {65535, 65535, 9}, {0.5, 0.25, 0}, 49151},
      {PXCR_TYPE_S16, {-3, 0, 0}, {0.5, 0, 0}, -2},
      {PXCR_TYPE_S16, {-32768, -32768, 0}, {1, 1, 0}, -32768},
      {PXCR_TYPE_S32, {-7, 0, 0}, {0.5, 0, 0}, -3},
      {PXCR_TYPE_S32, {INT32_MAX, 0, 5}, {1, 0, 1}, INT32_MAX},
  };
  for_each_isa([&] {
    for (const auto& c : cases) {
      const pxcr_image_ptr src =
          make_picture(c.type, 3, 67, 2, [&](int, int, int channel) { return c.pixel[channel]; });
      const pxcr_image_ptr expected =
          make_picture(c.type, 1, 67, 2, [&](int, int, int) { return c.expected; });
      const pxcr_image_ptr dst(pxcr_image_create(c.type, 1, 67, 2));
      ASSERT_EQ(pxcr_image_channels_to_mono(dst.get(), src.get(), c.weights), PXCR_OK);
      EXPECT_TRUE(same_samples(dst.get(), expected.get()));
    }
  });
}

TEST(ChannelsToMono, MismatchesComeBeforeWeights) {
  const double heavy[] = {0, -1.01, 0};
  pxcr_image grey{PXCR_TYPE_F32, 1, 2, 2};
  pxcr_image colour{PXCR_TYPE_F32, 3, 2, 2};
  EXPECT_EQ(pxcr_image_channels_to_mono(&colour, &colour, heavy), PXCR_FAILED);
  EXPECT_EQ(pxcr_image_channels_to_mono(&grey, &colour, heavy), PXCR_OUT_OF_RANGE);
  EXPECT_EQ(pxcr_image_to_mono_default(&grey, &colour), PXCR_FAILED);
}

}  // namespace
