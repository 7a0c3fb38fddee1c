/*
 * Decodes whole PNG files and checks the pixels and the description of the image that comes out.
 * Expected pixels come from libpng, for the corpus and for files that peer_png_write() makes in
 * each format, or are worked out here from the samples that went into the file. Later tests hand
 * the decoder an image of the caller's, fitting or not, and follow one stream through its calls:
 * open, get the image, decode once.
 */
#include "png/fixtures.h"

namespace {

TEST(PngDecode, AgreesWithLibpngOnTheCorpusAndRefusesItsDamagedFiles) {
  SKIP_WITHOUT_CORPUS("png");
  int files = 0;
  for (const std::filesystem::path& path : std::filesystem::directory_iterator(corpus_path("png"))) {
    if (path.extension() != ".png") continue;
    SCOPED_TRACE(path.filename());
    ++files;
    // A leading x marks the files of the corpus that are damaged on purpose.
    if (path.filename().string().starts_with('x')) {
      EXPECT_FALSE(decode_png({read_file(path)}));
    } else {
      expect_decodes_like_libpng(read_file(path));
    }
  }
  // Keeps the test from passing over an empty or incomplete folder.
  EXPECT_GT(files, 170);
}

TEST(PngDecode, UndoesEveryFilterInEveryFormat) {
  for (const peer_png_format format : all_formats()) {
    // The small sizes leave passes empty, and make a later pass's rows longer than an earlier one's.
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 5}, {4, 2}, {37, 11}}) {
      const pxcr_image_ptr samples = noise_for(format, width, height);
      // The five filter types of PNG, each forced on the whole file in turn.
      for (int filter = 0; filter <= 4; ++filter) {
        SCOPED_TRACE(name_of(format) + ", width " + std::to_string(width) + ", filter " +
                     std::to_string(filter));
        const byte_string file = peer_png_write(samples.get(), format, filter);
        for_each_isa([&] { expect_decodes_like_libpng(file); });
      }
    }
  }
}

// Paeth is computed in another way than the standard's; few levels make for many ties. The image is also
// large enough to be inflated in several batches.
TEST(PngDecode, BreaksPaethTiesAsTheStandardDoes) {
  const pxcr_image_ptr samples = noise_picture(PXCR_TYPE_U8, 3, 400, 500, 3);
  // The samples that went in are the reference here, so a mistake shared with another decoder
  // could not hide.
  EXPECT_TRUE(same_samples(decode_png({peer_png_write(samples.get(), {}, 4)}).get(), samples.get()));
}

TEST(PngDecode, UnrollsNarrowSamplesStretchingOnlyGrey) {
  for (const peer_png_format format : all_formats()) {
    if (format.bit_depth != 2 && format.bit_depth != 4) continue;
    SCOPED_TRACE(name_of(format));
    const pxcr_image_ptr samples = noise_for(format, 301, 9);
    // The factor takes the largest grey sample to 255: 3 * 85 or 15 * 17. Palette samples are
    // indexes, and scaling them would point at other entries. The width of 301 leaves one pixel in
    // the last byte of a packed row at either depth.
    const int scale = format.color_type == PNG_COLOR_PALETTE ? 1 : format.bit_depth == 2 ? 85 : 17;
    const pxcr_image_ptr expected = make_picture(
        PXCR_TYPE_U8, 1, 301, 9, [&](int x, int y, int) { return scale * sample_at(samples.get(), x, y); });
    const byte_string file = peer_png_write(samples.get(), format);
    for_each_isa([&] { EXPECT_TRUE(same_samples(decode_png({file}).get(), expected.get())); });
  }
}

TEST(PngDecode, DescribesItsOutput) {
  // The strides are for rows of 9 pixels. At 2 bits they take 18 bits, so 3 bytes; at 4 bits 36
  // bits, so 5 bytes, or 9 once unrolled. Single-bit rows stay packed in 2 bytes even when
  // unrolling is asked for.
  const struct {
    peer_png_format format;
    bool unroll;
    pxcr_type type;
    int stride;
    pxcr_format layout;
  } cases[] = {
      {{PNG_COLOR_GREY, 1}, true, PXCR_TYPE_BIT, 2, PXCR_FORMAT_GREY},
      {{PNG_COLOR_GREY, 2}, false, PXCR_TYPE_U8, 3, PXCR_FORMAT_GREY},
      {{PNG_COLOR_PALETTE, 4}, false, PXCR_TYPE_U8, 5, PXCR_FORMAT_PALETTE},
      {{PNG_COLOR_PALETTE, 4}, true, PXCR_TYPE_U8, 9, PXCR_FORMAT_PALETTE},
      {{PNG_COLOR_GREY_ALPHA, 8}, false, PXCR_TYPE_U8, 18, PXCR_FORMAT_GREY_ALPHA},
      {{PNG_COLOR_RGB, 16}, true, PXCR_TYPE_U16, 54, PXCR_FORMAT_RGB},
      {{PNG_COLOR_RGBA, 8}, true, PXCR_TYPE_U8, 36, PXCR_FORMAT_RGBA},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(name_of(each.format));
    const pxcr_image_ptr image =
        decode_png({peer_png_write(noise_for(each.format, 9, 2).get(), each.format)}, each.unroll);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::tie(image->type, image->stride, image->format),
              std::tie(each.type, each.stride, each.layout));
  }
}

// Success is the caller's own pointer coming back, not just any image. The file is taken by value
// so that it outlives the stream that reads from it.
bool decodes_into(pxcr_image* image, memory_stream file) {
  return png_dec_decode(image, png_stream_over(file).get()) == image;
}

TEST(PngDecode, FillsAViewOfTheCallersImageAndNothingAroundIt) {
  for (const peer_png_format format :
       {peer_png_format{PNG_COLOR_GREY, 1}, {PNG_COLOR_GREY, 1, true}, {PNG_COLOR_RGB, 16, true}}) {
    SCOPED_TRACE(name_of(format));
    const pxcr_image_ptr samples = noise_for(format, 13, 9);
    const int channels = samples->channels;
    // Draws the canvas as it should be before or after the decode: 1 everywhere, except for the 13
    // x 9 samples at column 3, row 1 when filled.
    const auto framed = [&](bool filled) {
      return make_picture(format.bit_depth == 1 ? PXCR_TYPE_BIT : PXCR_TYPE_U16, channels, 30, 11,
                          [&](int x, int y, int c) {
                            const bool inside = filled && x >= 3 && x < 16 && y >= 1 && y < 10;
                            // sample_at() counts samples, not pixels, along a row, hence the
                            // factor for the channels.
                            return inside ? sample_at(samples.get(), (x - 3) * channels + c, y - 1) : 1;
                          });
    };
    const pxcr_image_ptr canvas = framed(false);
    // With single-bit pixels, column 3 lies inside a byte, so the decoder has to keep the three
    // bits before it. The view is also wider than the picture, and what is left over must not
    // change.
    const pxcr_image_ptr view(pxcr_image_create_sub(canvas.get(), 3, 1, 20, 10));
    ASSERT_TRUE(decodes_into(view.get(), {peer_png_write(samples.get(), format)}));
    EXPECT_TRUE(same_samples(canvas.get(), framed(true).get()));
  }
}

TEST(PngDecode, RefusesAnImageThatCannotTakeTheRows) {
  const byte_string file = peer_png_write(noise_for({}, 4, 4).get(), {});
  uint16_t room[64];
  // The file has 4 x 4 RGB pixels of 8 bits, so rows of 12 bytes. Each image fails one demand:
  // sample type, channels, height, a stride of 11, channels again, and at last no pixel memory at
  // all.
  const pxcr_image unfit[] = {
      {PXCR_TYPE_U16, 3, 4, 4, 24, 0, room}, {PXCR_TYPE_U8, 4, 3, 4, 12, 0, room},
      {PXCR_TYPE_U8, 3, 4, 3, 12, 0, room},  {PXCR_TYPE_U8, 3, 4, 4, 11, 0, room},
      {PXCR_TYPE_U8, 1, 4, 4, 12, 0, room},  {PXCR_TYPE_U8, 3, 4, 4, 12},
  };
  // Copies each entry, as the decoder wants an image that it may change.
  for (pxcr_image image : unfit) EXPECT_FALSE(decodes_into(&image, {file}));
}

TEST(PngDecode, GivesOneClearedImageBeforeTheDecodeAndDecodesOnce) {
  const pxcr_image_ptr samples = noise_for({}, 5, 4);
  memory_stream file{peer_png_write(samples.get(), {}) + bytes_of("what follows")};
  const png_stream_ptr stream = png_stream_over(file);
  EXPECT_FALSE(png_dec_get_image(stream.get())) << "before the stream is open";
  ASSERT_EQ(png_dec_open(stream.get()), PNG_OK);

  // The caller owns this image. The next png_dec_get_image() gives the same pointer, which must
  // not get a second owner or it would be freed twice.
  const pxcr_image_ptr image(png_dec_get_image(stream.get()));
  EXPECT_TRUE(
      same_samples(image.get(), pxcr_image_ptr(pxcr_image_create_zeroed(PXCR_TYPE_U8, 3, 5, 4)).get()));
  ASSERT_EQ(png_dec_decode(png_dec_get_image(stream.get()), stream.get()), image.get());
  // The 12 bytes are the text put behind the file, so the position has to be just after the IEND
  // chunk.
  EXPECT_EQ(file.position, std::ssize(file.bytes) - 12) << "nothing is read ahead";

  // After the one decode the stream answers each further call with a failure, and the finished
  // pixels must survive those calls.
  EXPECT_FALSE(png_dec_decode(image.get(), stream.get()));
  EXPECT_EQ(png_dec_get_bit_depth(stream.get()), -1);
  EXPECT_EQ(png_dec_rewind_chunks(stream.get()), PNG_FAILED);
  EXPECT_TRUE(same_samples(image.get(), samples.get())) << "the image stays the caller's";
}

TEST(PngDecode, DescribesTheUnrolledImageWithoutMakingIt) {
  const peer_png_format format{PNG_COLOR_GREY, 2};
  memory_stream file{peer_png_write(noise_for(format, 9, 3).get(), format)};
  const png_stream_ptr stream = png_stream_over(file);
  // The header still describes unrolled pixels: a stride of 9 for 9 pixels, where packed 2-bit
  // rows would take 3 bytes.
  png_dec_set_unroll(stream.get(), false);
  const pxcr_image_ptr header(png_dec_get_image_header(nullptr, stream.get()));
  ASSERT_TRUE(header);
  EXPECT_EQ(std::tie(header->width, header->height, header->stride, header->data),
            std::tuple(9, 3, 9, nullptr));
}

}  // namespace
