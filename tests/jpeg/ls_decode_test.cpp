#include <algorithm>
#include <filesystem>
#include <tuple>

#include "lossless_files.h"
#include "plain_ls_encoder.h"
#include "support/peer_avcodec.h"
#include "support/peer_charls.h"

namespace lossless_files {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";

byte_string grey_scan(uint8_t component, uint8_t near, const byte_string& data) {
  return joined({make_segment(JPEG_SOS, {1, component, 0, near, 0, 0}), data});
}

byte_string transform_segment(uint8_t number) {
  return make_segment(JPEG_APP8, {'m', 'r', 'f', 'x', number});
}

pxcr_image_ptr channel_of(const pxcr_image_ptr& image, int channel) {
  return make_picture(image->type, 1, image->width, image->height, [&](int x, int y, int) {
    return sample_at(image.get(), x * image->channels + channel, y);
  });
}

TEST(JpegLsDecode, ConformanceFiles) {
  SKIP_WITHOUT_CORPUS("jpeg-ls");
  const std::pair<std::string, std::string> cases[] = {{"t8c0", "test8.ppm"},
                                                       {"t8c1", "test8.ppm"},
                                                       {"t8c2", "test8.ppm"},
                                                       {"t16", "test16.pgm"},
                                                       {"t8nd", "test8bs2.pgm"}};
  const auto decoded = [](const std::string& name) {
    return decode(read_file(corpus_path("jpeg-ls/" + name)));
  };
  const auto picture = [](const std::string& name) { return read_pnm(corpus_path("jpeg-ls/" + name)); };
  for_each_isa([&] {
    for (const auto& [name, original] : cases) {
      EXPECT_TRUE(same_samples(decoded(name + "e0.jls").get(), picture(original).get())) << name;
      EXPECT_TRUE(same_samples(decoded(name + "e3.jls").get(), picture(original).get(), 3)) << name;
    }
  });
  EXPECT_TRUE(same_samples(decoded("t16e3.jls").get(), picture("t16e3.pgm").get()));
  EXPECT_FALSE(decoded("t8sse0.jls")) << "sub-sampled";
}

TEST(JpegLsDecode, AgreesWithThePeerAtEveryInterleaveNearAndRestart) {
  for (const int depth : {2, 4, 6, 8, 12, 16}) {
    const pxcr_image_ptr picture = varied_picture(3, depth);
    for (const std::string options : {"0 -m 1", "0 -z 5", "1 -z 1", "1 -z 5 -m 1", "2 -z 7", "2 -m 1"}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, -ls " + options);
      // The peer states its thresholds, which are T.87's defaults, only for near-lossless coding. Beyond 12
      // bits those differ from ours, and the decoder must find them.
      byte_string file = peer_encode(picture.get(), depth, "-ls " + options);
      const pxcr_image_ptr expected = peer_decode(file);
      EXPECT_TRUE(same_samples(decode(file).get(), expected.get()));
      if (options.ends_with("-m 1")) {
        EXPECT_TRUE(same_samples(decode(without_segment(file, JPEG_LSE)).get(), expected.get()));
      }
    }
  }
}

TEST(JpegLsDecode, ReadsThePhotographAsFfmpegWritesIt) {
  const pxcr_image_ptr photo = photograph_piece(PXCR_TYPE_U8, 3, 600, 400);
  const auto format = avcodec_format::jpeg_ls;
  EXPECT_TRUE(same_samples(decode(avcodec_encode(format, avcodec_picture_from(format, photo.get()))).get(),
                           photo.get()));
  // Without thresholds, which are then T.87's. The data is kept, in a buffer that grows.
  const pxcr_image_ptr deep = varied_picture(1, 16, 600, 400);
  const byte_string file = avcodec_encode_grey16(deep.get());
  EXPECT_ANY_THROW(marker_at(file, JPEG_LSE)) << "thresholds stated";
  EXPECT_GT(file.size(), 1 << 17);
  EXPECT_TRUE(same_samples(avcodec_decode_grey16(file).get(), deep.get()));
  EXPECT_TRUE(same_samples(decode(file).get(), deep.get()));
}

TEST(JpegLsDecode, EachScanHasItsOwnNearAndComponent) {
  const pxcr_image_ptr picture = varied_picture(3, 8);
  byte_string scans;
  std::array<pxcr_image_ptr, 3> expected;
  for (const auto& [channel, near] : {std::pair{2, 3}, {0, 0}, {1, 7}}) {
    const byte_string grey =
        peer_encode(channel_of(picture, channel).get(), 8, "-ls 0 -m " + std::to_string(near));
    expected[channel] = peer_decode(grey);
    scans = joined({scans, grey_scan(channel + 1, near, scan_data(grey))});
  }
  const pxcr_image_ptr image = decode(frame_around(JPEG_SOF55, 8, 3, picture->width, picture->height, scans));
  ASSERT_TRUE(image);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(same_samples(channel_of(image, c).get(), expected[c].get()));
}

// An even MAXVAL makes RANGE odd. There the codes of lossless coding, swapped where the bias is negative, run
// up to RANGE itself.
TEST(JpegLsDecode, HonoursAnyMaxvalAndReset) {
  for (const auto& [depth, maxval, reset] :
       {std::tuple{8, 200, 64}, {8, 5, 3}, {3, 6, 64}, {4, 10, 4}, {10, 600, 300}, {16, 40000, 40000}}) {
    SCOPED_TRACE(maxval);
    const pxcr_image_ptr source = varied_picture(1, depth, 300, 200);
    const pxcr_image_ptr picture = make_picture(
        source->type, 1, 300, 200,
        [&, levels = maxval + 1](int x, int y, int) { return sample_at(source.get(), x, y) % levels; });
    const plain_ls_encoder::settings settings{.maxval = maxval, .t1 = 2, .t2 = 4, .t3 = 5, .reset = reset};
    const byte_string file =
        frame_around(JPEG_SOF55, depth, 1, 300, 200,
                     joined({make_segment(JPEG_LSE, presets(maxval, 2, 4, 5, reset)),
                             grey_scan(1, 0, plain_ls_encoder(settings).encode(picture.get()))}));
    EXPECT_TRUE(same_samples(decode(file).get(), picture.get()));
    EXPECT_TRUE(same_samples(peer_decode(file).get(), picture.get()));
  }
}

// Our encoder once left them unstated, and coded with its own.
TEST(JpegLsDecode, UnstatedThresholdsBeyond12BitsAreOursOrThoseOfT87) {
  for (const int depth : {13, 14, 15, 16}) {
    SCOPED_TRACE(depth);
    const pxcr_image_ptr picture = varied_picture(3, depth);
    const byte_string ours =
        without_segment(encode_jpeg(picture.get(), {.mode = JPEG_MODE_LS, .depth = depth}), JPEG_LSE);
    EXPECT_TRUE(same_samples(decode(ours).get(), picture.get()));
    // Data that goes on after the picture fits neither.
    EXPECT_FALSE(decode(spliced(ours, ours.size() - 2, 0, {0x55, 0x55})));
    for (const char* interleave : {"0", "1 -z 3", "2"}) {
      const byte_string theirs = peer_encode(picture.get(), depth, std::string("-ls ") + interleave);
      EXPECT_TRUE(same_samples(decode(theirs).get(), picture.get())) << interleave;
    }
  }
  // Lines so long that our encoder restarted before each.
  const pxcr_image_ptr wide = make_picture(PXCR_TYPE_U16, 1, 32768, 3, [](int x, int y, int) {
    return x < 30000 ? 1000 + y : (x * 7919 + y * 104729) % 65536;
  });
  const byte_string ours =
      without_segment(encode_jpeg(wide.get(), {.mode = JPEG_MODE_LS, .depth = 16}), JPEG_LSE);
  EXPECT_NO_THROW(marker_at(ours, JPEG_DRI));
  EXPECT_TRUE(same_samples(decode(ours).get(), wide.get()));
}

// Small files of other encoders that leave T.87's thresholds unstated, and that our thresholds also read to
// the end of the data. The first two are near-lossless, which our encoder never wrote; the third has an Adobe
// segment, which it wrote only for four components; the last is laid out as ours were, and only its codes and
// the end of its data tell. The PNM files hold what their encoders read.
TEST(JpegLsDecode, UnstatedThresholdsAreThoseThatTheWholeDataFits) {
  for (const char* name :
       {"near2_16bit_1x11", "near2_14bit_restarts_1x11", "lossless_13bit_8x107", "lossless_16bit_6x6"}) {
    SCOPED_TRACE(name);
    const byte_string file = read_file(fixtures / (std::string(name) + ".jls"));
    EXPECT_ANY_THROW(marker_at(file, JPEG_LSE)) << "thresholds stated";
    EXPECT_TRUE(same_samples(decode(file).get(), read_pnm(fixtures / (std::string(name) + ".pgm")).get()));
  }
  // Where either fits, the same samples leave no doubt: a flat picture is all runs, whatever the thresholds.
  const pxcr_image_ptr flat = make_picture(PXCR_TYPE_U16, 1, 5, 3, [](int, int, int) { return 9000; });
  EXPECT_TRUE(same_samples(decode(peer_encode(flat.get(), 14, "-ls 0")).get(), flat.get()));
}

// A picture so small that both thresholds read all its data, into different samples: nothing says which.
TEST(JpegLsDecode, RefusesDataThatBothThresholdsFitWithDifferentSamples) {
  const byte_string file = read_file(fixtures / "lossless_14bit_4x2.jls");
  const pxcr_image_ptr expected = read_pnm(fixtures / "lossless_14bit_4x2.pgm");
  EXPECT_FALSE(decode(file));
  const pxcr_image_ptr standard =
      decode(with_segment_before_scan(file, JPEG_LSE, presets(0, 18, 67, 276, 0)));
  const pxcr_image_ptr own = decode(with_segment_before_scan(file, JPEG_LSE, presets(0, 66, 259, 1092, 0)));
  EXPECT_TRUE(same_samples(standard.get(), expected.get()));
  ASSERT_TRUE(own);
  EXPECT_FALSE(same_samples(own.get(), expected.get()));
  // Our encoder wrote no LSE segment, not even one that leaves every value to the default, and named no
  // colour transform, not even none: with either, the thresholds are T.87's.
  for (const byte_string& added : {make_segment(JPEG_LSE, presets(0, 0, 0, 0, 0)), transform_segment(0)}) {
    EXPECT_TRUE(same_samples(decode(spliced(file, 2, 0, added)).get(), expected.get()));
  }
}

// T.87 gives one component no interleaving, but the `jpeg` program writes a grey picture so when asked, and
// codes a sample-interleaved one as such.
TEST(JpegLsDecode, OneComponentScansOfAnyInterleaveReadAsThePeerReadsThem) {
  for (const int depth : {8, 12, 16}) {
    const pxcr_image_ptr picture = varied_picture(1, depth);
    for (const std::string options : {"1", "2", "1 -z 3", "2 -z 3", "2 -m 2", "2 -z 5 -m 1"}) {
      SCOPED_TRACE(std::to_string(depth) + " bits, -ls " + options);
      const byte_string file = peer_encode(picture.get(), depth, "-ls " + options);
      EXPECT_EQ(file[marker_at(file, JPEG_SOS) + 8], options[0] - '0') << "ILV";
      EXPECT_TRUE(same_samples(decode(file).get(), peer_decode(file).get()));
    }
  }
}

TEST(JpegLsDecode, ScansReadTwiceSurviveBadLuck) {
  const pxcr_image_ptr picture = varied_picture(3, 16, 12, 20);
  const byte_string file =
      without_segment(encode_jpeg(picture.get(), {.mode = JPEG_MODE_LS, .depth = 16}), JPEG_LSE);
  pxcr_image_ptr slowly = jpeg_decoding(file, 1).decode();
  ASSERT_TRUE(slowly);
  slowly->type = PXCR_TYPE_U16;
  EXPECT_TRUE(same_samples(slowly.get(), picture.get()));
  fail_each_allocation([&] {
    const pxcr_image_ptr image = decode(file);
    EXPECT_TRUE(!image || same_samples(image.get(), picture.get()));
    return image != nullptr;
  });
  for (size_t length = 0; length < file.size() - 2; ++length) EXPECT_FALSE(decode(first_bytes(file, length)));
}

// Files of CharLS, whose encoder can transform R, G and B before coding and name the transform in an APP8
// segment. FFmpeg undoes the transforms in line-interleaved frames too; it reads no sample-interleaved ones.
TEST(JpegLsDecode, UndoesTheColourTransformThatTheEncoderNames) {
  const pxcr_image_ptr source = read_pnm(fixtures / "hp_source_8bit_16x8.ppm");
  const byte_string untransformed = encode_jpeg(source.get(), {.mode = JPEG_MODE_LS});
  for (const std::string transform : {"hp1", "hp2", "hp3"}) {
    for (const std::string interleave : {"line", "sample"}) {
      SCOPED_TRACE(transform + " by " + interleave);
      const byte_string file = read_file(fixtures / (transform + "_" + interleave + "_8bit_16x8.jls"));
      EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(file).decoder.get()), PXCR_FORMAT_RGB);
      EXPECT_TRUE(same_samples(decode(file).get(), source.get()));
      for (const pxcr_format format :
           {PXCR_FORMAT_AS_STORED, PXCR_FORMAT_GREY, PXCR_FORMAT_BGR, PXCR_FORMAT_ABGR, PXCR_FORMAT_RGBA}) {
        EXPECT_TRUE(same_samples(decode(file, format).get(), decode(untransformed, format).get())) << format;
      }
    }
    const byte_string line = read_file(fixtures / (transform + "_line_8bit_16x8.jls"));
    EXPECT_TRUE(same_samples(avcodec_picture_to_rgb(avcodec_decode(avcodec_format::jpeg_ls, line)).get(),
                             source.get()));
    EXPECT_TRUE(same_samples(decode(read_file(fixtures / (transform + "_line_16bit_5x3.jls"))).get(),
                             read_pnm(fixtures / "hp_source_16bit_5x3.ppm").get()));
  }
  // Cut short: the rows that every component has reached, and blank ones below.
  const byte_string file = read_file(fixtures / "hp2_line_8bit_16x8.jls");
  const samples whole = samples_of(source);
  const samples cut = samples_of(decode(first_bytes(file, file.size() / 2)));
  const size_t row = 3 * source->width;
  ASSERT_EQ(cut.size(), whole.size());
  EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 2 * row, whole.begin()));
  EXPECT_EQ(std::count(cut.end() - 2 * row, cut.end(), 0), 2 * row);
}

// Where the encoders and decoders that know the transforms do not agree, or none writes such a frame.
TEST(JpegLsDecode, GivesNoImageForAColourTransformThatItCannotUndo) {
  const byte_string hp1 = read_file(fixtures / "hp1_line_8bit_16x8.jls");
  const byte_string untransformed = without_segment(hp1, JPEG_APP8);
  const auto named = [](const byte_string& file, const byte_string& contents) {
    return spliced(file, 2, 0, make_segment(JPEG_APP8, contents));
  };
  const auto ours = [](int channels, int depth) {
    return encode_jpeg(varied_picture(channels, depth).get(), {.mode = JPEG_MODE_LS, .depth = depth});
  };
  const std::pair<const char*, byte_string> cases[] = {
      // CharLS writes the segment but does not transform such a frame; FFmpeg undoes the transform all the
      // same.
      {"not interleaved", read_file(fixtures / "hp1_none_8bit_16x8.jls")},
      {"transform 4", patched(hp1, JPEG_APP8, 8, {4})},
      // CharLS passes over such a segment, FFmpeg reads its number.
      {"a byte beyond the number", named(untransformed, {'m', 'r', 'f', 'x', 1, 0})},
      {"near-lossless", patched(hp1, JPEG_SOS, 11, {1})},
      {"MAXVAL below the range", with_segment_before_scan(hp1, JPEG_LSE, presets(254, 0, 0, 0, 0))},
      {"one component", named(ours(1, 8), {'m', 'r', 'f', 'x', 1})},
      {"four components", named(ours(4, 8), {'m', 'r', 'f', 'x', 2})},
      {"12 bits", named(ours(3, 12), {'m', 'r', 'f', 'x', 3})},
  };
  for (const auto& [what, file] : cases) {
    EXPECT_FALSE(decode(file)) << what;
    EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(file).decoder.get()), PXCR_FORMAT_AS_STORED) << what;
  }
  // A segment without a number names none, as CharLS and FFmpeg read it; once the frame is complete, one has
  // nothing to transform.
  const pxcr_image_ptr as_coded = decode(untransformed);
  EXPECT_TRUE(same_samples(decode(named(untransformed, {'m', 'r', 'f', 'x'})).get(), as_coded.get()));
  EXPECT_TRUE(
      same_samples(decode(spliced(untransformed, untransformed.size() - 2, 0, transform_segment(1))).get(),
                   as_coded.get()));
}

// CharLS codes some errors without reducing them modulo RANGE where MAXVAL is below 2^P - 1. It reads its own
// files back, but T.87 allows no such code, and other decoders read them otherwise: they give no image. Files
// that it codes as T.87 asks read as it reads them, with RESET beyond 255 too, where T.87 allows it.
TEST(JpegLsDecode, RefusesCodesThatT87Forbids) {
  const pxcr_image_ptr three = make_picture(PXCR_TYPE_U8, 1, 1, 1, [](int, int, int) { return 3; });
  const byte_string tiny = charls_encode(three.get(), {.depth = 3, .maxval = 3});
  EXPECT_TRUE(same_samples(charls_decode(tiny).get(), three.get()));
  EXPECT_TRUE(same_samples(peer_decode(tiny).get(), three.get()));
  EXPECT_FALSE(decode(tiny)) << "a mapped error of 5 where RANGE is 4";

  const pxcr_image_ptr twelve = varied_picture(1, 12, 40, 30);
  const byte_string deep = charls_encode(twelve.get(), {.depth = 16, .maxval = 4095});
  EXPECT_TRUE(same_samples(charls_decode(deep).get(), twelve.get()));
  EXPECT_FALSE(decode(deep));
  // Even in the line where the data of a cut stream runs out, a code before the cut counts.
  const pxcr_image_ptr line =
      make_picture(PXCR_TYPE_U8, 1, 400, 1, [](int x, int, int) { return x == 0 ? 3 : x * x % 4; });
  const byte_string long_line = charls_encode(line.get(), {.depth = 3, .maxval = 3});
  EXPECT_TRUE(same_samples(charls_decode(long_line).get(), line.get()));
  EXPECT_FALSE(decode(first_bytes(long_line, long_line.size() / 2)));

  for (const charls_settings& settings : {charls_settings{.depth = 8, .near = 1},
                                          {.depth = 10, .near = 2, .interleave = 1},
                                          {.depth = 12, .reset = 876},
                                          {.depth = 16, .reset = 20000, .interleave = 1}}) {
    SCOPED_TRACE(settings.depth);
    const pxcr_image_ptr picture = varied_picture(settings.interleave ? 3 : 1, settings.depth, 40, 30);
    const byte_string file = charls_encode(picture.get(), settings);
    const pxcr_image_ptr expected = charls_decode(file);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(same_samples(decode(file).get(), expected.get()));
  }
  // Noise has few runs, but its regular contexts are met far more than 255 times.
  const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_U16, 1, 200, 100, 12);
  EXPECT_TRUE(
      same_samples(decode(charls_encode(noise.get(), {.depth = 12, .reset = 300})).get(), noise.get()));
}

// Without thresholds and beyond 12 bits, a frame laid out as ours were is read both ways, and a cut one could
// fit by chance with ours: every code valid, and ending just where the data does.
TEST(JpegLsDecode, ACutFrameReadBothWaysGivesNoImage) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const pxcr_image_ptr picture = noise_picture(PXCR_TYPE_U16, 1, 4, 4, 16, seed);
    // Its LSE segment states T.87's defaults, which it then leaves to the decoder.
    const byte_string file = without_segment(charls_encode(picture.get(), {.depth = 16}), JPEG_LSE);
    EXPECT_TRUE(same_samples(decode(file).get(), picture.get()));
    for (size_t length = marker_at(file, JPEG_SOS); length < file.size() - 2; ++length)
      EXPECT_FALSE(decode(first_bytes(file, length))) << seed << ", cut to " << length;
  }
}

// Data that stops at a marker before its lines are decoded leaves lines blank that it was to hold: a restart
// marker met early, an interval whose data goes on past its lines, an EOI after data that runs out, or bytes
// like a marker amid the data. Only a stream that is cut short gives its lines so far.
TEST(JpegLsDecode, RefusesDataThatStopsAtAMarkerBeforeItsLines) {
  const pxcr_image_ptr picture = varied_picture(3, 8, 32, 32);
  for (const char* interleave : {"0", "1", "2"}) {
    SCOPED_TRACE(interleave);
    const byte_string file = peer_encode(picture.get(), 8, std::string("-ls ") + interleave + " -z 8");
    EXPECT_TRUE(same_samples(decode(file).get(), picture.get()));
    EXPECT_FALSE(decode(patched(file, JPEG_DRI, 4, {1, 0}))) << "markers early";
    EXPECT_FALSE(decode(patched(file, JPEG_DRI, 4, {0, 4}))) << "markers late";
  }
  const byte_string file = peer_encode(picture.get(), 8, "-ls 1 -z 8");
  const byte_string half = first_bytes(file, file.size() / 2);
  const pxcr_image_ptr cut = decode(half);
  ASSERT_TRUE(cut);
  const auto rows = [](const pxcr_image_ptr& image, int count) {
    return pxcr_image_ptr(pxcr_image_create_sub(image.get(), 0, 0, image->width, count));
  };
  EXPECT_TRUE(same_samples(rows(cut, 8).get(), rows(picture, 8).get()));
  EXPECT_FALSE(decode(joined({half, {0xFF, JPEG_EOI}})));

  const pxcr_image_ptr deep = varied_picture(1, 12, 64, 64);
  const byte_string whole = peer_encode(deep.get(), 12, "-ls 0");
  EXPECT_TRUE(same_samples(decode(whole).get(), deep.get()));
  EXPECT_FALSE(decode(spliced(whole, whole.size() / 2, 2, {0xFF, 0x90})));
}

TEST(JpegLsDecode, AppliesTheMappingTableThatTheScanSelects) {
  const pxcr_image_ptr indices = make_picture(PXCR_TYPE_U8, 1, 3, 1, [](int x, int, int) { return 3 - x; });
  byte_string file = encode_jpeg(indices.get(), {.mode = JPEG_MODE_LS, .depth = 2});
  const auto add_table = [&](const byte_string& table) {
    file = with_segment_before_scan(file, JPEG_LSE, joined({{2}, table}));
  };
  const auto mapped = [&](uint8_t selector, pxcr_format format = PXCR_FORMAT_AUTO) {
    return samples_of(decode(patched(file, JPEG_SOS, 6, {selector}), format));
  };
  // The header tells the channels that the decoding gives, or would give if the table had every entry.
  const auto header_channels = [&](uint8_t selector) {
    const jpeg_decoding decoding(patched(file, JPEG_SOS, 6, {selector}));
    return pxcr_image_ptr(jpeg_decode_get_size(decoding.decoder.get()))->channels;
  };
  add_table({5, 3, 0, 0, 0, 10, 11, 12, 20, 21, 22, 30, 31, 32});
  add_table({200, 4, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xD9, 0xFF, 0});
  add_table({6, 1, 7, 8, 9});
  EXPECT_EQ(mapped(5), (samples{30, 31, 32, 20, 21, 22, 10, 11, 12}));
  EXPECT_EQ(mapped(5, PXCR_FORMAT_ABGR), (samples{255, 32, 31, 30, 255, 22, 21, 20, 255, 12, 11, 10}));
  EXPECT_EQ(mapped(200), (samples{0xFF, 0xD9, 0xFF, 0, 5, 6, 7, 8, 1, 2, 3, 4}));
  EXPECT_EQ(mapped(0), (samples{3, 2, 1})) << "none selected";
  EXPECT_EQ(mapped(6), samples{}) << "an index without an entry";
  EXPECT_EQ(mapped(7), samples{}) << "not defined";
  EXPECT_EQ(std::vector({header_channels(5), header_channels(200), header_channels(0), header_channels(7)}),
            std::vector({3, 4, 1, 1}));
  add_table({0, 1, 6, 7, 8, 9});
  EXPECT_EQ(mapped(0), (samples{9, 8, 7}));

  file = encode_jpeg(indices.get(), {.mode = JPEG_MODE_LS, .depth = 9});
  add_table({1, 1, 0, 0, 1, 2, 3, 4, 0xFF, 0xFE});
  EXPECT_EQ(mapped(1), (samples{0xFFFE, 0x304, 0x102}));

  // Beyond 12 bits with thresholds unstated, which are then T.87's, since our encoder wrote no tables.
  const pxcr_image_ptr flat = make_picture(PXCR_TYPE_U8, 1, 3, 1, [](int, int, int) { return 2; });
  file = without_segment(encode_jpeg(flat.get(), {.mode = JPEG_MODE_LS, .depth = 13}), JPEG_LSE);
  add_table({1, 1, 0, 0, 1, 2, 3, 4, 0xFF, 0xFE});
  EXPECT_EQ(mapped(1), (samples{0x304, 0x304, 0x304}));
}

TEST(JpegLsDecode, RefusesWhatItCannotShow) {
  const byte_string file = encode_jpeg(varied_picture(3, 8).get(), {.mode = JPEG_MODE_LS});
  EXPECT_FALSE(decode(patched(file, JPEG_SOF55, 4, {17}))) << "precision";
  EXPECT_FALSE(decode(patched(file, JPEG_SOF55, 11, {0x21}))) << "sub-sampled";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 11, {128}))) << "NEAR";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 12, {3}))) << "ILV";
  EXPECT_FALSE(decode(patched(file, JPEG_SOS, 13, {1}))) << "point transform";
  EXPECT_FALSE(decode(with_segment_before_scan(file, JPEG_LSE, presets(256, 0, 0, 0, 0)))) << "MAXVAL";
  EXPECT_FALSE(decode(with_segment_before_scan(file, JPEG_LSE, {2, 1, 0, 9}))) << "entries of no width";
  const byte_string oversize = with_segment_before_scan(file, JPEG_LSE, {4, 2, 0, 45, 0, 22});
  EXPECT_FALSE(decode(patched(oversize, JPEG_SOF55, 5, {0, 0}))) << "height in an LSE segment";
}

}  // namespace
}  // namespace lossless_files
