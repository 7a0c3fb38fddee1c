/*
 * Checks the chunks that the encoder writes around the image data. The setters queue chunks on the
 * codec state from within a callback of encode_png(), which then has to order them, fit them to
 * the colour type and write them, or refuse the whole image. Results are compared with the raw
 * chunks of the file, with what libpng reads and with the verdict of pngcheck. Refusals come at
 * two moments, and both are tested: some setters fail at once, while faults that depend on the
 * image or on other chunks show only at the encode.
 */
#include "png/fixtures.h"

namespace {

// Stands in for any payload: up to four palette entries, up to 12 alphas, or the entries of a
// suggested palette.
const uint8_t SOME_BYTES[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The least that libpng takes for an RGB profile: a header, no tags, and noise so that it does not deflate
// well.
byte_string icc_profile() {
  const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_U8, 1, 20000, 1, 8);
  // The 132 bytes are the 128 of the ICC header and a tag count of 0. Row 1 does not exist in an
  // image of one row; its address only marks the end of row 0.
  byte_string profile =
      byte_string(132) + byte_string(pxcr_image_row(noise.get(), 0), pxcr_image_row(noise.get(), 1));
  // The profile has to state its own length, here 132 + 20000 = 20132, in its first four bytes.
  png_store_number(&profile[0], 4, profile.size());
  std::memcpy(&profile[12], "mntrRGB XYZ ", 12);
  std::memcpy(&profile[36], "acsp", 4);
  // The length is given because the text holds zeros, at which a string function would stop.
  std::memcpy(&profile[68], "\0\0\xF6\xD6\0\1\0\0\0\0\xD3\x2D", 12);  // D50
  return profile;
}

// Not in the order of a file. False when memory runs out.
bool set_chunks(png_codec_state* state, const byte_string& profile) {
  const uint16_t histogram[] = {258, 65535};
  // A braced list is evaluated from left to right, so the chunks are queued in just the order
  // written here. The test of the file order depends on that.
  const png_status results[] = {
      png_enc_set_user_data(state, png_type_named("laTe"), SOME_BYTES, 0, PNG_AFTER_IMAGE_DATA),
      png_enc_set_unicode_textual_data(state, "Title", 1, "fr", "Titre", "d\xC3\xA9j\xC3\xA0"),
      png_enc_set_user_data(state, png_type_named("soOn"), SOME_BYTES, 2, PNG_BEFORE_IMAGE_DATA),
      png_enc_set_transparency_plt(state, SOME_BYTES, 2),
      png_enc_set_last_modification_time(state, 2001, 2, 3, 4, 5, 6),
      png_enc_set_histogram(state, histogram, 2),
      png_enc_set_palette(state, SOME_BYTES, 2),
      png_enc_set_suggested_palette(state, "deep", 16, SOME_BYTES, 10),
      png_enc_set_physical_pixel_dimensions(state, 1, 0x20304, 1),
      png_enc_set_compressed_textual_data(state, "Comment", "squeezed"),
      png_enc_set_background(state, 1, 9, 9),
      png_enc_set_embedded_icc_profile(state, "screen", profile.data(), profile.size()),
      png_enc_set_image_gamma(state, 0x10203),
      png_enc_set_significant_bits(state, 5, 6, 7, 8),
      png_enc_set_textual_data(state, "Author", "plain"),
      png_enc_set_primary_chromaticities(state, 0x7A26, 0x8084, 0xFA00, 0x80E8, 0x7530, 0xEA60, 0x3A98,
                                         0x1770),
      png_enc_set_unicode_textual_data(state, "Title", 256, "", "", "flag 0"),
      png_enc_set_suggested_palette(state, "flat", 8, SOME_BYTES, 6),
  };
  // Looks at every result, so that one failed setter among many is not lost.
  return std::ranges::count(results, PNG_FAILED) == 0;
}

TEST(PngEncodeChunks, WritesEveryKindInItsPlaceForLibpngAndPngcheck) {
  const byte_string profile = icc_profile();
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 1, 5, 3, 1);
  memory_stream file;
  ASSERT_EQ(
      encode_png(file, image.get(), PNG_ADAM7, [&](png_codec_state* state) { set_chunks(state, profile); }),
      PNG_OK);
  // Within one place the chunks keep the order in which they were queued: sPLT, pHYs, iCCP and so
  // on before the PLTE, then tRNS, hIST and bKGD. User chunks come last in their place, so laTe,
  // although queued first, stands right before IEND.
  EXPECT_EQ(types_of(chunks_of_file(file.bytes)),
            "IHDR sPLT pHYs iCCP gAMA sBIT cHRM sPLT PLTE tRNS hIST bKGD soOn IDAT iTXt tIME zTXt tEXt iTXt "
            "laTe IEND ");

  // Sorted by type, with compressed text inflated. Numbers have their high byte first: 258 gives
  // 1, 2 and the year 2001 gives 7, 209. The palette makes this an indexed image, so bKGD is a
  // single index and sBIT has three values, whatever else the setters were given. The iTXt flag of
  // 256 is written as 0, and its text is not compressed.
  const std::vector<named_chunk> expected = {
      {"PLTE", {1, 2, 3, 4, 5, 6}},
      {"bKGD", {1}},
      {"cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0x00, 0, 0, 0x80, 0xE8,
                0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70}},
      {"gAMA", {0, 1, 2, 3}},
      {"hIST", {1, 2, 255, 255}},
      {"iCCP", bytes_of("screen\0\0"s) + profile},
      {"iTXt", bytes_of("Title\0\1\0fr\0Titre\0d\xC3\xA9j\xC3\xA0"s)},
      {"iTXt", bytes_of("Title\0\0\0\0\0flag 0"s)},
      {"laTe", {}},
      {"pHYs", {0, 0, 0, 1, 0, 2, 3, 4, 1}},
      {"sBIT", {5, 6, 7}},
      {"sPLT", bytes_of("deep\0"s) + byte_string{16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"sPLT", bytes_of("flat\0"s) + byte_string{8, 1, 2, 3, 4, 5, 6}},
      {"soOn", {1, 2}},
      {"tEXt", bytes_of("Author\0plain"s)},
      {"tIME", {7, 209, 2, 3, 4, 5, 6}},
      {"tRNS", {1, 2}},
      {"zTXt", bytes_of("Comment\0\0squeezed"s)},
  };
  // libpng 1.6.48 warns "hIST: out of place" of this hIST and drops it; 1.6.39 takes it. The PNG standard
  // orders a hIST only after PLTE and before IDAT (ISO/IEC 15948, table 5.3), which is where it stands above,
  // and pngcheck takes it below: so 1.6.48 is wrong, its warning must not fail the test, and the hIST is
  // checked from the file.
  const peer_png_file read = peer_png_read(file.bytes);
  std::vector<named_chunk> read_by_libpng = read.chunks;
  if (read.dropped_hist) {
    const std::vector<named_chunk> written = chunks_of_file(file.bytes);
    const auto histogram = std::ranges::find(written, "hIST", &named_chunk::type);
    ASSERT_NE(histogram, written.end());
    // The place does not matter, since by_type() sorts the list before it is compared.
    read_by_libpng.push_back(*histogram);
  }
  EXPECT_EQ(by_type(read_by_libpng), expected);
  expect_decodes_like_libpng(file.bytes);

  const scratch_folder folder;
  write_file(folder / "all.png", file.bytes);
  const command_result check = folder.run("pngcheck all.png");
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(PngEncodeChunks, FitsColoursToTheColourType) {
  // All cases queue the same values, and each image keeps what it can hold. A background of
  // 0x10203 is cut to its low bits: 1 in a 1-bit image, 3 at 8 bits, 0x0203 at 16. The -1 for blue
  // turns into 255 or 65535. An image with alpha gets no tRNS, and sBIT has one value for each
  // channel.
  const struct {
    pxcr_type type;
    int channels;
    std::vector<named_chunk> expected;
  } cases[] = {
      {PXCR_TYPE_BIT, 1, {{"bKGD", {0, 1}}, {"sBIT", {1}}, {"tRNS", {0, 0}}}},
      {PXCR_TYPE_U8, 1, {{"bKGD", {0, 3}}, {"sBIT", {1}}, {"tRNS", {0, 0x2C}}}},
      {PXCR_TYPE_U16, 2, {{"bKGD", {2, 3}}, {"sBIT", {1, 2}}}},
      {PXCR_TYPE_U16,
       3,
       {{"bKGD", {2, 3, 0, 4, 255, 255}}, {"sBIT", {1, 2, 3}}, {"tRNS", {1, 0x2C, 0, 5, 0, 6}}}},
      {PXCR_TYPE_U8, 4, {{"bKGD", {0, 3, 0, 4, 0, 255}}, {"sBIT", {1, 2, 3, 4}}}},
  };
  const auto prepare = [](png_codec_state* state) {
    png_enc_set_transparency(state, 0x12C, 5, 6);
    png_enc_set_background(state, 0x10203, 4, -1);
    png_enc_set_significant_bits(state, 1, 2, 3, 4);
    png_enc_set_standard_rgb(state, 2);
  };
  // Each case is copied because the sRGB chunk, the same for all, is added to its list below.
  for (auto each : cases) {
    memory_stream file;
    ASSERT_EQ(
        encode_png(file, noise_picture(each.type, each.channels, 2, 2, 1).get(), PNG_NOT_INTERLACED, prepare),
        PNG_OK);
    each.expected.push_back({"sRGB", {2}});
    EXPECT_EQ(by_type(peer_png_read(file.bytes).chunks), by_type(each.expected));
  }
}

// Whether libpng reads the file and keeps as many chunks of the type as it holds.
bool libpng_keeps_every_chunk(const byte_string& file, const std::string& type) {
  const auto count = [&](const std::vector<named_chunk>& chunks) {
    return std::ranges::count_if(chunks, [&](const named_chunk& chunk) { return chunk.type == type; });
  };
  // peer_png_read() throws when libpng rejects a file, which counts as not keeping the chunk.
  try {
    return count(peer_png_read(file).chunks) == count(chunks_of_file(file));
  } catch (const std::exception&) {
    return false;
  }
}

// The palette and tRNS as the standard allows them (ISO/IEC 15948 11.2.3, 11.3.2.1). A refused case is
// refused before a byte is written; where its chunk can be forged as a user chunk of the same type and bytes,
// pngcheck rejects the file that would have been written. An accepted case passes pngcheck and libpng.
TEST(PngEncodeChunks, RefusesAPaletteOrTransparencyThatTheStandardForbids) {
  // Serves as 256 palette entries and, in one case, as 256 alphas.
  const byte_string full_palette(3 * 256, 7);
  // Each value takes four bytes, low byte first. Forged into a tRNS, they read as 12 alphas for a
  // palette of two entries, which is too many.
  const byte_string three_values = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // as they are queued
  const struct {
    const char* what;
    pxcr_type type;
    int channels;
    int palette_entries;  // queued first; 0 for none
    std::function<png_status(png_codec_state*)> set;
    bool refused;
    std::string forged_type;  // empty where no user chunk shows the fault
    byte_string forged;
  } cases[] = {
      {"three values for a palette image", PXCR_TYPE_U8, 1, 2,
       [](png_codec_state* s) { return png_enc_set_transparency(s, 1, 2, 3); }, true, "tRNS", three_values},
      {"more alphas than entries",
       PXCR_TYPE_U8,
       1,
       2,
       [](png_codec_state* s) { return png_enc_set_transparency_plt(s, SOME_BYTES, 3); },
       true,
       "tRNS",
       {1, 2, 3}},
      {"no alphas",
       PXCR_TYPE_U8,
       1,
       2,
       [](png_codec_state* s) { return png_enc_set_transparency_plt(s, SOME_BYTES, 0); },
       true,
       "tRNS",
       {}},
      {"a second tRNS",
       PXCR_TYPE_U8,
       1,
       2,
       [](png_codec_state* s) {
         // This call alone would be fine; the fault is only in the pair.
         png_enc_set_transparency_plt(s, SOME_BYTES, 1);
         return png_enc_set_transparency_plt(s, SOME_BYTES, 1);
       },
       true,
       "",
       {}},
      {"a second PLTE",
       PXCR_TYPE_U8,
       1,
       2,
       [](png_codec_state* s) { return png_enc_set_palette(s, SOME_BYTES, 2); },
       true,
       "PLTE",
       {1, 2, 3, 4, 5, 6}},
      {"more entries than a 1-bit index reaches",
       PXCR_TYPE_BIT,
       1,
       3,
       [](png_codec_state*) { return PNG_OK; },
       true,
       "",
       {}},
      {"a palette in a 16-bit grey image",
       PXCR_TYPE_U16,
       1,
       0,
       [](png_codec_state* s) { return png_enc_set_palette(s, SOME_BYTES, 4); },
       true,
       "PLTE",
       {SOME_BYTES, SOME_BYTES + 12}},
      {"a palette in a grey image with alpha",
       PXCR_TYPE_U8,
       2,
       0,
       [](png_codec_state* s) { return png_enc_set_palette(s, SOME_BYTES, 4); },
       true,
       "PLTE",
       {SOME_BYTES, SOME_BYTES + 12}},
      {"too few alphas to be read as a colour",
       PXCR_TYPE_U8,
       3,
       0,
       [](png_codec_state* s) { return png_enc_set_transparency_plt(s, SOME_BYTES, 4); },
       true,
       "",
       {}},
      {"as many alphas as entries",
       PXCR_TYPE_U8,
       1,
       256,
       [&](png_codec_state* s) { return png_enc_set_transparency_plt(s, full_palette.data(), 256); },
       false,
       "",
       {}},
      {"a suggested palette and a colour for an RGB image",
       PXCR_TYPE_U8,
       3,
       4,
       [](png_codec_state* s) { return png_enc_set_transparency(s, 1, 2, 3); },
       false,
       "",
       {}},
  };
  const scratch_folder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pxcr_image_ptr image = noise_picture(c.type, c.channels, 3, 2, 1);
    png_chunk_type forged_type = 0;
    // Packs the four letters into one number with the first on top, so tRNS gives 0x74524E53. The
    // cast keeps a letter from being extended with its sign.
    for (const char letter : c.forged_type) forged_type = forged_type << 8 | static_cast<uint8_t>(letter);
    // Queues the chunks of a case, either through the setter under test or, when forging, as a
    // user chunk with the same bytes. A failed ASSERT_EQ leaves only this lambda, and the encode
    // goes on.
    const auto prepare = [&](png_codec_state* state, bool forge) {
      if (c.palette_entries > 0) {
        ASSERT_EQ(png_enc_set_palette(state, full_palette.data(), c.palette_entries), PNG_OK);
      }
      if (!forge) {
        ASSERT_EQ(c.set(state), PNG_OK);  // queued: the refusal comes at the encode
      } else {
        // A chunk without data still gets a valid pointer with a length of 0, so that the setter
        // cannot refuse it for a null one.
        ASSERT_EQ(png_enc_set_user_data(state, forged_type, c.forged.empty() ? SOME_BYTES : c.forged.data(),
                                        c.forged.size(), PNG_BEFORE_IMAGE_DATA),
                  PNG_OK);
      }
    };
    memory_stream file;
    const png_status status = encode_png(file, image.get(), PNG_NOT_INTERLACED,
                                         [&](png_codec_state* state) { prepare(state, false); });
    if (c.refused) {
      EXPECT_EQ(status, PNG_FAILED);
      // The refusal has to come before any output, since a caller could not take back bytes
      // already sent to the stream.
      EXPECT_TRUE(file.bytes.empty());
      if (c.forged_type.empty()) continue;
      file.bytes.clear();
      // The same image again, now with the forged chunk. This has to succeed, or there would be no
      // file to show that the fault is a real one.
      ASSERT_EQ(encode_png(file, image.get(), PNG_NOT_INTERLACED,
                           [&](png_codec_state* state) { prepare(state, true); }),
                PNG_OK);
    } else {
      ASSERT_EQ(status, PNG_OK);
      // For an accepted case a file is not enough: its pixels have to match what libpng decodes.
      expect_decodes_like_libpng(file.bytes);
    }
    write_file(folder / "case.png", file.bytes);
    const command_result check = folder.run("pngcheck case.png");
    if (c.refused) {
      // libpng 1.6 drops an empty tRNS, which pngcheck lets pass.
      EXPECT_TRUE(check.status != 0 || !libpng_keeps_every_chunk(file.bytes, c.forged_type)) << check.output;
    } else {
      EXPECT_EQ(check.status, 0) << check.output;
    }
  }
}

TEST(PngEncodeChunks, QueuesNothingThatItRefuses) {
  const auto prepare = [](png_codec_state* state) {
    // All of these must fail at the call itself. Suggested palettes have entries of 6 bytes at
    // depth 8 and 10 at depth 16, so 10 and 12 bytes do not fit, and depth 4 does not exist. Three
    // bytes for each of INT32_MAX entries would overflow 32 bits.
    const png_status results[] = {
        png_enc_set_user_data(state, png_type_named("prVt"), SOME_BYTES, 1, 2),
        png_enc_set_user_data(state, png_type_named("prVt"), SOME_BYTES, -1, 0),
        png_enc_set_suggested_palette(state, "name", 8, SOME_BYTES, 10),
        png_enc_set_suggested_palette(state, "name", 16, SOME_BYTES, 12),
        png_enc_set_suggested_palette(state, "name", 4, SOME_BYTES, 12),
        png_enc_set_palette(state, SOME_BYTES, INT32_MAX),
        png_enc_set_histogram(state, nullptr, 1),
        png_enc_set_transparency_plt(state, nullptr, 1),
        png_enc_set_textual_data(state, "key", nullptr),
        png_enc_queue_chunk(state, png_chunk_record_new(PNG_KIND_BKGD, 2)),
        png_enc_set_image_gamma(nullptr, 1),
    };
    // The index of the first PNG_OK equals the size when there is none. If a call is accepted by
    // mistake, the message shows which one.
    EXPECT_EQ(std::ranges::find(results, PNG_OK) - results, std::ssize(results));
  };
  memory_stream file;
  ASSERT_EQ(encode_png(file, noise_picture(PXCR_TYPE_U8, 1, 2, 2, 8).get(), PNG_NOT_INTERLACED, prepare),
            PNG_OK);
  // The encode itself succeeds, and the bare file shows that no refused chunk was left in the
  // queue.
  EXPECT_EQ(types_of(chunks_of_file(file.bytes)), "IHDR IDAT IEND ");
}

TEST(PngEncodeChunks, FailsRatherThanDropsAChunkWhenMemoryRunsOut) {
  const byte_string profile = icc_profile();
  const pxcr_image_ptr image = noise_picture(PXCR_TYPE_U8, 1, 5, 3, 1);
  byte_string whole;
  fail_each_allocation([&] {
    memory_stream file;
    bool queued = false;
    const auto prepare = [&](png_codec_state* state) { queued = set_chunks(state, profile); };
    // A run counts as a success only if both the setters and the encode report one. A failed
    // setter excuses a file that lacks its chunk, because the caller has been told.
    if (encode_png(file, image.get(), PNG_ADAM7, prepare) != PNG_OK || !queued) return false;
    // The first success sets the reference. A later run that gets past a failed allocation must
    // write the same bytes, with no chunk left out in silence.
    if (whole.empty()) whole = file.bytes;
    EXPECT_EQ(file.bytes, whole);
    return true;
  });
}

}  // namespace
