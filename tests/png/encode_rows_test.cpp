/*
 * Encodes small pictures into a memory stream and checks the files from outside the encoder:
 * libpng reads them back, pngcheck judges them, and some tests take the chunks apart. Most tests
 * go through encoded(), which expects success and returns the bytes; its `prepare` callback gets
 * the codec state to put settings on. Tests of refusals and short writes need the status itself,
 * so they call encode_png directly. The last test takes the route through a stdio file instead.
 */
#include <cstdio>

#include "png/fixtures.h"

namespace {

void no_settings(png_codec_state*) {}

// A failed encode is reported but does not end the test, which goes on with whatever bytes were
// written.
byte_string encoded(const pxcr_image* image, auto prepare, png_interlace interlace = PNG_NOT_INTERLACED) {
  memory_stream file;
  EXPECT_EQ(encode_png(file, image, interlace, prepare), PNG_OK);
  return file.bytes;
}

// Noise in the form that the encoder takes; narrow samples are packed at the shortest stride.
pxcr_image_ptr source_for(peer_png_format format, int width, int height) {
  if (format.bit_depth >= 8) return noise_for(format, width, height);
  // Makes the packed rows as a picture of bytes: 75 samples of 2 bits need (150 + 7) / 8 = 19
  // bytes. The width is then set to 75, while the stride stays that of the byte picture.
  pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 1, (width * format.bit_depth + 7) / 8, height, 8);
  image->width = width;
  return image;
}

TEST(PngEncode, WritesEveryFormatForLibpngAndPngcheck) {
  const scratch_folder folder;
  int files = 0;
  for (const peer_png_format format : all_formats()) {
    const auto prepare = [&](png_codec_state* state) {
      // The colours may all be equal, since the comparison below is of palette indices and not of
      // colours.
      const uint8_t palette[3 * 256] = {};
      png_enc_set_bit_depth(state, format.bit_depth);
      if (format.color_type == PNG_COLOR_PALETTE) png_enc_set_palette(state, palette, 1 << format.bit_depth);
    };
    // The small sizes leave some Adam7 passes without pixels: 1 x 1 fills only the first. A width
    // of 75 ends inside a byte at the narrow depths, as with 72 + 3 pixels at depth 1.
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 5}, {4, 1}, {75, 19}}) {
      SCOPED_TRACE(name_of(format) + ", width " + std::to_string(width));
      const pxcr_image_ptr image = source_for(format, width, height);
      const png_interlace interlace = format.interlaced ? PNG_ADAM7 : PNG_NOT_INTERLACED;
      const byte_string file = encoded(image.get(), prepare, interlace);
      // Every instruction set must give the same bytes, and not just a file that decodes to the
      // same samples.
      for_each_isa([&] { EXPECT_EQ(encoded(image.get(), prepare, interlace), file); });

      const peer_png_file read = peer_png_read(file);
      EXPECT_EQ(name_of(read.format), name_of(format));
      EXPECT_TRUE(same_samples(read.samples.get(), unpacked_samples(image.get(), format.bit_depth).get()));
      write_file(folder / (std::to_string(files++) + ".png"), file);
    }
  }
  const command_result check = folder.run("pngcheck -q *.png");
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(PngEncode, HonoursABitOffsetAndANegativeStride) {
  const pxcr_image_ptr whole = noise_picture(PXCR_TYPE_BIT, 1, 24, 9, 1);
  pxcr_image view;
  // The view starts three bits into a byte and ends at 3 + 21 = 24, the full width; the negative
  // height reverses the rows. The loop must not run on a view that was never set, hence the
  // ASSERT.
  ASSERT_TRUE(pxcr_image_set_sub(&view, whole.get(), 3, 0, 21, -9));
  for (const png_interlace interlace : {PNG_NOT_INTERLACED, PNG_ADAM7}) {
    EXPECT_TRUE(same_samples(peer_png_read(encoded(&view, no_settings, interlace)).samples.get(), &view));
  }
}

TEST(PngEncode, ChoosesTheFilterWithTheLeastMeasure) {
  // The measure is the sum of the filtered bytes' sizes, as signed values. In the case that
  // expects 4, Paeth leaves 0, 30, 0, 0, which makes 30, against 60 for Up, 70 for Average without
  // its first pixel, 90 for Sub and 180 for no filter.
  const struct {
    byte_string above;
    byte_string row;
    int filter;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0},      // a tie keeps the earliest
      {{0, 0, 0}, {255, 1, 255}, 0},  // bytes count as signed
      {{0, 0, 0}, {1, 2, 3}, 1},      // Paeth is as good, but later
      {{9, 90, 9}, {9, 90, 9}, 2},
      {{100, 100, 100}, {120, 118, 116}, 3},  // 15 without its first pixel, against 24 for Paeth
      {{10, 10, 10, 90}, {10, 40, 40, 90}, 4},
      {{100}, {50}, 0},  // Average would be exact, but has nothing to measure
  };
  for (const auto& each : cases) {
    byte_string rows = each.above + each.row;
    const int width = each.row.size();
    const pxcr_image image{PXCR_TYPE_U8, 1, width, 2, width, 0, rows.data()};
    // Chunk 0 is IHDR, so chunk 1 holds the image data. Each inflated row is a filter byte and
    // then `width` samples, which puts the second row's filter at 1 + width, or 4 for a width of
    // 3.
    EXPECT_EQ(inflated(chunks_of_file(encoded(&image, no_settings))[1].data, 100).at(1 + width), each.filter)
        << testing::PrintToString(each.row);
  }
}

TEST(PngEncode, CutsImageDataToTheIdatSize) {
  // The rows come to 160 * (1 + 480) = 76960 bytes of noise, which hardly shrinks, so even the
  // largest chunk size asked for here is filled at least once.
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 3, 160, 160, 8);
  for (const auto& [asked, size] : {std::pair{0, 65524}, {1, 1}, {1000, 1000}}) {
    const byte_string file = encoded(
        image.get(), [asked = asked](png_codec_state* state) { png_enc_set_idat_size(state, asked); });
    const std::vector<named_chunk> chunks = chunks_of_file(file);
    ASSERT_GE(chunks.size(), 4u);
    // Passes over IHDR in front, and at the end IEND and the last IDAT, which holds the remainder
    // and may be shorter.
    for (size_t i = 1; i < chunks.size() - 2; ++i) ASSERT_EQ(std::ssize(chunks[i].data), size);
    EXPECT_TRUE(same_samples(peer_png_read(file).samples.get(), image.get()));
  }
}

TEST(PngEncode, HandsItsSettingsToZlib) {
  const pxcr_image_ptr image =
      make_picture(PXCR_TYPE_U8, 1, 200, 100, [](int x, int y, int) { return x * y % 7 * 9; });
  // Also checks that the picture survives the setting, so that a change of size cannot come from
  // damaged data.
  const auto size_with = [&](auto set, int value) {
    const byte_string file = encoded(image.get(), [&](png_codec_state* state) { set(state, value); });
    EXPECT_TRUE(same_samples(peer_png_read(file).samples.get(), image.get()));
    return file.size();
  };
  const size_t usual = encoded(image.get(), no_settings).size();
  EXPECT_GT(size_with(png_enc_set_compression_level, 0), 200u * 100);
  EXPECT_GT(size_with(png_enc_set_strategy, 2), 2 * usual);
  // A value that the setter refuses leaves the earlier setting in force, which shows as an
  // unchanged size.
  EXPECT_EQ(size_with(png_enc_set_strategy, 3), usual) << "refused";
  EXPECT_EQ(size_with(png_enc_set_bit_depth, 3), usual) << "refused";
  // A window of 9 bits spans 512 bytes, less than three rows of 201 bytes, while the picture's
  // rows repeat only after seven.
  EXPECT_GT(size_with(png_enc_set_window_bits, 9), usual);
}

TEST(PngEncode, RefusesBeforeItWrites) {
  uint16_t room[64] = {};
  const struct {
    pxcr_image image;
    // A case that names no setter calls this one with 0, which gives no depth, so the image alone
    // must cause the refusal.
    png_status (*set)(png_codec_state*, int32_t) = png_enc_set_bit_depth;
    int value = 0;
  } cases[] = {
      {{PXCR_TYPE_S16, 1, 4, 2, 8, 0, room}},
      {{PXCR_TYPE_U8, 1, 4, 2, 4}},
      {{PXCR_TYPE_U8, 1, 4, 2, 2, 0, room}},  // packed rows, but no depth to say so
      {{PXCR_TYPE_BIT, 3, 4, 2, 2, 0, room}},
      {{PXCR_TYPE_BIT, 1, 4, 2, 4, 0, room}, png_enc_set_bit_depth, 2},
      {{PXCR_TYPE_U8, 3, 4, 2, 12, 0, room}, png_enc_set_bit_depth, 4},
      {{PXCR_TYPE_U8, 1, 4, 2, 8, 0, room}, png_enc_set_bit_depth, 16},
      {{PXCR_TYPE_U16, 1, 4, 2, 8, 0, room}, png_enc_set_bit_depth, 8},
      {{PXCR_TYPE_U8, 1, 4, 2, 4, 0, room}, png_enc_set_compression_level, 10},
      {{PXCR_TYPE_U8, 1, 4, 2, 4, 0, room}, png_enc_set_window_bits, 31},
      {{PXCR_TYPE_U8, 1, 4, 2, 4, 0, room}, png_enc_set_memory_level, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    memory_stream file;
    const auto prepare = [&](png_codec_state* state) {
      png_enc_set_idat_size(state, 1);  // so that the buffer holds nothing back
      each.set(state, each.value);
    };
    EXPECT_EQ(encode_png(file, &each.image, PNG_NOT_INTERLACED, prepare), PNG_FAILED);
    EXPECT_TRUE(file.bytes.empty());
  }
}

TEST(PngEncode, AsksAWriterAgainUntilItTakesNothing) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 1, 9, 9, 8);
  const auto prepare = [](png_codec_state* state) { png_enc_set_idat_size(state, 30); };
  const byte_string whole = encoded(image.get(), prepare);
  // Only the last capacity holds the whole file. With each smaller one the encoder must report
  // failure and leave an exact prefix, with nothing lost or repeated between the pieces.
  for (int64_t capacity = 0; capacity <= std::ssize(whole); ++capacity) {
    memory_stream file{.piece_limit = 5, .capacity = capacity};
    EXPECT_EQ(encode_png(file, image.get(), PNG_NOT_INTERLACED, prepare),
              png_status_of(capacity == std::ssize(whole)));
    EXPECT_EQ(file.bytes, byte_string(whole.begin(), whole.begin() + capacity));
  }

  memory_stream file;
  const png_stream_ptr stream = png_stream_over(file);
  stream->write = [](const void* bytes, int32_t size, int32_t count, void* io) {
    memory_stream::write(bytes, size, count, io);
    return -1;  // which stands for everything
  };
  prepare(png_enc_create(nullptr, stream.get()));
  EXPECT_EQ(png_enc_encode(stream->state, image.get(), PNG_NOT_INTERLACED), PNG_OK);
  EXPECT_EQ(file.bytes, whole);
}

TEST(PngEncode, MatchesLibpngsSizeOnThePhotographInLittleMemory) {
  const pxcr_image_ptr image = photograph();
  byte_string file;
  EXPECT_LT(watch_heap([&] { file = encoded(image.get(), no_settings); }).peak_bytes, 1'000'000);
  EXPECT_LT(file.size(), 1.01 * peer_png_write(image.get(), {}).size());
  const heap_usage decoding =
      watch_heap([&] { EXPECT_TRUE(same_samples(decode_png({file}).get(), image.get())); });
  // The decoder has to hold the finished picture, so its allowance is the picture's size on top of
  // the million bytes that the encoder gets.
  EXPECT_LT(decoding.peak_bytes, image->height * image->stride + 1'000'000);
}

TEST(PngFiles, GoThroughStdio) {
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U16, 2, 7, 5, 16);
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(png_enc_encode_file(file, image.get(), PNG_ADAM7), PNG_OK);
  std::rewind(file);
  EXPECT_TRUE(same_samples(pxcr_image_ptr(png_dec_decode_file(file)).get(), image.get()));

  // The decode has used up the file, but its end shows only once a read has run into it, as with
  // feof. The failed open makes that read.
  const png_stream_ptr stream(png_stream_open_file(file));
  EXPECT_FALSE(png_stream_at_end(stream.get()));
  EXPECT_EQ(png_dec_open(stream.get()), PNG_FAILED);
  EXPECT_TRUE(png_stream_at_end(stream.get()));
  std::fclose(file);
}

}  // namespace
