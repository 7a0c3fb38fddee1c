/*
 * Builds small PNG files chunk by chunk, sound ones and broken ones, and checks which of them the
 * decoder takes and which chunks it stores. Most tests are tables of rules: check() puts the
 * chunks of a rule between a common start and end, outcome_of() decodes the file, and the stored
 * types are compared as one string. The remaining tests look at the header, at sizes that
 * overflow, at the stored bytes, and at behaviour under damage and lack of memory.
 */
#include "png/fixtures.h"

namespace {

using chunks = std::vector<named_chunk>;

// The last argument holds the five bytes after the size: bit depth, colour type, compression,
// filter and interlace method. It is passed whole so that a test can also make a header that is
// too short or too long.
named_chunk header(uint32_t width, uint32_t height, const byte_string& depth_type_and_methods) {
  byte_string size;
  append_number(size, width);
  append_number(size, height);
  return {"IHDR", size + depth_type_and_methods};
}

named_chunk gamma_of(uint32_t value) {
  named_chunk chunk{"gAMA", {}};
  append_number(chunk.data, value);
  return chunk;
}

named_chunk any(const std::string& type, size_t size = 3) { return {type, byte_string(size, 1)}; }
named_chunk idat(const byte_string& rows) { return {"IDAT", deflated(rows)}; }

// Two rows of a 2 x 2 image with one byte per pixel, each led by its filter byte: 0 for none, 1
// for Sub.
const byte_string ROWS = {0, 1, 2, 1, 3, 4};
const byte_string ZLIB = deflated(ROWS);
const byte_string WORDS = deflated(bytes_of("words"));

const named_chunk GREY = header(2, 2, {8, 0, 0, 0, 0});
const named_chunk INDEXED = header(2, 2, {8, 3, 0, 0, 0});
const named_chunk IDAT = idat(ROWS);
const named_chunk IEND = {"IEND", {}};
const named_chunk PLTE = any("PLTE");
const named_chunk SRGB = any("sRGB", 1);
const named_chunk TEXT = any("tEXt");
// A name with its end byte, compression method 0, then the zlib stream. The s suffix matters, as a
// plain literal would be cut at its first zero.
const named_chunk ICCP = {"iCCP", bytes_of("name\0\0"s) + WORDS};

// The chunks that the decoder stores, or one named "fail".
chunks outcome_of(const chunks& parts) {
  memory_stream file{file_of_chunks(parts)};
  const png_stream_ptr stream = png_stream_over(file);
  if (!pxcr_image_ptr(png_dec_decode(nullptr, stream.get()))) return {{"fail", {}}};
  return stored_chunks(stream.get());
}

// A rule without an outcome expects a refusal. The space at the end is needed because types_of()
// puts one behind each type; an empty outcome means a decode that stores nothing.
struct rule {
  chunks parts;
  std::string outcome = "fail ";
};

void check(const std::vector<rule>& rules, const chunks& before, const chunks& after) {
  for (const rule& each : rules) {
    chunks parts = before;
    parts.insert(parts.end(), each.parts.begin(), each.parts.end());
    parts.insert(parts.end(), after.begin(), after.end());
    EXPECT_EQ(types_of(outcome_of(parts)), each.outcome) << testing::PrintToString(each.parts);
  }
}

TEST(PngChunks, RefusesABadHeader) {
  const chunks headers = {
      header(0, 2, {8, 0, 0, 0, 0}),  header(2, 1u << 31, {8, 0, 0, 0, 0}), header(2, 2, {3, 0, 0, 0, 0}),
      header(2, 2, {16, 3, 0, 0, 0}), header(2, 2, {4, 2, 0, 0, 0}),        header(2, 2, {8, 5, 0, 0, 0}),
      header(2, 2, {8, 0, 1, 0, 0}),  header(2, 2, {8, 0, 0, 1, 0}),        header(2, 2, {8, 0, 0, 0, 2}),
      header(2, 2, {8, 0, 0, 0}),     header(2, 2, {8, 0, 0, 0, 0, 0}),     {"IHDB", GREY.data},
  };
  for (const named_chunk& bad : headers) {
    // Sound chunks follow, and the failure is expected from the open already, so that only the
    // header can be the cause.
    memory_stream file{file_of_chunks({bad, IDAT, IEND})};
    EXPECT_EQ(png_dec_open(png_stream_over(file).get()), PNG_FAILED) << testing::PrintToString(bad);
  }
}

TEST(PngChunks, RefusesSizesThatOverflow) {
  // A row of INT32_MAX pixels of 8 bytes has 2^34 - 8 bytes, and 65536 rows of 65536 bytes make
  // 2^32, which is 0 in 32 bits.
  for (const named_chunk& huge :
       {header(INT32_MAX, 1, {16, 6, 0, 0, 0}), header(65536, 65536, {8, 0, 0, 0, 0})}) {
    EXPECT_FALSE(decode_png({file_of_chunks({huge, IDAT, IEND})}));
  }
  // With the 4 bytes of a CRC added, the first length passes INT32_MAX and the second wraps to 0.
  for (const uint32_t length : {0x7FFFFFFDu, 0xFFFFFFFCu}) {
    byte_string file = file_of_chunks({GREY});
    append_number(file, length);
    EXPECT_FALSE(decode_png({file + bytes_of("prVt and some data")}));
  }
}

TEST(PngChunks, KeepsTheRulesBeforeTheImageData) {
  // These stand between a grey header and the image data. A PLTE of 257 entries (771 bytes) is
  // dropped here, since a grey image can do without it. Beside an sRGB, a gAMA may lie from 45000
  // to 46000, and one step outside fails the file.
  std::vector<rule> rules = {
      {{GREY}},
      {{IEND}},
      {{PLTE, any("cHRM")}},
      {{PLTE, any("sBIT")}},
      {{PLTE, ICCP}},
      {{ICCP, ICCP}},
      {{PLTE, any("bKGD"), any("hIST"), any("tRNS"), any("pHYs"), SRGB}, "PLTE bKGD hIST tRNS pHYs sRGB "},
      {{TEXT, any("sPLT"), TEXT, any("sPLT"), any("CrIt")}, "tEXt sPLT tEXt sPLT CrIt "},
      {{any("PLTE", 0)}, "PLTE "},
      {{any("PLTE", 771), TEXT}, "tEXt "},
      {{any("PLTE", 4), PLTE}},
      {{any("gAMA", 5), gamma_of(1), gamma_of(0)}, "gAMA "},
      {{gamma_of(0)}},
      {{SRGB, gamma_of(45000), gamma_of(46000)}, "sRGB gAMA gAMA "},
      {{SRGB, gamma_of(44999)}},
      {{SRGB, gamma_of(46001)}},
      // Private types that differ from public ones in bit 0x10 only.
      {{any("tRNC"), any("dEXt"), any("IDAD")}, "tRNC dEXt IDAD "},
  };
  for (const char* once : {"PLTE", "cHRM", "sRGB", "sBIT", "pHYs", "hIST", "bKGD", "tRNS", "tIME"}) {
    rules.push_back({{any(once), any(once)}});
  }
  check(rules, {GREY}, {IDAT, IEND});
  // An indexed image cannot do without its palette: one that is absent, comes after the IDAT or
  // has 257 entries fails the decode.
  check({{{PLTE, IDAT}, "PLTE "}, {{IDAT}}, {{IDAT, PLTE}}, {{any("PLTE", 771), IDAT}}}, {INDEXED}, {IEND});
}

TEST(PngChunks, KeepsTheRulesAfterTheImageData) {
  // No IEND is added here, so each rule brings its own or tests its absence. A pHYs or another
  // filled IDAT behind a text chunk ends the reading without failing it: the first tEXt stays, the
  // second is not stored, and no IEND is asked for.
  check({{{TEXT, any("prVt"), IEND}, "tIME tEXt prVt "},
         {{TEXT, any("pHYs"), TEXT}, "tIME tEXt "},
         {{TEXT, IDAT, TEXT}, "tIME tEXt "},
         {{{"IDAT", {}}, {"IDAT", {}}, TEXT, IEND}, "tIME tEXt "},
         {{any("IDAT"), IEND}},
         {{{"IDAT", {}}, any("IDAT"), IEND}},
         {{any("tIME"), IEND}},
         {{any("IEND", 4)}},
         {{TEXT}}},
        {GREY, any("tIME"), IDAT}, {});
}

TEST(PngChunks, WantsImageDataThatEndsWithTheLastRow) {
  // The cut falls inside the Adler-32, the last 4 bytes of the stream. All rows can be inflated
  // from the first part, yet the image must fail without the rest.
  const named_chunk most = {"IDAT", {ZLIB.begin(), ZLIB.end() - 2}};
  const named_chunk rest = {"IDAT", {ZLIB.end() - 2, ZLIB.end()}};
  const named_chunk empty = {"IDAT", {}};
  check({{{empty, most, empty, rest}, ""},
         {{most}},
         {{most, TEXT, rest}},
         {{most, any("IDAT", 2)}},  // a wrong Adler-32
         {{{"IDAT", ZLIB + byte_string{0}}}},
         {{idat({0, 1, 2})}},
         {{idat({0, 1, 2, 0, 3})}},
         {{idat(ROWS + byte_string{0})}},
         {{idat({0, 1, 2, 5, 3, 4})}}},  // no such filter
        {GREY}, {IEND});
}

TEST(PngChunks, ReadsNothingBeyondACompressedChunk) {
  // Each chunk ends early or has a wrong byte at another field: the end of the keyword, the
  // method, the zlib stream, the language or the translated keyword.
  check({{{{"zTXt", bytes_of("key")}}},
         {{{"zTXt", bytes_of("key\0"s)}}},
         {{{"zTXt", bytes_of("key\0\0"s)}}},
         {{{"zTXt", bytes_of("key\0\1"s) + WORDS}}},
         {{{"iCCP", {ICCP.data.begin(), ICCP.data.end() - 1}}}},
         {{{"iTXt", bytes_of("key\0"s)}}},
         {{{"iTXt", bytes_of("key\0\1\0en"s)}}},
         {{{"iTXt", bytes_of("key\0\1\0en\0key"s)}}}},
        {GREY}, {IDAT, IEND});
}

TEST(PngChunks, InflatesBehindThePrefixWithoutSpareMemory) {
  const byte_string long_text(3 << 20, 'a');
  const byte_string file =
      file_of_chunks({GREY, {"zTXt", bytes_of("k\0\0"s) + deflated(long_text)}, IDAT, IEND});
  // The text takes 3,145,728 bytes, so the limit leaves no room for a second copy of it.
  EXPECT_LT(watch_heap([&] { EXPECT_TRUE(decode_png({file})); }).peak_bytes,
            std::ssize(long_text) + 1'000'000);

  const named_chunk plain = {"iTXt", bytes_of("k\0\0\0en\0K\0words"s)};
  // Stored chunks keep their prefix byte for byte and only the text behind it is inflated. A
  // compression flag of 2 also gets its text inflated, and stays 2.
  EXPECT_EQ(outcome_of({GREY,
                        ICCP,
                        IDAT,
                        plain,
                        {"iTXt", bytes_of("k\0\2\0en\0K\0"s) + WORDS},
                        {"zTXt", bytes_of("k\0\0"s) + deflated({})},
                        IEND}),
            (chunks{{"iCCP", bytes_of("name\0\0words"s)},
                    plain,
                    {"iTXt", bytes_of("k\0\2\0en\0K\0words"s)},
                    {"zTXt", bytes_of("k\0\0"s)}}));
}

TEST(PngChunks, SurvivesAnyCutAnyFlippedBitAnyShortReadAndAnyLackOfMemory) {
  // Interlaced, with 4-bit samples. Pass 1 holds the sample 1, pass 6 the sample 2 and pass 7 the
  // row 3, 4; the other passes are empty. Stretched by 17 they give 17, 34, 51 and 68.
  const byte_string file = file_of_chunks({header(2, 2, {4, 0, 0, 0, 1}), any("gAMA", 5), ICCP, PLTE,
                                           idat({0, 0x10, 1, 0x20, 4, 0x34}), any("prVt"), IEND});
  const auto expected =
      make_picture(PXCR_TYPE_U8, 1, 2, 2, [](int x, int y, int) { return 17 * (1 + x + 2 * y); });
  fail_each_allocation([&] {
    const pxcr_image_ptr image = decode_png({.bytes = file, .piece_limit = 1});
    // A decode that lacks memory may fail, but one that returns an image must return the right
    // one.
    EXPECT_TRUE(!image || same_samples(image.get(), expected.get()));
    return image != nullptr;
  });
  // Each shorter length and a flipped low bit in each byte must fail, ancillary chunks included,
  // and the refused decodes must give back all their memory.
  const heap_usage usage = watch_heap([&] {
    for (size_t at = 0; at < file.size(); ++at) {
      EXPECT_FALSE(decode_png({{file.begin(), file.begin() + at}})) << "cut at " << at;
      byte_string damaged = file;
      damaged[at] ^= 1;
      EXPECT_FALSE(decode_png({damaged})) << "damaged at " << at;
    }
  });
  EXPECT_EQ(usage.leaked_blocks, 0);
}

}  // namespace
