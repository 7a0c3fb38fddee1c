// The lossless and JPEG-LS encoders, read by the peers and by our own decoder.

#include "lossless_files.h"
#include "support/peer_avcodec.h"

namespace lossless_files {
namespace {

// Asking the peer as well catches an error that our encoder and decoder share, which would cancel
// out in a round trip.
void expect_exact(const byte_string& file, const pxcr_image_ptr& picture) {
  EXPECT_TRUE(same_samples(peer_decode(file).get(), picture.get()));
  EXPECT_TRUE(same_samples(decode(file).get(), picture.get()));
}

TEST(JpegLosslessEncode, EveryDepthIsExact) {
  for (int depth = 2; depth <= 16; ++depth) {
    for (const jpeg_mode mode : {JPEG_MODE_LOSSLESS, JPEG_MODE_LS}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, mode " + std::to_string(mode));
      // Depths 3, 6, 9, 12 and 15 get one channel, the others three. Samples are bytes up to 8
      // bits and 16-bit words beyond, so the type alone would not tell the encoder a depth of 5.
      const pxcr_image_ptr picture = varied_picture(depth % 3 == 0 ? 1 : 3, depth);
      expect_exact(encode_jpeg(picture.get(), {.mode = mode, .depth = depth}), picture);
    }
  }
}

TEST(JpegLosslessEncode, EveryPredictorIsExact) {
  for (int predictor = 1; predictor <= 7; ++predictor) {
    for (const int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, predictor " + std::to_string(predictor));
      const pxcr_image_ptr picture = varied_picture(predictor % 2 ? 3 : 1, depth);
      const auto file = [&](bool optimise) {
        return encode_jpeg(picture.get(),
                           {.mode = JPEG_MODE_LOSSLESS, .predictor = predictor, .optimise = optimise});
      };
      const byte_string standard = file(false);
      expect_exact(standard, picture);
      expect_exact(file(true), picture);
      // Strictly smaller, so that an encoder that ignored the flag would fail.
      EXPECT_LT(file(true).size(), standard.size());
      for_each_isa([&] { EXPECT_EQ(file(false), standard); });
    }
  }
}

TEST(JpegLosslessEncode, ExtremeShapesAndSamples) {
  // The first row runs 32768, 0, 0, 32768. The step is half of 65536, so modulo 65536 it is the
  // same up as down, and it is the one difference that needs category 16.
  const auto jumps = [](int x, int y, int) { return (x + y) % 3 ? 0 : 0x8000; };  // category 16; escapes
  const pxcr_image_ptr pictures[] = {
      noise_picture(PXCR_TYPE_U8, 3, 1, 1, 8), noise_picture(PXCR_TYPE_U8, 3, 1, 9, 8),
      noise_picture(PXCR_TYPE_U16, 3, 65535, 1, 16), make_picture(PXCR_TYPE_U16, 1, 300, 5, jumps),
      make_picture(PXCR_TYPE_U8, 1, 11, 1,
                   [](int, int, int) { return 0; })};  // its JPEG-LS scan ends in 0xFF
  for (const pxcr_image_ptr& picture : pictures) {
    for (const jpeg_mode mode : {JPEG_MODE_LOSSLESS, JPEG_MODE_LS}) {
      SCOPED_TRACE("width " + std::to_string(picture->width) + ", mode " + std::to_string(mode));
      expect_exact(encode_jpeg(picture.get(), {.mode = mode}), picture);
    }
  }
}

TEST(JpegLosslessEncode, ThePrecisionNeedNotBeThatOfTheSamples) {
  const pxcr_image_ptr whole = noise_picture(PXCR_TYPE_U8, 3, 21, 9, 8);
  const pxcr_image_ptr view(pxcr_image_create_sub(whole.get(), 1, 1, 19, 7));
  for (const jpeg_mode mode : {JPEG_MODE_LOSSLESS, JPEG_MODE_LS}) {
    for (const int depth : {3, 11, 12, 16}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, mode " + std::to_string(mode));
      // A depth below that of the samples keeps their low bits rather than scaling them: at 3
      // bits, 203 becomes 203 % 8 = 3. At 11 bits and more the bytes keep their values, but come
      // back as 16-bit samples.
      const auto masked = [&](int x, int y, int c) {
        return sample_at(view.get(), 3 * x + c, y) % (1 << depth);
      };
      expect_exact(encode_jpeg(view.get(), {.mode = mode, .depth = depth}),
                   make_picture(type_for(depth), 3, 19, 7, masked));
    }
  }
}

// A decoder takes four components for R, G, B and A, or for inks, so a frame stores alpha last.
TEST(JpegLosslessEncode, FourChannelsAreStoredWithAlphaLast) {
  struct layout {
    pxcr_type type;
    jpeg_mode mode;
    pxcr_format format;
    // Entry c is the channel of the image that component c must hold. For ARGB, {1, 2, 3, 0} puts
    // red, channel 1, first and alpha, channel 0, last.
    std::array<int, 4> channel_of_component;
  };
  for (const layout& frame : {layout{PXCR_TYPE_U8, JPEG_MODE_LOSSLESS, PXCR_FORMAT_ARGB, {1, 2, 3, 0}},
                              {PXCR_TYPE_U8, JPEG_MODE_LOSSLESS, PXCR_FORMAT_ABGR, {3, 2, 1, 0}},
                              {PXCR_TYPE_U8, JPEG_MODE_LOSSLESS, PXCR_FORMAT_CMYK, {0, 1, 2, 3}},
                              {PXCR_TYPE_U8, JPEG_MODE_LS, PXCR_FORMAT_ARGB, {1, 2, 3, 0}},
                              {PXCR_TYPE_U8, JPEG_MODE_LS, PXCR_FORMAT_ABGR, {3, 2, 1, 0}},
                              {PXCR_TYPE_U8, JPEG_MODE_LS, PXCR_FORMAT_RGBA, {0, 1, 2, 3}},
                              // Stored files of 16-bit samples keep the image's order.
                              {PXCR_TYPE_U16, JPEG_MODE_LS, PXCR_FORMAT_ABGR, {0, 1, 2, 3}}}) {
    SCOPED_TRACE(testing::Message() << "mode " << frame.mode << ", format " << frame.format);
    pxcr_image_ptr image = noise_picture(frame.type, 4, 19, 7, frame.type == PXCR_TYPE_U8 ? 8 : 16);
    image->format = frame.format;
    const pxcr_image_ptr components = make_picture(frame.type, 4, 19, 7, [&](int x, int y, int c) {
      return sample_at(image.get(), 4 * x + frame.channel_of_component[c], y);
    });
    // Asking for the stored order keeps the decoder from rearranging the channels, which would
    // hide where the encoder put them.
    EXPECT_TRUE(
        same_samples(decode(encode_jpeg(image.get(), {.mode = frame.mode}), PXCR_FORMAT_AS_STORED).get(),
                     components.get()));
  }
}

TEST(JpegLosslessEncode, FfmpegReadsIt) {
  const pxcr_image_ptr picture = varied_picture(3, 8);
  const byte_string file = encode_jpeg(picture.get(), {.mode = JPEG_MODE_LOSSLESS});
  EXPECT_TRUE(same_samples(avcodec_picture_to_rgb(avcodec_decode(avcodec_format::lossless_jpeg, file)).get(),
                           picture.get()));
}

// T.87 leaves an encoder no choice.
TEST(JpegLsEncode, WritesTheSameScanAsFfmpeg) {
  const pxcr_image_ptr picture = varied_picture(3, 8, 600, 400);
  const auto format = avcodec_format::jpeg_ls;
  const byte_string expected = scan_data(avcodec_encode(format, avcodec_picture_from(format, picture.get())));
  for_each_isa([&] { EXPECT_EQ(scan_data(encode_jpeg(picture.get(), {.mode = JPEG_MODE_LS})), expected); });
}

TEST(JpegLsEncode, StatesItsThresholdsBeyond12Bits) {
  const pxcr_image_ptr picture = varied_picture(1, 12);
  const byte_string plain = encode_jpeg(picture.get(), {.mode = JPEG_MODE_LS, .depth = 12});
  EXPECT_ANY_THROW(marker_at(plain, JPEG_LSE));
  const byte_string deep = encode_jpeg(picture.get(), {.mode = JPEG_MODE_LS, .depth = 16});
  // Taking the segment out and putting the expected one before the scan must rebuild the file,
  // which checks its values and its place at once. The thresholds grow with the whole MAXVAL:
  // (65535 + 128) / 256 = 256, then 256 * 1 + 2 = 258, 256 * 4 + 3 = 1027 and 256 * 17 + 4 = 4356.
  // T.87 stops growing them at 4095 and would give 18, 67 and 276.
  EXPECT_EQ(deep, with_segment_before_scan(without_segment(deep, JPEG_LSE), JPEG_LSE,
                                           presets(65535, 258, 1027, 4356, 64)));
}

// Where T.87 holds the run index at 31, this codec raises it to 32. Lines long enough to get there restart.
TEST(JpegLsEncode, LongLinesRestartSoThatTheRunIndexStaysBelow32) {
  // At run index 31 one step spans 2^15 = 32768 pixels, so a line of 32767 can never complete it.
  // Wider lines could, as the index carries over from line to line. Starting again from 0, it
  // would take 65820 pixels to reach 32, more than the widest line has.
  for (const int width : {32767, 32768, 65535}) {
    SCOPED_TRACE("width " + std::to_string(width));
    // Each line starts with detail, which the contexts learn, and ends in a long run.
    const pxcr_image_ptr flat = make_picture(PXCR_TYPE_U8, 1, width, 3, [&](int x, int y, int) {
      return x < 1000 ? (7 * x + 13 * y) % 5 : x == width - 2 ? 9 : 0;
    });
    const byte_string file = encode_jpeg(flat.get(), {.mode = JPEG_MODE_LS});
    expect_exact(file, flat);
    if (width > 32767) {
      // The interval counts lines, so 1 restarts the coding before each line after the first.
      EXPECT_EQ(segment(file, JPEG_DRI), make_segment(JPEG_DRI, two_bytes(1)));
      // Data without markers has nothing to announce restarts.
      EXPECT_ANY_THROW(marker_at(encode_jpeg(flat.get(), {.mode = JPEG_MODE_LS, .bare = true}), JPEG_RST0));
    } else {
      EXPECT_ANY_THROW(marker_at(file, JPEG_DRI));
    }
  }
}

}  // namespace
}  // namespace lossless_files
