/*
 * Checks the weighted sum that turns three channels into one, at three levels: whole images on
 * each instruction set, the order in which bad arguments are refused, and the kernels called
 * directly on padded rows. Expected values are worked out by hand, so they fix how each sample
 * type rounds and clamps.
 */
#include <array>

#include "support/checks.h"

namespace {

TEST(ChannelsToMono, RoundsAndClampsByType) {
  const struct {
    pxcr_type type;
    std::array<int32_t, 3> pixel;
    double weights[3];
    // Types differ in how they drop a fraction: -1.5 becomes -2 in S16, while -3.5 becomes -3 in
    // S32. U8 turns 140.75 into 140.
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
      // Every pixel is alike, and the odd width of 67 leaves a tail after the vector steps.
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
  // The images carry no data, so each call has to return before it touches a sample.
  pxcr_image grey{PXCR_TYPE_F32, 1, 2, 2};
  pxcr_image colour{PXCR_TYPE_F32, 3, 2, 2};
  EXPECT_EQ(pxcr_image_channels_to_mono(&colour, &colour, heavy), PXCR_FAILED);
  EXPECT_EQ(pxcr_image_channels_to_mono(&grey, &colour, heavy), PXCR_OUT_OF_RANGE);
  // The same pair with acceptable weights still fails, so F32 is refused after the weights are
  // checked.
  EXPECT_EQ(pxcr_image_to_mono_default(&grey, &colour), PXCR_FAILED);
}

// The kernels by their own names, on rows with padding after them: strides count elements, and the padding
// keeps its value.
TEST(ChannelsToMono, KernelsForEachType) {
  const double weights[] = {0.5, 0.25, -0.125};
  const auto run = []<typename Sample>(auto kernel, std::array<Sample, 7> src, const double* w) {
    std::array<Sample, 4> dst;
    dst.fill(99);
    // One pixel by two rows, with strides of 4 and 2 elements: sources start at 0 and 4, results
    // land at 0 and 2, and the 99s at 1 and 3 must survive.
    EXPECT_EQ(kernel(src.data(), 4, dst.data(), 2, 1, 2, w), 0);
    return dst;
  };
  // Pixels (a, b, c) of rows 0 and 1, with one element of padding after the first source row.
  EXPECT_EQ(run(pxcr_channels_to_mono_u8, std::array<uint8_t, 7>{200, 100, 8, 7, 0, 0, 255}, weights),
            (std::array<uint8_t, 4>{124, 99, 0, 99}));
  EXPECT_EQ(run(pxcr_channels_to_mono_s16, std::array<int16_t, 7>{-3, 0, 0, 7, -32768, -32768, 0}, weights),
            (std::array<int16_t, 4>{-2, 99, -24576, 99}));
  EXPECT_EQ(run(pxcr_channels_to_mono_u16, std::array<uint16_t, 7>{65535, 65535, 0, 7, 1, 0, 9}, weights),
            (std::array<uint16_t, 4>{49151, 99, 0, 99}));
  // INT32_MAX * 0.75 is 1610612735.25, more digits than a float can hold.
  EXPECT_EQ(
      run(pxcr_channels_to_mono_s32, std::array<int32_t, 7>{-7, 0, 0, 7, INT32_MAX, INT32_MAX, 0}, weights),
      (std::array<int32_t, 4>{-3, 99, 1610612735, 99}));
}

}  // namespace
