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
