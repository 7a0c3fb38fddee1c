// What holds for lossless and JPEG-LS frames alike: output formats, strides, and bad luck.

#include "lossless_files.h"

namespace lossless_files {
namespace {

struct conversion {
  int depth;
  pxcr_format stored;
  samples pixel;
  pxcr_format request;
  samples expected;  // none where there is no image
};

// An added alpha is the largest value of the depth, 4095 at 12 bits and 63 at 6. Greys from RGB
// are cut off, not rounded: 0.299 * 100 + 0.587 * 150 + 0.114 * 200 = 140.75 gives 140. Inks
// become colours as (255 - ink) * (255 - K) / 255, so cyan 128 under K 100 gives a red of 127 *
// 155 / 255 = 77.
const conversion conversions[] = {
    {8, PXCR_FORMAT_GREY, {7}, PXCR_FORMAT_BGR, {7, 7, 7}},
    {12, PXCR_FORMAT_GREY, {900}, PXCR_FORMAT_ARGB, {4095, 900, 900, 900}},
    {6, PXCR_FORMAT_GREY, {7}, PXCR_FORMAT_RGBA, {7, 7, 7, 63}},
    {8, PXCR_FORMAT_GREY, {7}, PXCR_FORMAT_CMYK, {}},
    {8, PXCR_FORMAT_GREY, {7}, PXCR_FORMAT_PALETTE, {}},
    {8, PXCR_FORMAT_RGB, {1, 2, 3}, PXCR_FORMAT_AS_STORED, {1, 2, 3}},
    {8, PXCR_FORMAT_RGB, {100, 150, 200}, PXCR_FORMAT_GREY, {140}},
    {16, PXCR_FORMAT_RGB, {60000, 100, 40000}, PXCR_FORMAT_GREY, {22558}},
    {16, PXCR_FORMAT_RGB, {60000, 2, 3}, PXCR_FORMAT_BGR, {3, 2, 60000}},
    {8, PXCR_FORMAT_RGB, {1, 2, 3}, PXCR_FORMAT_ABGR, {255, 3, 2, 1}},
    {16, PXCR_FORMAT_RGB, {1, 2, 3}, PXCR_FORMAT_RGBA, {1, 2, 3, 65535}},
    {8, PXCR_FORMAT_RGB, {1, 2, 3}, PXCR_FORMAT_YCBCR, {}},
    {8, PXCR_FORMAT_RGBA, {128, 128, 128, 4}, PXCR_FORMAT_GREY, {127}},
    {8, PXCR_FORMAT_RGBA, {1, 2, 3, 4}, PXCR_FORMAT_BGR, {3, 2, 1}},
    {8, PXCR_FORMAT_RGBA, {1, 2, 3, 4}, PXCR_FORMAT_ARGB, {4, 1, 2, 3}},
    {8, PXCR_FORMAT_RGBA, {1, 2, 3, 4}, PXCR_FORMAT_CMYK, {}},
    {12, PXCR_FORMAT_RGBA, {1, 2, 3, 4}, PXCR_FORMAT_ARGB, {}},
    {8, PXCR_FORMAT_ARGB, {4, 1, 2, 3}, PXCR_FORMAT_RGBA, {1, 2, 3, 4}},
    {8, PXCR_FORMAT_ABGR, {4, 3, 2, 1}, PXCR_FORMAT_RGBA, {1, 2, 3, 4}},
    {8, PXCR_FORMAT_CMYK, {1, 2, 3, 4}, PXCR_FORMAT_CMYK, {1, 2, 3, 4}},
    {8, PXCR_FORMAT_CMYK, {128, 0, 255, 0}, PXCR_FORMAT_RGB, {127, 255, 0}},
    {8, PXCR_FORMAT_CMYK, {128, 0, 255, 100}, PXCR_FORMAT_ABGR, {255, 0, 155, 77}},
    {8, PXCR_FORMAT_CMYK, {100, 150, 200, 100}, PXCR_FORMAT_GREY, {70}},
    {8, PXCR_FORMAT_CMYK, {1, 2, 3, 4}, PXCR_FORMAT_RGBA, {}},
};

pxcr_image_ptr repeated(int depth, const samples& pixel) {
  return make_picture(type_for(depth), pixel.size(), 3, 2, [&](int, int, int c) { return pixel[c]; });
}

TEST(JpegLosslessOutput, GivesTheRequestedFormatOrNoImage) {
  for (const jpeg_mode mode : {JPEG_MODE_LOSSLESS, JPEG_MODE_LS}) {
    for (const conversion& row : conversions) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", row " + std::to_string(&row - conversions));
      const pxcr_image_ptr source = repeated(row.depth, row.pixel);
      source->format = row.stored;
      const pxcr_image_ptr image =
          decode(encode_jpeg(source.get(), {.mode = mode, .depth = row.depth}), row.request);
      // An image where none is due fails just as a missing one does. Past this check an image
      // implies expected samples, so repeated is not asked for a picture without channels.
      ASSERT_EQ(!image, row.expected.empty());
      if (!image) continue;
      EXPECT_EQ(samples_of(image), samples_of(repeated(row.depth, row.expected)));
      EXPECT_EQ(image->format, row.request);
    }
  }
}

TEST(JpegLosslessOutput, ComponentsThatAreNoColoursComeOnlyAsStored) {
  const pxcr_image_ptr four = repeated(8, {1, 2, 3, 4});
  four->format = PXCR_FORMAT_CMYK;
  // Byte 15 from the marker is the Adobe transform: 2 bytes of marker, 2 of length, 5 of name and
  // 6 of version and flags come before it. The value 2 declares YCCK and leaves the coded samples
  // as they were.
  const byte_string ycck =
      patched(encode_jpeg(four.get(), {.mode = JPEG_MODE_LOSSLESS}), JPEG_APP14, 15, {2});
  EXPECT_EQ(samples_of(decode(ycck)), samples_of(four));
  EXPECT_FALSE(decode(ycck, PXCR_FORMAT_RGB));

  // Each component is one run of three zeros.
  const auto scan = [](uint8_t id) {
    // At the first run indices a 1 bit stands for one pixel, so three 1 bits cover the line of
    // three, and the five 0 bits only fill the byte.
    return joined({make_segment(JPEG_SOS, {1, id, 0, 0, 0, 0}), {0b1110'0000}});
  };
  const byte_string two = frame_around(JPEG_SOF55, 8, 2, 3, 1, joined({scan(1), scan(2)}));
  EXPECT_EQ(samples_of(decode(two)), samples(6, 0));
  EXPECT_FALSE(decode(two, PXCR_FORMAT_GREY));
}

TEST(JpegLosslessOutput, Strides) {
  const auto stride = [](jpeg_mode mode, int depth, pxcr_format request) {
    return decode(encode_jpeg(varied_picture(3, depth, 9, 2).get(), {.mode = mode}), request)->stride;
  };
  EXPECT_EQ(stride(JPEG_MODE_LOSSLESS, 8, PXCR_FORMAT_AUTO), 3 * 9);
  EXPECT_EQ(stride(JPEG_MODE_LOSSLESS, 16, PXCR_FORMAT_ARGB), 8 * 9);
  // JPEG-LS rows are padded: 9 pixels take the room of 16 here and of 12 in 16-bit BGR, where 54
  // of 72 bytes hold samples. Code that walks an image must step by its stride.
  EXPECT_EQ(stride(JPEG_MODE_LS, 8, PXCR_FORMAT_AUTO), 3 * 16);
  EXPECT_EQ(stride(JPEG_MODE_LS, 16, PXCR_FORMAT_BGR), 6 * 12);
  EXPECT_EQ(stride(JPEG_MODE_LS, 16, PXCR_FORMAT_ARGB), 8 * 16);
}

class JpegLosslessBadLuck : public testing::TestWithParam<const char*> {
 protected:
  // Members are initialised in this order, and each needs the one before. Twenty rows just take in
  // both the flat band, rows 8 to 11, and the noisy one, rows 16 to 19.
  const pxcr_image_ptr picture = varied_picture(3, 8, 12, 20);
  const byte_string file = peer_encode(picture.get(), 8, GetParam());
  const pxcr_image_ptr argb = decode(file, PXCR_FORMAT_ARGB);
};

TEST_P(JpegLosslessBadLuck, OneByteReads) {
  EXPECT_TRUE(same_samples(jpeg_decoding(file, 1).decode().get(), picture.get()));
}

TEST_P(JpegLosslessBadLuck, NoMemory) {
  fail_each_allocation([&] {
    const pxcr_image_ptr image = decode(file, PXCR_FORMAT_ARGB);
    // A failed allocation may cost the whole image, but an image that does come must be complete.
    EXPECT_TRUE(!image || same_samples(image.get(), argb.get()));
    return image != nullptr;
  });
}

TEST_P(JpegLosslessBadLuck, ACutFileGivesThePictureSoFar) {
  const size_t first_pixel_end = marker_at(file, JPEG_SOS) + 30;
  for (size_t length = 0; length < file.size(); ++length) {
    const pxcr_image_ptr image = decode(first_bytes(file, length), PXCR_FORMAT_ARGB);
    if (length < first_pixel_end) continue;
    ASSERT_TRUE(image) << length;
    // Sample 1 of an ARGB pixel is its red, after alpha. Only red is compared because with -ls 0
    // each component has its own scan, and a short file may not reach the others.
    EXPECT_EQ(sample_at(image.get(), 1, 0), sample_at(picture.get(), 0, 0));
    // With nothing but the two bytes of the end marker cut off, the picture must already be whole.
    EXPECT_TRUE(length < file.size() - 2 || same_samples(image.get(), argb.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(, JpegLosslessBadLuck,
                         testing::Values("-p -h -z 36", "-ls 0", "-ls 1 -z 3", "-ls 2"));

}  // namespace
}  // namespace lossless_files
