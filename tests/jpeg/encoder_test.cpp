// The encoder's settings, marker segments and failures.

#include <cstdio>

#include "support/checks.h"
#include "support/jpeg_encoding.h"
#include "support/peer_jpeg.h"

namespace {

// The segments up to and including SOS, each from its marker code on.
std::vector<byte_string> segments_of(const byte_string& file) {
  // Scanning starts after the two bytes of SOI. A length counts its own two bytes but not the
  // marker, hence the + 2, and at() throws if the file ends before a length is complete.
  std::vector<byte_string> segments;
  for (size_t at = 2; segments.empty() || segments.back()[0] != 0xDA;) {
    const size_t end = at + 2 + (file.at(at + 2) << 8 | file.at(at + 3));
    segments.emplace_back(file.begin() + at + 1, file.begin() + end);
    at = end;
  }
  return segments;
}

// In hexadecimal; the tables only by their marker code and id.
std::string outline_of(const byte_string& file) {
  std::string outline;
  for (const byte_string& segment : segments_of(file)) {
    const bool table = segment[0] == 0xDB || segment[0] == 0xC4;
    // The length fills bytes 1 and 2, so byte 3 holds the id, with the class in its high half for
    // DHT: AC table 1 gives "C411".
    for (const uint8_t byte : table ? byte_string{segment[0], segment[3]} : segment) {
      outline += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
    }
    outline += ' ';
  }
  return outline;
}

// 258 by 17 is 0x0102 by 0x0011, so swapped bytes or swapped dimensions would show in a frame
// header.
pxcr_image_ptr noise(int channels, pxcr_type type = PXCR_TYPE_U8,
                     pxcr_format format = PXCR_FORMAT_AS_STORED) {
  pxcr_image_ptr image = noise_picture(type, channels, 258, 17, 8);
  image->format = format;
  return image;
}

constexpr jpeg_settings EVERY_PATH[] = {{.quality = 95},
                                        {.quality = 95, .optimise = true},
                                        {.mode = JPEG_MODE_LOSSLESS},
                                        {.mode = JPEG_MODE_LOSSLESS, .optimise = true},
                                        {.mode = JPEG_MODE_LS}};

// The usual scaling formula changes at 50, so 49 and 50 test both branches. Scan data is not
// compared, only what leads up to it.
TEST(JpegEncoder, DefaultHeadersAreThoseOfThePeer) {
  for (const int channels : {1, 3}) {
    const pxcr_image_ptr image = noise(channels);
    for (const int quality : {49, 50, 75, 95}) {
      EXPECT_EQ(segments_of(encode_jpeg(image.get(), {.quality = quality})),
                segments_of(peer_jpeg_encode(image.get(), {.quality = quality})));
    }
  }
}

TEST(JpegEncoder, QualityIsCappedAt95AndDivisorsAt127) {
  const pxcr_image_ptr image = noise(3);
  const auto with = [&](int quality) { return encode_jpeg(image.get(), {.quality = quality}); };
  EXPECT_EQ(with(96), with(95));
  EXPECT_EQ(with(INT32_MAX), with(95));
  EXPECT_EQ(with(0), with(1));
  // Segment 0 is JFIF and segment 1 the first DQT. Its length and id bytes are not 127, so the
  // count of 64 means that each divisor is at the cap.
  EXPECT_EQ(std::ranges::count(segments_of(with(1))[1], 127), 64);
}

TEST(JpegEncoder, EachKindOfFrameHasItsSegments) {
  const auto outline = [](const pxcr_image_ptr& image, const jpeg_settings& settings) {
    return outline_of(encode_jpeg(image.get(), settings));
  };
  const std::string jfif = "E000104A46494600010100000100010000 ";
  // Ends half a byte early: each expectation below adds the last digit of the transform, 2 for the
  // DCT frame and 0 for the lossless one.
  const std::string adobe = "EE000E41646F62650064000000000";
  // The depth of 5 does not show: 16-bit samples give a header of 0C, twelve bits. The sampling
  // byte 21 of component 1 is the 4:2:2 rate, two across and one down.
  EXPECT_EQ(
      outline(noise(3, PXCR_TYPE_S16), {.rate = JPEG_RATE_422, .depth = 5}),
      jfif +
          "DB00 DB01 C100110C0011010203012100021101031101 C400 C410 C401 C411 DA000C03010002110311003F00 ");
  // The fourth component shares table 0 with the first, while the middle two use table 1.
  EXPECT_EQ(outline(noise(4, PXCR_TYPE_U8, PXCR_FORMAT_CMYK), {}),
            jfif + adobe +
                "2 DB00 DB01 C00014080011010204011100021101031101041100 C400 C410 C401 C411 "
                "DA000E040100021103110400003F00 ");
  // A depth of 1 is raised to 2. Lossless frames number their components from 0, share one Huffman
  // table and have no JFIF segment; the 06 in the scan header is the predictor.
  EXPECT_EQ(outline(noise(4, PXCR_TYPE_U8, PXCR_FORMAT_CMYK),
                    {.mode = JPEG_MODE_LOSSLESS, .depth = 1, .predictor = 6}),
            adobe + "0 C30014020011010204001100011100021100031100 C400 DA000E040000010002000300060000 ");
  // A depth of 20 is lowered to 16, hex 10, and the predictor is 1 when none is set.
  EXPECT_EQ(outline(noise(1, PXCR_TYPE_U16), {.mode = JPEG_MODE_LOSSLESS, .depth = 20}),
            "C3000B100011010201001100 C400 DA0008010000010000 ");
  // The rate, which is set after the mode, must not reach the header.
  EXPECT_EQ(outline(noise(3), {.mode = JPEG_MODE_LS, .rate = JPEG_RATE_420}),
            "F70011080011010203011100021100031100 DA000C03010002000300000100 ");
}

TEST(JpegEncoder, WithoutMarkersOnlyTheScanIsWritten) {
  const pxcr_image_ptr grey = make_picture(PXCR_TYPE_U8, 1, 16, 16, [](int, int, int) { return 128; });
  // Four blocks without any coefficients: each is 00 for a DC difference of zero and 1010 for the
  // end of the block, and 4 * 6 bits fill three bytes exactly.
  EXPECT_EQ(encode_jpeg(grey.get(), {.bare = true}), (byte_string{0x28, 0xA2, 0x8A}));
  const pxcr_image_ptr image = noise(3, PXCR_TYPE_U16, PXCR_FORMAT_CMYK);
  for (jpeg_settings settings : EVERY_PATH) {
    const byte_string file = encode_jpeg(image.get(), settings);
    size_t header = 2;
    // The 1 is the 0xFF that segments_of leaves out. What lies between this header and the two
    // bytes of EOI must equal the bare output.
    for (const byte_string& segment : segments_of(file)) header += 1 + segment.size();
    settings.bare = true;
    EXPECT_EQ(encode_jpeg(image.get(), settings), byte_string(file.begin() + header, file.end() - 2));
  }
}

TEST(JpegEncoder, RefusedSettingsChangeNothingAndModesCannotBeUndone) {
  const pxcr_image_ptr image = noise(3);
  const jpeg_encoder_ptr encoder = new_jpeg_encoder({.rate = JPEG_RATE_422, .predictor = 4});
  for (const int bad : {-1, 0, 4}) EXPECT_EQ(jpeg_encode_set_rate(encoder.get(), bad), 1);
  for (const int bad : {0, 8}) EXPECT_EQ(jpeg_encode_set_predictor(encoder.get(), bad), 1);
  for (const int bad : {-1, 3}) EXPECT_EQ(jpeg_encode_set_mode(encoder.get(), bad), 1);
  EXPECT_EQ(jpeg_encode_set_mode(encoder.get(), JPEG_MODE_LOSSLESS), 0);
  // Returns success yet has no effect: the last comparison still finds a lossless file. The rate
  // is refused from here on, even a valid one.
  EXPECT_EQ(jpeg_encode_set_mode(encoder.get(), JPEG_MODE_DCT), 0);
  EXPECT_EQ(jpeg_encode_set_rate(encoder.get(), JPEG_RATE_420), 1);

  memory_stream stream;
  // Null arguments fail without writing and without resetting the encoder, so the call after them
  // still uses lossless mode and predictor 4.
  EXPECT_EQ(encode_jpeg_into(stream, nullptr, encoder.get()), 1);
  EXPECT_EQ(jpeg_encode(nullptr, image.get(), encoder.get()), 1);
  EXPECT_EQ(encode_jpeg_into(stream, image.get(), encoder.get()), 0);
  EXPECT_EQ(stream.bytes, encode_jpeg(image.get(), {.mode = JPEG_MODE_LOSSLESS, .predictor = 4}));
}

// Encodes again with an encoder that has just failed. Equal bytes show that the failure dropped
// the earlier settings and left the encoder usable.
void expect_defaults(jpeg_encoder* encoder) {
  const pxcr_image_ptr image = noise(3);
  memory_stream stream;
  EXPECT_EQ(encode_jpeg_into(stream, image.get(), encoder), 0);
  EXPECT_EQ(stream.bytes, encode_jpeg(image.get()));
}

TEST(JpegEncoder, WhatCannotBeEncodedIsRefusedBeforeAnyByte) {
  struct refusal {
    pxcr_type type;
    int channels, width, height, depth;
  };
  // Each entry breaks one rule: channel count, sample type, 16-bit with four channels, a side over
  // the 65535 that two header bytes can hold, or a negative depth.
  for (const refusal& bad : {refusal{PXCR_TYPE_U8, 2, 8, 8, 0},
                             {PXCR_TYPE_BIT, 1, 8, 8, 0},
                             {PXCR_TYPE_S32, 1, 8, 8, 0},
                             {PXCR_TYPE_F32, 3, 8, 8, 0},
                             {PXCR_TYPE_U16, 4, 8, 8, 0},
                             {PXCR_TYPE_U8, 1, 65536, 1, 0},
                             {PXCR_TYPE_U8, 1, 1, 65536, 0},
                             {PXCR_TYPE_U8, 1, 8, 8, -1}}) {
    const pxcr_image_ptr image(pxcr_image_create_zeroed(bad.type, bad.channels, bad.width, bad.height));
    // Quality 10 and optimised tables differ from the defaults, so settings that survived the
    // refusal would change the output of expect_defaults.
    const jpeg_encoder_ptr encoder = new_jpeg_encoder({.quality = 10, .depth = bad.depth, .optimise = true});
    memory_stream stream;
    EXPECT_EQ(encode_jpeg_into(stream, image.get(), encoder.get()), 1);
    EXPECT_TRUE(stream.bytes.empty());
    expect_defaults(encoder.get());
  }
}

TEST(JpegEncoder, ShortWritesLoseNothingAndAFullStreamFails) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U16, 3, 130, 33, 12);
  for (const jpeg_settings& settings : EVERY_PATH) {
    const byte_string file = encode_jpeg(image.get(), settings);
    memory_stream slow{.piece_limit = 7};
    EXPECT_EQ(encode_jpeg_into(slow, image.get(), new_jpeg_encoder(settings).get()), 0);
    EXPECT_EQ(slow.bytes, file);

    // Room for nothing, for a part, and for all but the last byte of EOI, so even an error in the
    // final write must be returned. 5000 has to stay below the size of each file.
    for (const int64_t capacity : {int64_t{0}, int64_t{5000}, std::ssize(file) - 1}) {
      const jpeg_encoder_ptr encoder = new_jpeg_encoder(settings);
      memory_stream full{.capacity = capacity};
      EXPECT_EQ(encode_jpeg_into(full, image.get(), encoder.get()), 1);
      expect_defaults(encoder.get());
    }
  }
}

TEST(JpegEncoder, AnyAllocationMayFail) {
  const pxcr_image_ptr image = noise(3);
  for (const jpeg_settings& settings : EVERY_PATH) {
    const byte_string file = encode_jpeg(image.get(), settings);
    fail_each_allocation([&] {
      const jpeg_encoder_ptr encoder = new_jpeg_encoder(settings);
      memory_stream stream;
      const bool encoded = encoder && encode_jpeg_into(stream, image.get(), encoder.get()) == 0;
      // A failed run must leave the stream empty, so whatever can run out of memory has to be
      // allocated before the first byte is written.
      EXPECT_EQ(stream.bytes, encoded ? file : byte_string());
      return encoded;
    });
  }
}

// One row of samples takes 65535 * 3 * 2 = 393210 bytes, so the limit rules out holding even a
// single whole row at that width. The image is made before the watch begins.
TEST(JpegEncoder, TheWidestImageNeedsLittleMemory) {
  const pxcr_image_ptr image(pxcr_image_create_zeroed(PXCR_TYPE_U16, 3, 65535, 9));
  EXPECT_LT(
      watch_heap([&] { EXPECT_FALSE(encode_jpeg(image.get(), {.optimise = true}).empty()); }).peak_bytes,
      200000);
}

TEST(JpegEncoder, WritesAFileWithTheDefaultsAndReportsAFullDisk) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 3, 9, 9, 8);
  const scratch_folder folder;
  const auto encode_to = [&](const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // The result is taken before fclose. So small a file can sit in the stdio buffer, so the full
    // disk is noticed only if the encoder flushes before it returns.
    const int32_t result = jpeg_encode_file(file, image.get());
    if (file) std::fclose(file);
    return result;
  };
  EXPECT_EQ(encode_to(folder / "out.jpg"), 0);
  EXPECT_EQ(read_file(folder / "out.jpg"), encode_jpeg(image.get()));
  EXPECT_EQ(encode_to("/dev/full"), 1);
}

}  // namespace
