#include <utility>
#include <vector>

#include "imaging/imaging.h"
#include "lossless_files.h"

namespace lossless_files {
namespace {

TEST(JpegLosslessDecode, ReadsThePeersFilesWithAndWithoutRestarts) {
  for (const int depth : {2, 8, 9, 16}) {
    for (const int channels : {1, 3}) {
      const pxcr_image_ptr picture = varied_picture(channels, depth, 45);
      for (const std::string options : {"-p", "-p -h -z 45", "-p -z 225"}) {
        const byte_string file = peer_encode(picture.get(), depth, options);
        for_each_isa([&] {
          EXPECT_TRUE(same_samples(decode(file).get(), picture.get())) << depth << " bits, " << options;
        });
      }
    }
  }
}

// The scan of a P-bit frame is also that of a deeper frame whose point transform leaves P bits.
TEST(JpegLosslessDecode, UndoesThePointTransform) {
  for (const auto& [coded, shift] : {std::pair{6, 2}, {7, 9}, {12, 3}}) {
    const pxcr_image_ptr picture = varied_picture(1, coded);
    byte_string file = peer_encode(picture.get(), coded, "-p -h -z 90");
    file[marker_at(file, JPEG_SOF3) + 4] = coded + shift;
    file[marker_at(file, JPEG_SOS) + 9] = shift;
    const pxcr_image_ptr expected =
        make_picture(type_for(coded + shift), 1, picture->width, picture->height,
                     [&, by = shift](int x, int y, int) { return sample_at(picture.get(), x, y) << by; });
    EXPECT_TRUE(same_samples(decode(file).get(), expected.get()));
  }
}

// Table t has one code, 0, for the category t + 1.
TEST(JpegLosslessDecode, EachOfFourComponentsHasItsOwnTable) {
  byte_string tables;
  for (uint8_t t = 0; t < 4; ++t)
    tables = joined({tables, {t, 1}, byte_string(15), {static_cast<uint8_t>(t + 1)}});
  const byte_string scan = make_segment(JPEG_SOS, {4, 1, 0x30, 2, 0x20, 3, 0x10, 4, 0x00, 1, 0, 0});
  const byte_string data = {0b0'1001'0'00, 0b0'0'11'0'0'11};
  const byte_string file =
      frame_around(JPEG_SOF3, 8, 4, 1, 1, joined({make_segment(JPEG_DHT, tables), scan, data}));
  EXPECT_EQ(samples_of(decode(file)), (samples{128 + 9, 128 - 7, 128 + 3, 128 - 1}));
}

// A new image of the given channels of `image`; -1 stands for the opaque alpha of its depth.
pxcr_image_ptr pick_channels(const pxcr_image* image, int depth, const std::vector<int>& channels) {
  return make_picture(image->type, channels.size(), image->width, image->height, [&](int x, int y, int c) {
    return channels[c] < 0 ? (1 << depth) - 1 : sample_at(image, x * image->channels + channels[c], y);
  });
}

// R, G and B from the planes of Y, Cb and Cr by the conversion of DCT frames of 8 or 12 bits.
pxcr_image_ptr converted_as_dct(const pxcr_image* planes) {
  const int width = planes->width;
  pxcr_image_ptr rgb = make_picture(planes->type, 3, width, planes->height, [](int, int, int) { return 0; });
  std::vector<int16_t> samples(3 * width);
  for (int y = 0; y < planes->height; ++y) {
    for (int i = 0; i < 3 * width; ++i) samples[width * (i % 3) + i / 3] = sample_at(planes, i, y);
    const int16_t* components = samples.data();
    if (planes->type == PXCR_TYPE_U8) {
      const std::vector<uint8_t> bytes(components, components + 3 * width);
      pxcr_jpeg_ycbcr_to_rgb(pxcr_image_row<uint8_t>(rgb.get(), y), &bytes[0], &bytes[width],
                             &bytes[2 * width], width);
    } else {
      pxcr_jpeg_ycbcr_to_rgb_12bit(pxcr_image_row<int16_t>(rgb.get(), y), components, components + width,
                                   components + 2 * width, width);
    }
  }
  return rgb;
}

// A JFIF segment says that three components are Y, Cb and Cr. At 8 and 12 bits they become colours as in a
// DCT frame; at other depths they come as they are, called YCbCr, and never as R, G and B. Grey is their Y.
TEST(JpegLosslessDecode, JfifMeansYcbcr) {
  for (const int depth : {2, 8, 9, 12, 16}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    // Wider than the pieces in which rows are converted.
    const pxcr_image_ptr picture = varied_picture(3, depth, 300, 24);
    const byte_string file = with_jfif(jpeg_program_encode(picture.get(), depth, "-p -h"));
    EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(file).decoder.get()), PXCR_FORMAT_YCBCR);
    const pxcr_image_ptr planes = peer_decode(file);
    for (const pxcr_format stored : {PXCR_FORMAT_AS_STORED, PXCR_FORMAT_YCBCR}) {
      const pxcr_image_ptr image = decode(file, stored);
      EXPECT_TRUE(same_samples(image.get(), planes.get())) << "format " << stored;
      EXPECT_EQ(image ? image->format : PXCR_FORMAT_AUTO, stored);
    }
    EXPECT_FALSE(decode(file, PXCR_FORMAT_CMYK));
    EXPECT_TRUE(
        same_samples(decode(file, PXCR_FORMAT_GREY).get(), pick_channels(planes.get(), depth, {0}).get()));

    const pxcr_image_ptr automatic = decode(file);
    ASSERT_TRUE(automatic);
    if (depth != 8 && depth != 12) {
      EXPECT_EQ(automatic->format, PXCR_FORMAT_YCBCR);
      EXPECT_TRUE(same_samples(automatic.get(), planes.get()));
      EXPECT_FALSE(decode(file, PXCR_FORMAT_RGB));
      continue;
    }
    EXPECT_EQ(automatic->format, PXCR_FORMAT_RGB);
    EXPECT_TRUE(same_samples(automatic.get(), converted_as_dct(planes.get()).get()));
    EXPECT_TRUE(same_samples(automatic.get(), jpeg_program_decode(file).get(), 1));
    const std::pair<pxcr_format, std::vector<int>> arrangements[] = {
        {PXCR_FORMAT_BGR, {2, 1, 0}},
        {PXCR_FORMAT_ARGB, {-1, 0, 1, 2}},
        {PXCR_FORMAT_ABGR, {-1, 2, 1, 0}},
        {PXCR_FORMAT_RGBA, {0, 1, 2, -1}},
    };
    for (const auto& [format, channels] : arrangements) {
      const pxcr_image_ptr arranged = pick_channels(automatic.get(), depth, channels);
      EXPECT_TRUE(same_samples(decode(file, format).get(), arranged.get())) << "format " << format;
    }
  }
  // Beside an Adobe segment of transform 0 they are R, G and B, as the peer reads them too.
  const pxcr_image_ptr picture = varied_picture(3, 8);
  const byte_string untransformed = with_jfif(peer_encode(picture.get(), 8, "-p -h"));
  EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(untransformed).decoder.get()), PXCR_FORMAT_RGB);
  EXPECT_TRUE(same_samples(jpeg_program_decode(untransformed).get(), picture.get()));
  EXPECT_TRUE(same_samples(decode(untransformed).get(), picture.get()));
}

TEST(JpegLosslessDecode, RefusesWhatItCannotShow) {
  const pxcr_image_ptr picture = varied_picture(3, 8);
  const byte_string file = encode_jpeg(picture.get(), {.mode = JPEG_MODE_LOSSLESS});
  EXPECT_FALSE(decode(patched(file, JPEG_SOF3, 4, {0}))) << "precision";
  EXPECT_FALSE(decode(patched(file, JPEG_SOF3, 11, {0x12}))) << "sub-sampled";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 4, {1}))) << "one component of three";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 10, {0x10}))) << "a table that is not defined";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 11, {8}))) << "predictor";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 13, {8}))) << "a point transform of all bits";
  EXPECT_FALSE(decode(with_segment_before_scan(file, JPEG_DRI, two_bytes(picture->width + 1))))
      << "a restart within a row";
}

}  // namespace
}  // namespace lossless_files
