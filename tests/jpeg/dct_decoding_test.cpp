// The pixels of sequential and progressive DCT frames.

#include <array>
#include <utility>

#include "dct_files.h"
#include "support/checks.h"
#include "support/jpeg_decoding.h"
#include "support/peer_jpeg.h"

namespace {

// The filter argument that asks for interpolated chroma. agrees_with_peer compares against it to
// set the peer's own upsampling the same way.
constexpr int INTERPOLATE = 0;

// A new image whose channels are the given ones of `image`; -1 stands for opaque alpha.
pxcr_image_ptr pick_channels(const pxcr_image* image, const std::vector<int>& channels) {
  // Samples that are not 8 bits wide are taken as 12 bits, with 4095 as their greatest value.
  const int opaque = image->type == PXCR_TYPE_U8 ? 255 : 4095;
  // sample_at counts samples along a row, not pixels, so channel c of pixel x is at x * channels +
  // c.
  return make_picture(image->type, channels.size(), image->width, image->height, [&](int x, int y, int c) {
    return channels[c] < 0 ? opaque : sample_at(image, x * image->channels + channels[c], y);
  });
}

// Two measures work together. At 48 dB the root mean square error of 8-bit samples is about one
// level, which catches small errors spread over the picture; the tolerance of 6 then catches a
// single bad sample. If our decoder gives no image, the first measure is skipped and same_samples
// gets the null pointer.
testing::AssertionResult agrees_with_peer(const byte_string& file, int filter) {
  const pxcr_image_ptr ours = decode_jpeg(file, PXCR_FORMAT_AUTO, filter);
  const pxcr_image_ptr theirs = peer_jpeg_decode(file, filter == INTERPOLATE);
  if (ours && psnr(ours.get(), theirs.get()) < 48) {
    return testing::AssertionFailure() << psnr(ours.get(), theirs.get()) << " dB";
  }
  return same_samples(ours.get(), theirs.get(), 6);
}

TEST(JpegDct, ThePhotographAgreesWithThePeerOnEveryInstructionSet) {
  for (const char* name : {"flower.png.im_q85_420_R13B.jpg", "flower.png.im_q85_420_progr.jpg"}) {
    const byte_string file = read_file(photograph_file(name));
    EXPECT_GE(psnr(decode_jpeg(file).get(), peer_jpeg_decode(file).get()), 48) << name;
  }
  // Noise at full quality has the longest codes and magnitudes, and refinements with over 32 corrections.
  const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_U8, 3, 96, 64, 8);
  for (const bool progressive : {false, true}) {
    const byte_string file = peer_jpeg_encode(noise.get(), {.quality = 100, .progressive = progressive});
    EXPECT_TRUE(agrees_with_peer(file, INTERPOLATE));
    // The decode with the default choice of instructions is the reference, and the run for each
    // instruction set has to match it with no tolerance given.
    const pxcr_image_ptr best = decode_jpeg(file);
    for_each_isa([&] { EXPECT_TRUE(same_samples(decode_jpeg(file).get(), best.get())); });
  }
}

TEST(JpegDct, EverySamplingAndScanLayoutAgreesWithThePeer) {
  // The first four ratios have chroma at one block per MCU. The later lists name each component,
  // so that Cb and Cr differ from each other or luma is not the largest.
  for (const char* sampling :
       {"1x1", "2x1", "2x2", "1x2", "3x1", "4x2", "2x2,2x1,1x2", "1x1,2x2,1x1", "4x1,2x1,2x1"}) {
    // An empty script puts all components in one scan. The others give each component a scan of
    // its own, or send the chroma pair before luma, so pixels cannot be finished until the last
    // scan is in.
    for (const char* script : {"", "0; 1; 2;", "1 2; 0;"}) {
      // 67 x 35 ends inside an MCU in both directions for these samplings, and 1 x 1 is nearly all
      // padding.
      for (const auto& [width, height] : {std::pair{67, 35}, {1, 1}}) {
        const byte_string file = cjpeg(std::string("-restart 3B -sample ") + sampling, width, height, script);
        // Both sides repeat chroma here, so the comparison tests the block layout and not the
        // interpolation.
        const pxcr_image_ptr ours = decode_jpeg(file, PXCR_FORMAT_RGB, JPEG_FILTER_REPLICATE);
        EXPECT_TRUE(same_samples(ours.get(), peer_jpeg_decode(file, false).get(), 4))
            << sampling << ", scans " << script << ", width " << width;
      }
    }
  }
  EXPECT_TRUE(agrees_with_peer(cjpeg("-sample 2x1", 201, 99), INTERPOLATE));
  // A scan of one component has one block per MCU whatever its sampling factors, so 2x2 must not
  // change how a grey file is laid out.
  EXPECT_TRUE(agrees_with_peer(cjpeg("-grayscale -sample 2x2", 201, 99), INTERPOLATE));
  EXPECT_TRUE(agrees_with_peer(cjpeg("-grayscale -sample 2x2 -progressive", 201, 99), INTERPOLATE));
}

TEST(JpegDct, ComponentsThatShareAnIdentifierKeepTheirOwnTables) {
  const byte_string file = cjpeg("");
  byte_string alike = file;
  for (const int c : {1, 2}) {
    // In the frame header the component entries start at offset 10 and take three bytes each; in
    // the scan header they start at 5 and take two. Offsets 13 and 16, then 7 and 9, hold the
    // identifiers of the second and third components. With all three equal to 1, the decoder has
    // to tell them apart by their order.
    alike = patched(patched(alike, JPEG_SOF0, 10 + 3 * c, {1}), JPEG_SOS, 5 + 2 * c, {1});
  }
  EXPECT_TRUE(same_samples(decode_jpeg(alike).get(), decode_jpeg(file).get()));
}

TEST(JpegDct, EveryProgressionGivesTheSamePicture) {
  // The first script splits the spectrum alone. The second also sends bits in stages: luma AC
  // starts without its three lowest bits and gains them one by one, with the band cut at different
  // places each time. It also sends coefficients 9 to 63 of component 1 before 1 to 8.
  const char* scripts[] = {
      "0: 0 0 0 0; 1: 0 0 0 0; 2: 0 0 0 0; 0: 1 63 0 0; 1: 1 63 0 0; 2: 1 63 0 0;",
      "1 2: 0 0 0 1; 0: 0 0 0 2; 0: 0 0 2 1; 0 2: 0 0 1 0; 1: 0 0 1 0; 2: 1 63 0 0; 1: 9 63 0 1; 1: 1 8 0 1;"
      "1: 1 63 1 0; 0: 1 63 0 3; 0: 1 1 3 2; 0: 2 63 3 2; 0: 1 63 2 1; 0: 1 20 1 0; 0: 21 63 1 0;",
  };
  for (const std::string sampling : {"-sample 1x1", "-sample 2x1", "-sample 2x2"}) {
    const byte_string plain = cjpeg(sampling + " -progressive", 112, 80);
    EXPECT_TRUE(agrees_with_peer(plain, INTERPOLATE)) << sampling;
    for (const char* script : scripts) {
      for (const char* restart : {"", " -restart 5B"}) {
        // A restart cuts runs of empty blocks short and resets the DC prediction, so every kind of
        // scan has to resume properly after one.
        const byte_string file = cjpeg(sampling + restart, 112, 80, script);
        // All these files hold the same coefficients in a different order, so the pictures must be
        // equal, without the tolerance that the peer needs.
        EXPECT_TRUE(same_samples(decode_jpeg(file).get(), decode_jpeg(plain).get()))
            << sampling << restart << script;
      }
    }
  }
}

TEST(JpegDct, TwelveBitsAgreeWithThePeer) {
  for (const auto& [channels, options] : {std::pair{1, ""}, {3, ""}, {3, "-z 2"}, {3, "-s 1x1,2x1,2x1"}}) {
    const byte_string file = jpeg_12_bits(options, channels, 77, 45);
    const pxcr_image_ptr ours = decode_jpeg(file);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->type, PXCR_TYPE_S16);
    // On a scale of 4095, 60 dB is a root mean square error of about 4 levels, a quarter of an
    // 8-bit level.
    EXPECT_GE(psnr(ours.get(), jpeg_program_decode(file).get(), 12), 60)
        << channels << " channels " << options;
  }
}

// An Adobe segment whose transform is 0 marks R, G and B. Every path and format takes them as they are.
TEST(JpegDct, ComponentsOfRgbAgreeWithThePeer) {
  const byte_string files[] = {cjpeg("-rgb", 67, 35), cjpeg("-rgb -sample 2x2 -restart 1", 67, 35),
                               cjpeg("-rgb -progressive", 67, 35), jpeg_12_bits("-c", 3, 67, 35)};
  for (const byte_string& file : files) {
    SCOPED_TRACE(&file - files);
    // The entry is recognised by its address. It needs the other reference decoder, because the
    // peer does not read 12 bits.
    const bool twelve_bits = &file == &files[3];
    const pxcr_image_ptr rgb = decode_jpeg(file, PXCR_FORMAT_AUTO, JPEG_FILTER_REPLICATE);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->format, PXCR_FORMAT_RGB);
    if (twelve_bits) {
      EXPECT_GE(psnr(rgb.get(), jpeg_program_decode(file).get(), 12), 60);
    } else {
      EXPECT_TRUE(same_samples(rgb.get(), peer_jpeg_decode(file, false).get(), 4));
      EXPECT_TRUE(agrees_with_peer(file, INTERPOLATE));
    }
    // Chroma is repeated, so that every request enlarges it alike.
    const auto is = [&](pxcr_format format, const pxcr_image* expected) {
      return same_samples(decode_jpeg(file, format, JPEG_FILTER_REPLICATE).get(), expected);
    };
    EXPECT_TRUE(is(PXCR_FORMAT_BGR, pick_channels(rgb.get(), {2, 1, 0}).get()));
    EXPECT_TRUE(is(PXCR_FORMAT_ARGB, pick_channels(rgb.get(), {-1, 0, 1, 2}).get()));
    EXPECT_TRUE(is(PXCR_FORMAT_ABGR, pick_channels(rgb.get(), {-1, 2, 1, 0}).get()));
    EXPECT_TRUE(is(PXCR_FORMAT_AS_STORED, rgb.get()));
    // The weights of BT.601, rounded down.
    const pxcr_image_ptr grey = make_picture(rgb->type, 1, 67, 35, [&](int x, int y, int) {
      const auto at = [&](int c) { return sample_at(rgb.get(), 3 * x + c, y); };
      // The weights add up to 1000, so white stays 255 or 4095. Pure red at 255 gives 76245 /
      // 1000, which is cut to 76.
      return (299 * at(0) + 587 * at(1) + 114 * at(2)) / 1000;
    });
    EXPECT_TRUE(is(PXCR_FORMAT_GREY, grey.get()));
  }
  // Any other transform, or none, keeps YCbCr.
  const byte_string rgb = cjpeg("-rgb", 67, 35);
  // Offset 15 of the Adobe segment is its transform byte. With a 1 there the same samples are
  // converted as YCbCr, and the result has to be far from the true picture.
  EXPECT_LT(psnr(decode_jpeg(patched(rgb, JPEG_APP14, 15, {1})).get(), peer_jpeg_decode(rgb).get()), 20);
}

// A JFIF segment says YCbCr, and other decoders let it win over an Adobe segment of transform 0. An APP0
// segment of another kind, or one too short for JFIF, leaves the Adobe segment's R, G and B.
TEST(JpegDct, JfifBesideAnAdobeSegmentMeansYcbcr) {
  // The identifier with its closing zero, version 1.1, no unit, a density of 1 x 1 and an empty
  // thumbnail: 14 bytes, the least that JFIF allows. The third case below is one byte short of it.
  const byte_string jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const struct {
    byte_string app0;
    pxcr_format colours;
  } cases[] = {
      {jfif, PXCR_FORMAT_YCBCR},
      {{'J', 'F', 'X', 'X', 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}, PXCR_FORMAT_RGB},
      {first_bytes(jfif, 13), PXCR_FORMAT_RGB},
  };
  for (const char* options : {"-rgb", "-rgb -progressive"}) {
    const byte_string rgb = cjpeg(options, 67, 35);
    for (const auto& [app0, colours] : cases) {
      SCOPED_TRACE(testing::Message() << options << ", APP0 of " << app0.size() << " bytes");
      // Inserts the segment at offset 2, right behind the SOI marker, and replaces nothing. The
      // Adobe segment stays in the file and comes later.
      const byte_string file = spliced(rgb, 2, 0, make_segment(JPEG_APP0, app0));
      EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(file).decoder.get()), colours);
      const pxcr_image_ptr ours = decode_jpeg(file, PXCR_FORMAT_RGB, JPEG_FILTER_REPLICATE);
      EXPECT_TRUE(same_samples(ours.get(), peer_jpeg_decode(file, false).get(), 4));
    }
  }
}

// The frame's components renamed, in its header and in every scan.
byte_string renamed(byte_string file, const byte_string& ids) {
  // Finds the frame header, SOF0 to SOF2. The search has no bound, so the file must contain one.
  size_t frame = 0;
  while (file[frame] != JPEG_MARKER_PREFIX || file[frame + 1] < JPEG_SOF0 || file[frame + 1] > JPEG_SOF2)
    ++frame;
  std::array<uint8_t, 256> names{};
  // The exchange writes the new identifier and returns the old one, which becomes the index of the
  // table. Renaming R, G, B to B, G, R thus stores 'B' under 'R' and 'R' under 'B'. The old
  // identifiers have to differ, or a later entry would replace an earlier one.
  for (size_t k = 0; k < ids.size(); ++k) names[std::exchange(file[frame + 10 + 3 * k], ids[k])] = ids[k];
  for (size_t at = frame; at + 4 < file.size(); ++at) {
    // Entropy-coded data has a 0 stuffed after each FF, so it cannot imitate a scan header. That
    // lets the search run on through the data to the later scans of a progressive file.
    if (file[at] != JPEG_MARKER_PREFIX || file[at + 1] != JPEG_SOS) continue;
    // The byte at offset 4 is the number of components in this scan, which may be fewer than in
    // the frame. The table selectors between the identifiers stay as they are.
    for (int k = 0; k < file[at + 4]; ++k) file[at + 5 + 2 * k] = names[file[at + 5 + 2 * k]];
  }
  return file;
}

// Where neither a JFIF nor an Adobe segment says what the components are, the identifiers 'R', 'G' and 'B'
// name R, G and B. Other identifiers leave YCbCr, and so does either segment when it says YCbCr.
TEST(JpegDct, IdentifiersRgbMeanRgbWhereNoSegmentSaysOtherwise) {
  const byte_string adobe_ycbcr = make_segment(JPEG_APP14, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1});
  for (const char* options : {"-rgb", "-rgb -progressive", "-rgb -sample 2x2 -restart 1"}) {
    // Without its Adobe segment the file is left with the identifiers R, G and B as the one sign
    // of its colours.
    const byte_string rgb = without_segment(cjpeg(options, 139, 50), JPEG_APP14);
    // The coded samples are the same in all five files. What changes is whether they are taken as
    // RGB or converted from YCbCr, and the letters in another order do not count as RGB.
    const struct {
      const char* name;
      byte_string file;
      pxcr_format colours;
    } cases[] = {
        {"R, G, B", rgb, PXCR_FORMAT_RGB},
        {"B, G, R", renamed(rgb, {'B', 'G', 'R'}), PXCR_FORMAT_YCBCR},
        {"1, 2, 3", renamed(rgb, {1, 2, 3}), PXCR_FORMAT_YCBCR},
        {"JFIF", with_jfif(rgb), PXCR_FORMAT_YCBCR},
        {"Adobe, YCbCr", spliced(rgb, 2, 0, adobe_ycbcr), PXCR_FORMAT_YCBCR},
    };
    for (const auto& [name, file, colours] : cases) {
      SCOPED_TRACE(testing::Message() << options << ", " << name);
      EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(file).decoder.get()), colours);
      const pxcr_image_ptr ours = decode_jpeg(file, PXCR_FORMAT_RGB, JPEG_FILTER_REPLICATE);
      EXPECT_TRUE(same_samples(ours.get(), peer_jpeg_decode(file, false).get(), 4));
    }
  }
  // 12 bits, which the peer does not read: the same components as those that an Adobe segment calls R, G and
  // B.
  const byte_string twelve_bits = jpeg_12_bits("-c", 3, 67, 35);
  const byte_string named = renamed(without_segment(twelve_bits, JPEG_APP14), {'R', 'G', 'B'});
  EXPECT_EQ(jpeg_decode_get_type(jpeg_decoding(named).decoder.get()), PXCR_FORMAT_RGB);
  EXPECT_TRUE(same_samples(decode_jpeg(named).get(), decode_jpeg(twelve_bits).get()));
}

// The 4:2:0 samples of a 24 x 40 frame enlarged by the triangle filter, with an edge at the frame's last own
// chroma column and row and below every `edge_rows` rows. Then converted to RGB.
pxcr_image_ptr interpolated_rgb(const byte_string& file, int edge_rows) {
  constexpr int columns = 12, rows = 20;
  // With chroma repeated, each stored chroma sample fills a 2 x 2 square, so the original 12 x 20
  // samples can be read back from every second pixel and row.
  const pxcr_image_ptr stored = decode_jpeg(file, PXCR_FORMAT_AS_STORED, JPEG_FILTER_REPLICATE);
  const auto chroma = [&](int x, int y, int c) {
    const int column = x / 2, row = y / 2;
    // An even x leans on the chroma column to its left and an odd x on the one to its right. At
    // the frame's edge the clamp makes the column its own neighbour.
    const int other_column = std::clamp(column + (x % 2 ? 1 : -1), 0, columns - 1);
    // With `edge_rows` of 40 just the last row, 19, is an edge. With 8 the rows 7 and 15 are edges
    // too, the ends of the bands of 16 luma rows.
    const bool at_bottom = (row + 1) % edge_rows == 0 || row + 1 == rows;
    // An edge stops the lower neighbour alone: the first row of a band still looks at the last row
    // of the band above.
    const int other_row = y % 2 ? row + !at_bottom : std::max(row - 1, 0);
    const auto blend = [&](int i) {
      // Six samples are two pixels of three channels, the distance between neighbouring chroma
      // samples in `stored`.
      return 3 * sample_at(stored.get(), 6 * i + c, 2 * row) +
             sample_at(stored.get(), 6 * i + c, 2 * other_row);
    };
    // The four samples weigh 9, 3, 3 and 1 sixteenths. The rounding term is 8 at an even x and 7
    // at an odd one, so exact halves go up and down in turn: a sum of 168, or 10.5, becomes 11 at
    // an even x and 10 at an odd one.
    return static_cast<uint8_t>((3 * blend(column) + blend(other_column) + 8 - x % 2) >> 4);
  };
  return make_picture(PXCR_TYPE_U8, 3, 24, 40, [&](int x, int y, int c) {
    const uint8_t luma = sample_at(stored.get(), 3 * x, y), cb = chroma(x, y, 1), cr = chroma(x, y, 2);
    uint8_t rgb[3];
    pxcr_jpeg_ycbcr_to_rgb(rgb, &luma, &cb, &cr, 1);
    return rgb[c];
  });
}

TEST(JpegDct, EachRequestKeepsItsOwnEdgesOfChromaInterpolation) {
  // Declared smaller than it is, so that the padding differs from the last row and column.
  const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_U8, 3, 32, 48, 8);
  // Offset 5 holds the height and then the width. At 4:2:0 both 32 x 48 and 24 x 40 take 2 x 3
  // MCUs, so the coded data still fit the smaller frame.
  const byte_string file = patched(peer_jpeg_encode(noise.get()), JPEG_SOF0, 5, {0, 40, 0, 24});
  const auto rgb_of = [&](pxcr_format format, const std::vector<int>& channels) {
    return pick_channels(decode_jpeg(file, format).get(), channels);
  };
  EXPECT_TRUE(same_samples(rgb_of(PXCR_FORMAT_RGB, {0, 1, 2}).get(), interpolated_rgb(file, 40).get()));
  EXPECT_TRUE(same_samples(rgb_of(PXCR_FORMAT_BGR, {2, 1, 0}).get(), interpolated_rgb(file, 40).get()));
  // Four channels are decoded band by band, so each MCU row ends in an edge for the row below it,
  // while three channels see the whole frame.
  EXPECT_TRUE(same_samples(rgb_of(PXCR_FORMAT_ARGB, {1, 2, 3}).get(), interpolated_rgb(file, 8).get()));

  // Tells whether asking for repeated chroma changes the picture. A false result does not say
  // which filter was used: progressive 2x2 files are held against the interpolating peer in
  // another test and agree.
  const auto heeds_filter = [](const byte_string& coded) {
    return !same_samples(decode_jpeg(coded).get(),
                         decode_jpeg(coded, PXCR_FORMAT_AUTO, JPEG_FILTER_REPLICATE).get());
  };
  EXPECT_FALSE(heeds_filter(cjpeg("-progressive")));
  EXPECT_FALSE(heeds_filter(jpeg_12_bits("-s 1x1,2x2,2x2")));
  EXPECT_TRUE(heeds_filter(jpeg_12_bits("-s 1x1,2x1,2x1")));
}

// A piece of the photograph of `width` x `height` in a picture of whole MCUs, blue beyond it.
pxcr_image_ptr framed_in_blue(pxcr_type type, int channels, int width, int height, int mcu_width,
                              int mcu_height) {
  const int depth = type == PXCR_TYPE_U8 ? 8 : 12;
  const pxcr_image_ptr piece = photograph_piece(type, channels, width, height, depth);
  // Full blue is far from most of the photograph in both chroma channels, so even a small share of
  // it in the last columns or rows exceeds the tolerance. The fourth channel is 0 beyond the
  // piece.
  const int blue[] = {0, 0, (1 << depth) - 1, 0};
  // Rounds a size up to whole MCUs: 184 becomes 192 and 110 becomes 112 for an MCU of 16.
  const auto whole_mcus = [](int size, int mcu) { return (size + mcu - 1) / mcu * mcu; };
  return make_picture(
      type, channels, whole_mcus(width, mcu_width), whole_mcus(height, mcu_height), [&](int x, int y, int c) {
        return x < width && y < height ? sample_at(piece.get(), channels * x + c, y) : blue[c];
      });
}

// Cropped by the peer's jpegtran, which keeps what the last MCU held beyond the crop. Only the frame's own
// chroma may reach its pixels (T.81 A.1.1), as in the peer.
TEST(JpegDct, ChromaEndsAtTheEdgeOfTheFrameAsInThePeer) {
  const auto cropped = [](int channels, int width, int height, const peer_jpeg_settings& settings,
                          const std::string& options) {
    const pxcr_image_ptr picture = framed_in_blue(PXCR_TYPE_U8, channels, width, height, 16, 16);
    const std::string crop = "-crop " + std::to_string(width) + "x" + std::to_string(height) + "+0+0 ";
    // The crop works on coefficients and does not code the picture again, so the blue part of the
    // last MCU is still in the file behind the smaller frame size.
    return jpegtran(peer_jpeg_encode(picture.get(), settings), crop + options);
  };
  // The sizes put the frame's edge at different places in an MCU: 184 is eleven and a half MCUs of
  // 16, 33 leaves one column in the third, and the smallest frames have just one or two columns of
  // chroma.
  const struct {
    int luma_h, luma_v;
    bool progressive;
    int width, height;
  } cases[] = {
      {2, 2, false, 184, 110}, {2, 2, true, 184, 110}, {2, 1, false, 184, 110},
      {2, 1, true, 184, 110},  {2, 2, false, 30, 14},  {2, 2, false, 4, 4},
      {2, 2, true, 2, 2},      {2, 1, false, 4, 1},    {2, 2, false, 33, 15},
  };
  for (const auto& [luma_h, luma_v, progressive, width, height] : cases) {
    SCOPED_TRACE(testing::Message() << luma_h << "x" << luma_v << (progressive ? " progressive " : " ")
                                    << width << " x " << height);
    const byte_string file = cropped(3, width, height, {.quality = 90, .luma_h = luma_h, .luma_v = luma_v},
                                     progressive ? "-progressive" : "");
    const pxcr_image_ptr theirs = peer_jpeg_decode(file);
    const auto agrees = [&](pxcr_format format, const std::vector<int>& rgb) {
      return same_samples(pick_channels(decode_jpeg(file, format).get(), rgb).get(), theirs.get(), 6);
    };
    EXPECT_TRUE(agrees(PXCR_FORMAT_RGB, {0, 1, 2}));
    EXPECT_TRUE(agrees(PXCR_FORMAT_BGR, {2, 1, 0}));
    // Sequential 4:2:0 frames in four channels take each band of 16 rows on its own.
    if (luma_v == 2 && !progressive && height > 16) continue;
    // What gets here is progressive, has chroma at full height or fits in one band, so no inner
    // band edge can tell four channels from three.
    EXPECT_TRUE(agrees(PXCR_FORMAT_ARGB, {1, 2, 3}));
    EXPECT_TRUE(agrees(PXCR_FORMAT_ABGR, {3, 2, 1}));
  }

  // The 4:2:0 case stays within one band of 16 rows, and the tall one has chroma at full height.
  for (const auto& [luma_v, width, height] : {std::tuple{2, 30, 14}, {1, 184, 110}}) {
    SCOPED_TRACE(testing::Message() << "YCCK 2x" << luma_v << " " << width << " x " << height);
    const byte_string file =
        cropped(4, width, height, {.quality = 90, .luma_v = luma_v, .four_channels = PXCR_FORMAT_YCCK}, "");
    const pxcr_image_ptr inks = peer_jpeg_decode(file);
    // The peer returns these inks inverted, with 255 for no ink, while a CMYK request gives the
    // amount of ink.
    const pxcr_image_ptr printed = make_picture(PXCR_TYPE_U8, 4, width, height, [&](int x, int y, int c) {
      return 255 - sample_at(inks.get(), 4 * x + c, y);
    });
    EXPECT_TRUE(same_samples(decode_jpeg(file, PXCR_FORMAT_CMYK).get(), printed.get(), 6));
  }

  // 12 bits, cropped by declaring the frame smaller than it was coded.
  const pxcr_image_ptr picture = framed_in_blue(PXCR_TYPE_U16, 3, 24, 16, 16, 8);
  // 24 columns in MCUs of 16 are coded as 32, and offset 7 of the frame header is the width, which
  // is set back to 24. The blue columns stay in the data.
  const byte_string file =
      patched(jpeg_program_encode(picture.get(), 12, "-q 90 -h -s 1x1,2x1,2x1"), JPEG_SOF1, 7, two_bytes(24));
  // One 8-bit level is 16 levels of 12 bits, so the tolerance is the 6 used above on the finer
  // scale, 96.
  EXPECT_TRUE(same_samples(decode_jpeg(file).get(), jpeg_program_decode(file).get(), 6 << 4));
}

TEST(JpegDct, FormatsAreArrangementsOfTheSamePixels) {
  const byte_string files[] = {cjpeg("-sample 1x1"), cjpeg("-sample 2x1 -progressive"), jpeg_12_bits(""),
                               cjpeg("-grayscale"),  cjpeg("-grayscale -progressive"),  jpeg_12_bits("", 1)};
  for (const byte_string& file : files) {
    SCOPED_TRACE(&file - files);
    const pxcr_image_ptr rgb = decode_jpeg(file, PXCR_FORMAT_RGB),
                         stored = decode_jpeg(file, PXCR_FORMAT_AS_STORED);
    const auto is = [&](pxcr_format format, const pxcr_image_ptr& source, const std::vector<int>& channels) {
      return same_samples(decode_jpeg(file, format).get(), pick_channels(source.get(), channels).get());
    };
    EXPECT_TRUE(is(PXCR_FORMAT_BGR, rgb, {2, 1, 0}));
    EXPECT_TRUE(is(PXCR_FORMAT_ARGB, rgb, {-1, 0, 1, 2}));
    EXPECT_TRUE(is(PXCR_FORMAT_ABGR, rgb, {-1, 2, 1, 0}));
    // For YCbCr files grey is the stored luma, with no weighing of R, G and B as in the files that
    // hold RGB.
    EXPECT_TRUE(is(PXCR_FORMAT_GREY, stored, {0}));
    // A file with one stored channel must repeat it in all three channels of RGB. Files with three
    // channels pass without this check.
    EXPECT_TRUE(stored->channels == 3 || is(PXCR_FORMAT_RGB, stored, {0, 0, 0}));
  }
}

TEST(JpegDct, RequestsGiveTheirFormatAndStrideOrNoImage) {
  const auto of = [](int channels, const peer_jpeg_settings& settings) {
    return peer_jpeg_encode(photograph_piece(PXCR_TYPE_U8, channels, 17, 9).get(), settings);
  };
  // Changes the precision byte alone and leaves the 8-bit data in place. The pixels mean little
  // then, but this test looks at nothing except format and stride.
  const auto as_12_bits = [](const byte_string& file) { return patched(file, JPEG_SOF0, 4, {12}); };
  // `full` has chroma at full size, so its MCU is 8 pixels wide, while the default settings give
  // MCUs of 16. A width of 17 becomes 24 or 32 pixels, which is where strides of 3 x 24 = 72 and 3
  // x 32 = 96 come from.
  const byte_string full = of(3, {.luma_h = 1, .luma_v = 1}),
                    ycck = of(4, {.four_channels = PXCR_FORMAT_YCCK});
  // For the requests -1, 0, 2, 3, 4, 5, 6, 10, 11 and 14: format/stride, or - for no image.
  const std::pair<byte_string, std::string> cases[] = {
      {of(1, {}), "2/24 0/24 2/24 3/72 4/72 5/96 6/96 - - -"},
      {of(2, {}), "0/48 0/48 2/24 3/72 4/72 5/96 6/96 - - -"},
      {full, "3/72 0/72 2/24 3/72 4/96 5/96 6/96 - - -"},
      {of(3, {}), "3/96 0/72 2/24 3/96 4/96 5/96 6/96 - - -"},
      {of(4, {.four_channels = PXCR_FORMAT_AS_STORED}), "10/96 0/96 2/24 3/96 4/96 5/96 6/96 10/96 - -"},
      {ycck, "11/96 0/96 2/24 3/72 4/72 5/96 6/96 - 11/96 -"},
      {of(4, {}), "- 0/96 2/24 3/72 4/72 5/96 6/96 - - -"},
      {as_12_bits(of(1, {})), "2/48 0/48 2/48 3/144 4/144 5/192 6/192 2/48 2/48 2/48"},
      {as_12_bits(of(2, {})), "0/96 0/96 2/48 0/96 0/96 0/96 0/96 0/96 0/96 0/96"},
      {as_12_bits(full), "3/192 0/144 2/48 3/192 4/192 5/256 6/256 3/192 3/192 3/192"},
      {as_12_bits(ycck), "0/192 0/192 2/48 0/192 0/192 0/192 0/192 0/192 0/192 14/192"},
      {of(1, {.progressive = true}), "2/24 0/24 2/24 3/72 4/72 5/96 6/96 - - -"},
      {of(3, {.luma_h = 1, .luma_v = 1, .progressive = true}), "3/72 0/72 2/24 3/72 4/72 5/96 6/96 - - -"},
      {of(3, {.progressive = true}), "3/96 0/96 2/24 3/96 4/96 5/128 6/128 - - -"},
      {of(4, {.progressive = true}), "- - 2/24 - - - - - - -"},
  };
  for (const auto& [file, expected] : cases) {
    // All ten results go into one string, so a failure shows the whole row of the table. Every
    // entry ends in a space, hence the one added to `expected`.
    std::string results;
    for (const int request : {-1, 0, 2, 3, 4, 5, 6, 10, 11, 14}) {
      const pxcr_image_ptr image = decode_jpeg(file, request);
      results += image ? std::to_string(image->format) + '/' + std::to_string(image->stride) + ' ' : "- ";
    }
    EXPECT_EQ(results, expected + ' ');
  }
}

// Java copies whole rows, and the sanitizers' allocator fills new blocks with a pattern.
TEST(JpegDct, RowPaddingBeyondTheLastBlockIsZero) {
  const pxcr_image_ptr image = decode_jpeg(cjpeg("-sample 1x1", 17, 9), PXCR_FORMAT_BGR);
  for (int y = 0; y < image->height; ++y) {
    const uint8_t* row = pxcr_image_row(image.get(), y);
    // 17 pixels take three blocks, or 24 pixels, and the stride of 96 bytes has room for 32. The
    // last 8 pixels, bytes 72 to 95, belong to no block. The comparison also fails if the stride
    // is not 96.
    EXPECT_EQ(byte_string(row + 3 * 24, row + image->stride), byte_string(3 * 8, 0));
  }
}

TEST(JpegDct, InksGiveTheColoursThatTheyPrint) {
  const pxcr_image_ptr picture = photograph_piece(PXCR_TYPE_U8, 4, 45, 27);
  for (const pxcr_format stored : {PXCR_FORMAT_CMYK, PXCR_FORMAT_YCCK}) {
    SCOPED_TRACE(stored);
    const byte_string file =
        peer_jpeg_encode(picture.get(), {.luma_h = 1, .luma_v = 1, .four_channels = stored});
    const pxcr_image_ptr light = peer_jpeg_decode(file);
    const auto at = [&](int x, int y, int c) { return sample_at(light.get(), 4 * x + c, y); };
    // The peer's values are light, not ink, so the share that a colour lets through is multiplied
    // by the share that black lets through: 200 and 128 give 25600 / 255, cut to 100.
    const auto printed = [&](int x, int y, int c) { return at(x, y, c) * at(x, y, 3) / 255; };
    const auto is = [&](pxcr_format format, int channels, auto rule) {
      return same_samples(decode_jpeg(file, format).get(),
                          make_picture(PXCR_TYPE_U8, channels, 45, 27, rule).get(), 4);
    };
    EXPECT_TRUE(is(PXCR_FORMAT_RGB, 3, printed));
    // Channel 0 is opaque alpha. Channels 1 to 3 map to 3 - c, so blue comes first and red last.
    EXPECT_TRUE(is(PXCR_FORMAT_ABGR, 4, [&](int x, int y, int c) { return c ? printed(x, y, 3 - c) : 255; }));
    EXPECT_TRUE(is(PXCR_FORMAT_GREY, 1, [&](int x, int y, int) {
      return (299 * printed(x, y, 0) + 587 * printed(x, y, 1) + 114 * printed(x, y, 2)) / 1000;
    }));
    // Checked for YCCK, where the decoder has to convert to CMYK; a file that stores CMYK skips
    // it.
    EXPECT_TRUE(stored == PXCR_FORMAT_CMYK ||
                is(PXCR_FORMAT_CMYK, 4, [&](int x, int y, int c) { return 255 - at(x, y, c); }));
  }
}

TEST(JpegDct, AFourthComponentWithoutAnAdobeSegmentIsAlpha) {
  const byte_string file =
      peer_jpeg_encode(photograph_piece(PXCR_TYPE_U8, 4, 45, 27).get(),
                       {.luma_h = 1, .luma_v = 1, .four_channels = PXCR_FORMAT_AS_STORED});
  const pxcr_image_ptr stored = peer_jpeg_decode(file), rgba = decode_jpeg(file);
  const pxcr_image_ptr expected = make_picture(PXCR_TYPE_U8, 4, 45, 27, [&](int x, int y, int c) {
    const uint8_t* pixel = pxcr_image_row(stored.get(), y) + 4 * x;
    // The conversion writes the first three bytes, and alpha keeps its stored value without any
    // inversion.
    uint8_t converted[4] = {0, 0, 0, pixel[3]};
    pxcr_jpeg_ycbcr_to_rgb(converted, pixel, pixel + 1, pixel + 2, 1);
    return converted[c];
  });
  EXPECT_TRUE(same_samples(rgba.get(), expected.get(), 4));
  // Other orders must be the same pixels rearranged, with the stored alpha kept in ABGR, and the
  // match is made against our own RGBA with no tolerance given.
  EXPECT_TRUE(
      same_samples(decode_jpeg(file, PXCR_FORMAT_ABGR).get(), pick_channels(rgba.get(), {3, 2, 1, 0}).get()));
  EXPECT_TRUE(
      same_samples(decode_jpeg(file, PXCR_FORMAT_RGB).get(), pick_channels(rgba.get(), {0, 1, 2}).get()));
}

// One block whose only coefficient is a DC of 4, exactly half a level.
TEST(JpegDct, FlatBlocksRoundHalvesUpOnlyInSequentialFrames) {
  const auto level = [](uint8_t frame) {
    // 00 and 01 for the symbols 0 and 1.
    const byte_string codes = joined({{0, 2}, byte_string(14, 0), {0, 1}});
    // Every quantiser step is 4. The data byte reads as 01 for a difference of one bit, 1 for the
    // value +1, 00 for the end of the block and 111 as padding; a progressive DC scan has no use
    // for the 00. The coefficient is 1 x 4.
    const byte_string file =
        frame_around(frame, 8, 1, 1, 1,
                     joined({make_segment(JPEG_DQT, joined({{0}, byte_string(64, 4)})),
                             make_segment(JPEG_DHT, joined({{0x00}, codes, {0x10}, codes})),
                             make_segment(JPEG_SOS, {1, 1, 0, 0, 0, 0}),
                             {0b01'1'00'111}}));
    // A DC of 4 adds 4 / 8 = 0.5 to the middle level 128. The sequential path rounds 128.5 up to
    // 129 and the progressive path gives 128, and both results are pinned.
    return sample_at(decode_jpeg(file).get(), 0, 0);
  };
  EXPECT_EQ(level(JPEG_SOF0), 129);
  EXPECT_EQ(level(JPEG_SOF2), 128);
}

}  // namespace
