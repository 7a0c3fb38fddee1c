// What DCT frames hold, as independent decoders see it.

#include <algorithm>

#include "support/checks.h"
#include "support/jpeg_encoding.h"
#include "support/peer_jpeg.h"
#include "support/peer_jpeg_program.h"

namespace {

// Encodes noise and photograph pictures, then either has a peer turn the file back into samples or
// compares two encodings that ought to agree byte for byte. view_of cuts parts out of a picture,
// and for_each_layout runs a check over bit depths, channel counts and the rates listed here.
// Against a peer's encoder, size and PSNR need only be close; where two inputs amount to the same
// blocks, the bytes must be equal.
constexpr int RATES[] = {JPEG_RATE_444, JPEG_RATE_422, JPEG_RATE_420};

pxcr_image view_of(const pxcr_image* image, int x, int y, int width, int height) {
  pxcr_image view;
  pxcr_image_set_sub(&view, image, x, y, width, height);
  return view;
}

// Runs the check on a small picture in each layout of one or three channels, with 8 and with 12 bits.
void for_each_layout(int width, int height, const std::function<void(const pxcr_image*, int rate)>& check) {
  for (const auto& [type, depth] : {std::pair{PXCR_TYPE_U8, 8}, {PXCR_TYPE_S16, 12}}) {
    SCOPED_TRACE(testing::Message() << depth << " bits, " << width << " x " << height);
    // One channel has no chroma to reduce, so a single rate is enough.
    check(noise_picture(type, 1, width, height, depth).get(), JPEG_RATE_420);
    for (const int rate : RATES) {
      SCOPED_TRACE(testing::Message() << "rate " << rate);
      check(noise_picture(type, 3, width, height, depth).get(), rate);
    }
  }
}

TEST(JpegDctEncoding, ThePhotographIsAsSmallAndAsGoodAsThePeers) {
  const pxcr_image_ptr photo = photograph();
  for (const auto& [quality, rate] :
       {std::pair{75, JPEG_RATE_420}, {85, JPEG_RATE_420}, {85, JPEG_RATE_422}, {85, JPEG_RATE_444}}) {
    SCOPED_TRACE(testing::Message() << "quality " << quality << ", rate " << rate);
    const bool optimise = rate == JPEG_RATE_422;
    const byte_string ours =
        encode_jpeg(photo.get(), {.rate = rate, .quality = quality, .optimise = optimise});
    const byte_string peers = peer_jpeg_encode(photo.get(), {.quality = quality,
                                                             .luma_h = rate == JPEG_RATE_444 ? 1 : 2,
                                                             .luma_v = rate == JPEG_RATE_420 ? 2 : 1,
                                                             .optimise = optimise});
    // The bounds work both ways: a file much smaller or a picture much better than the peer's
    // fails too.
    EXPECT_NEAR(ours.size(), peers.size(), 0.02 * peers.size());
    EXPECT_NEAR(psnr(peer_jpeg_decode(ours).get(), photo.get()),
                psnr(peer_jpeg_decode(peers).get(), photo.get()), 0.5);
  }
}

TEST(JpegDctEncoding, TwelveBitFramesAreAsGoodAsThePeers) {
  // The peer quantises chroma with its luminance table, so compare at quality 1, where every divisor is 127.
  const scratch_folder folder;
  folder.run("yes 127 | head -n 128 > divisors");
  // The options hold a path inside folder, so folder has to live through the loop.
  const std::string options = "-h -q 50 -qtf " + (folder / "divisors").string() + " -s ";
  struct layout {
    int channels, rate;
    // The numbers say how far a component is reduced, so 1x1,2x2,2x2 halves chroma both ways;
    // luma_h and luma_v in the test above count the other way round.
    std::string sampling;
  };
  for (const layout& frame : {layout{1, JPEG_RATE_444, "1x1"},
                              {3, JPEG_RATE_444, "1x1,1x1,1x1"},
                              {3, JPEG_RATE_422, "1x1,2x1,2x1"},
                              {3, JPEG_RATE_420, "1x1,2x2,2x2"}}) {
    const pxcr_image_ptr piece = photograph_piece(PXCR_TYPE_U16, frame.channels, 531, 37, 12);
    const auto fidelity = [&](const byte_string& file) {
      return psnr(jpeg_program_decode(file).get(), piece.get(), 12);
    };
    EXPECT_NEAR(fidelity(encode_jpeg(piece.get(), {.rate = frame.rate, .quality = 1})),
                fidelity(jpeg_program_encode(piece.get(), 12, options + frame.sampling)), 0.5)
        << frame.sampling;
  }
}

TEST(JpegDctEncoding, FixedAndOptimisedTablesGiveTheSamePixelsOnEveryInstructionSet) {
  for (const auto& [width, height] : {std::pair{1, 1}, {75, 43}}) {
    for_each_layout(width, height, [](const pxcr_image* image, int rate) {
      const auto decode = [&](const byte_string& file) {
        return image->type == PXCR_TYPE_U8 ? peer_jpeg_decode(file) : jpeg_program_decode(file);
      };
      const byte_string fixed = encode_jpeg(image, {.rate = rate, .quality = 95});
      const byte_string optimised = encode_jpeg(image, {.rate = rate, .quality = 95, .optimise = true});
      EXPECT_LT(optimised.size(), fixed.size());
      // Huffman tables change how coefficients are written, not their values, so the samples must
      // match exactly.
      EXPECT_TRUE(same_samples(decode(fixed).get(), decode(optimised).get()));
      for_each_isa([&] { EXPECT_EQ(encode_jpeg(image, {.rate = rate, .quality = 95}), fixed); });
    });
  }
}

TEST(JpegDctEncoding, EdgesAreRepeatedToWholeMcusUnlessTheCallerVouchesForThem) {
  // Rounding these sizes up to a multiple of 8 or of 16 gives the same result (9 to 16, 25 to 32,
  // 521 to 528, 1036 to 1040), so one padded size suits the MCUs of each rate.
  for (const auto& [width, height] : {std::pair{9, 9}, {32, 25}, {521, 16}, {1036, 27}}) {
    for_each_layout(
        (width + 15) / 16 * 16 + 1, 32, [w = width, h = height](const pxcr_image* whole, int rate) {
          // An odd offset and an odd stride.
          const pxcr_image part = view_of(whole, 1, 0, w, h);
          // The part grown to whole MCUs inside the larger picture, so what surrounds the part
          // here is noise and not repeated edges.
          const pxcr_image covering = view_of(whole, 1, 0, whole->width - 1, (h + 15) / 16 * 16);
          const pxcr_image_ptr padded = make_picture(
              whole->type, whole->channels, covering.width, covering.height, [&](int x, int y, int c) {
                // Positions past the part take its last column or row: with w = 9, x = 12 reads
                // column 8.
                return sample_at(&part, std::min(x, w - 1) * part.channels + c, std::min(y, h - 1));
              });
          // A bare stream must not hold the picture's size, or a 9 x 9 part and its 16 x 16
          // padding could not give equal bytes.
          const jpeg_settings bare{.rate = rate, .bare = true};
          EXPECT_EQ(encode_jpeg(&part, bare), encode_jpeg(padded.get(), bare));
          // With extend the encoder reads on past the part's edges, so real samples must exist up
          // to the next whole MCU.
          EXPECT_EQ(encode_jpeg(&part, {.rate = rate, .bare = true, .extend = true}),
                    encode_jpeg(&covering, bare));
        });
  }
}

TEST(JpegDctEncoding, AnMcuComesOutTheSameWhereverItLies) {
  const pxcr_image_ptr wide = noise_picture(PXCR_TYPE_U8, 3, 1100, 32, 8);
  // 496 and 16 are multiples of 16, so the tail starts on an MCU boundary at each rate.
  const pxcr_image tail = view_of(wide.get(), 496, 16, 604, 16);
  for (const int rate : RATES) {
    // Samples are compared and not bytes, because a block's DC is coded as a difference from an
    // earlier block, which the cut changes.
    const pxcr_image_ptr decoded = peer_jpeg_decode(encode_jpeg(wide.get(), {.rate = rate}), false);
    const pxcr_image decoded_tail = view_of(decoded.get(), 496, 16, 604, 16);
    EXPECT_TRUE(
        same_samples(peer_jpeg_decode(encode_jpeg(&tail, {.rate = rate}), false).get(), &decoded_tail));
  }
}

TEST(JpegDctEncoding, CmykIsStoredAsInvertedYcck) {
  const pxcr_image_ptr inks = photograph_piece(PXCR_TYPE_U8, 4, 523, 19);
  inks->format = PXCR_FORMAT_CMYK;
  // The peer gives back the components as stored, so no ink, 0, is expected as 255.
  const pxcr_image_ptr inverted = make_picture(PXCR_TYPE_U8, 4, 523, 19, [&](int x, int y, int c) {
    return 255 - sample_at(inks.get(), 4 * x + c, y);
  });
  for (const bool optimise : {false, true}) {
    const byte_string file = encode_jpeg(inks.get(), {.quality = 95, .optimise = optimise});
    EXPECT_GT(psnr(peer_jpeg_decode(file).get(), inverted.get()), 40);
  }
}

TEST(JpegDctEncoding, EveryOrderOfColourAndAlphaIsStoredAsYcbcrAndAlpha) {
  const pxcr_image_ptr rgba = noise_picture(PXCR_TYPE_U8, 4, 523, 11, 8);
  rgba->format = PXCR_FORMAT_RGBA;
  // order[c] is the RGBA channel that goes to place c: {3, 0, 1, 2} puts alpha first, then red,
  // green and blue.
  const auto reordered = [&](std::array<int, 4> order, pxcr_format format) {
    const pxcr_image_ptr image = make_picture(PXCR_TYPE_U8, 4, 523, 11, [&](int x, int y, int c) {
      return sample_at(rgba.get(), 4 * x + order[c], y);
    });
    image->format = format;
    return encode_jpeg(image.get(), {.quality = 95});
  };
  const byte_string file = encode_jpeg(rgba.get(), {.quality = 95});
  EXPECT_EQ(reordered({3, 0, 1, 2}, PXCR_FORMAT_ARGB), file);
  EXPECT_EQ(reordered({3, 2, 1, 0}, PXCR_FORMAT_ABGR), file);
  // Four channels without a named order are taken as ABGR.
  EXPECT_EQ(reordered({3, 2, 1, 0}, PXCR_FORMAT_AS_STORED), file);

  const pxcr_image_ptr stored = make_picture(PXCR_TYPE_U8, 4, 523, 11, [&](int x, int y, int c) {
    std::array<uint8_t, 4> components;
    const uint8_t* pixel = pxcr_image_row(rgba.get(), y) + 4 * x;
    // This fills three components; alpha comes straight from the pixel, so components[3] is never
    // read.
    pxcr_jpeg_rgb_to_ycbcr444(&components[0], &components[1], &components[2], pixel, 1);
    return c == 3 ? pixel[3] : components[c];
  });
  EXPECT_GT(psnr(peer_jpeg_decode(file).get(), stored.get()), 39);
}

TEST(JpegDctEncoding, SamplesBeyondTwelveBitsAreClampedAndTheExtremesHaveCodes) {
  // Flat blocks of either extreme give the largest DC differences, and stripes the largest AC coefficients.
  const auto extremes = [](pxcr_type type, int low, int high) {
    return make_picture(type, 3, 32, 8, [=](int x, int y, int c) {
      // Up to x = 15 one block is dark and the next bright. After that, cells two samples wide
      // alternate, shifted by one: in row 0, x = 16 to 23 gives 0 1 1 0 0 1 1 0. The last block
      // flips the third channel, so that chroma swings as well.
      const bool bright = x < 16 ? x >= 8 : ((x + 1) / 2 + (y + 1) / 2 + (x >= 24 && c == 2)) % 2;
      return bright ? high : low;
    });
  };
  const jpeg_settings finest{.rate = JPEG_RATE_444, .quality = 95};
  const pxcr_image_ptr in_range = extremes(PXCR_TYPE_S16, 0, 4095);
  const byte_string file = encode_jpeg(in_range.get(), finest);
  EXPECT_TRUE(same_samples(jpeg_program_decode(file).get(), in_range.get(), 4));
  // INT16_MIN has to become 0 and INT16_MAX 4095 for the bytes to match.
  EXPECT_EQ(encode_jpeg(extremes(PXCR_TYPE_S16, INT16_MIN, INT16_MAX).get(), finest), file);
  EXPECT_EQ(encode_jpeg(extremes(PXCR_TYPE_U16, 0, UINT16_MAX).get(), finest), file);
}

}  // namespace
