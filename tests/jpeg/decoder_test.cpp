// The decoder's front end: headers, streams, and what damaged input leads to.

#include "dct_files.h"
#include "jpeg/decode/huffman.h"
#include "jpeg/stream.h"
#include "support/checks.h"
#include "support/jpeg_decoding.h"
#include "support/peer_jpeg.h"

namespace {

// Feeds the decoder intact, edited and truncated files and checks what it reports, which picture
// it gives and how many bytes it takes from the stream. jpeg_decoding sets up a decoder over bytes
// in memory for tests that look at headers or position, while decode_jpeg goes straight to the
// picture. The edits replace or insert bytes, mostly at offsets found from a marker. A named_file
// pairs such a file with the name shown when its check fails, and small_files supplies a set that
// several tests run through.
struct named_file {
  const char* name;
  byte_string file;
};

// One small file for each way through the DCT decoder.
std::vector<named_file> small_files() {
  // Tests below rely on these files having three channels and rows that end in padding, and one of
  // them looks up the name "three scans".
  return {{"one scan", cjpeg("-optimize -restart 2B")},
          {"three scans", cjpeg("-optimize -sample 3x1", 20, 12, "0; 1; 2;")},
          {"progressive", cjpeg("-progressive", 20, 20)},
          {"12 bits", jpeg_12_bits("-s 1x1,2x1,2x1", 3, 20, 9)}};
}

TEST(JpegDecoder, DescribesTheFrame) {
  const auto four = [](pxcr_format stored) {
    return peer_jpeg_encode(photograph_piece(PXCR_TYPE_U8, 4, 17, 9).get(), {.four_channels = stored});
  };
  // At 17 pixels wide the strides show the rounding: grey goes up to 24 columns, three and four
  // channels to 32. Samples of 12 bits take two bytes, so 32 x 3 x 2 = 192.
  const struct {
    byte_string file;
    int depth, channels, stride;
    pxcr_format type;
    jpeg_rate rate;
  } cases[] = {
      {cjpeg("-grayscale", 17, 9), 8, 1, 24, PXCR_FORMAT_GREY, JPEG_RATE_OTHER},
      {cjpeg("-sample 1x1", 17, 9), 8, 3, 96, PXCR_FORMAT_YCBCR, JPEG_RATE_444},
      {cjpeg("-sample 2x1", 17, 9), 8, 3, 96, PXCR_FORMAT_YCBCR, JPEG_RATE_422},
      {cjpeg("-progressive", 17, 9), 8, 3, 96, PXCR_FORMAT_YCBCR, JPEG_RATE_420},
      {cjpeg("-sample 1x2", 17, 9), 8, 3, 96, PXCR_FORMAT_YCBCR, JPEG_RATE_OTHER},
      {cjpeg("-rgb", 17, 9), 8, 3, 96, PXCR_FORMAT_RGB, JPEG_RATE_444},
      {patched(cjpeg("-rgb", 17, 9), JPEG_APP14, 15, {1}), 8, 3, 96, PXCR_FORMAT_YCBCR, JPEG_RATE_444},
      {jpeg_12_bits("-c", 3, 17, 9), 12, 3, 192, PXCR_FORMAT_RGB, JPEG_RATE_444},
      {jpeg_12_bits("", 1, 17, 9), 12, 1, 48, PXCR_FORMAT_GREY, JPEG_RATE_OTHER},
      {four(PXCR_FORMAT_YCCK), 8, 4, 128, PXCR_FORMAT_YCCK, JPEG_RATE_OTHER},
      {four(PXCR_FORMAT_CMYK), 8, 4, 128, PXCR_FORMAT_CMYK, JPEG_RATE_OTHER},
      {four(PXCR_FORMAT_AS_STORED), 8, 4, 128, PXCR_FORMAT_YCBCR_ALPHA, JPEG_RATE_OTHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const jpeg_decoding decoding(c.file);
    const jpeg_decoder* decoder = decoding.decoder.get();
    const pxcr_image_ptr header(jpeg_decode_get_size(decoder));
    ASSERT_TRUE(header);
    EXPECT_EQ(std::tuple(header->width, header->height, header->channels, header->stride, header->format),
              std::tuple(17, 9, c.channels, c.stride, PXCR_FORMAT_AS_STORED));
    EXPECT_EQ(std::tuple(jpeg_decode_get_depth(decoder), jpeg_decode_get_type(decoder),
                         jpeg_decode_get_rate(decoder)),
              std::tuple(c.depth, c.type, c.rate));
    // Before a decode, the decoder has taken no more than the first SOS marker itself, without its
    // header.
    EXPECT_EQ(jpeg_decode_get_length(decoder), marker_at(c.file, JPEG_SOS) + 2);
  }
}

TEST(JpegDecoder, RefusesStreamsWithoutAUsableFrameHeader) {
  const byte_string good = cjpeg("");
  const size_t frame = marker_at(good, JPEG_SOF0);
  // Offsets count from the marker's 0xFF. In SOF0 the height is at 5, the number of components at
  // 9 and the first component's sampling factors at 11, so a cut at frame + 12 ends inside the
  // first component.
  const named_file cases[] = {
      {"empty", {}},
      {"ten bytes", first_bytes(good, 10)},
      {"no SOI", patched(good, JPEG_SOI, 1, {0xD7})},
      {"arithmetic coding", cjpeg("-arithmetic")},
      {"cut in the frame header", first_bytes(good, frame + 12)},
      {"no components", patched(good, JPEG_SOF0, 9, {0})},
      {"five components", patched(good, JPEG_SOF0, 9, {5})},
      {"no height", patched(good, JPEG_SOF0, 5, {0, 0})},
      {"two frame headers", spliced(good, frame, 0, segment(good, JPEG_SOF0))},
  };
  for (const auto& [name, file] : cases) {
    jpeg_decoding decoding(file);
    EXPECT_FALSE(jpeg_decode_get_size(decoding.decoder.get())) << name;
    EXPECT_FALSE(decoding.decode()) << name;
  }
}

TEST(JpegDecoder, GivesNoImageForScansThatCannotBeDecoded) {
  const byte_string baseline = cjpeg("");
  const byte_string three_scans = cjpeg("", 40, 24, "0; 1; 2;");
  const byte_string progressive = cjpeg("-progressive");
  const auto with_empty_scans = [](byte_string file, int count) {
    const byte_string header = segment(file, JPEG_SOS);
    // Each copy of the first scan header goes in just before the two-byte EOI, with no data behind
    // it.
    for (int i = 0; i < count; ++i) file = spliced(file, file.size() - 2, 0, header);
    return file;
  };
  const byte_string restarting = cjpeg("-progressive -restart 1B", 256, 256);
  // A few scans without data are let through; for this file the limit lies between these ten and
  // the hundred refused below.
  EXPECT_TRUE(decode_jpeg(with_empty_scans(restarting, 10)));
  // A fifth argument of patched picks the marker, counting from 0. An SOS has its number of
  // components at 4, then pairs of component and tables, then the band and the point transform.
  // With one component the band therefore ends at 8 and the transform is at 9. The DHT case keeps
  // the sum of the counts, 0 + 1 + 5 = 2 + 0 + 4, so the segment's length still fits, but two
  // codes of one bit are 0 and 1, and the latter is all ones.
  const named_file cases[] = {
      {"no scan", patched(baseline, JPEG_SOS, 1, {JPEG_EOI})},
      {"five scan components", patched(baseline, JPEG_SOS, 4, {5})},
      {"unknown component", patched(baseline, JPEG_SOS, 5, {9})},
      {"component twice in a scan", patched(baseline, JPEG_SOS, 7, {1})},
      {"component in two scans", patched(three_scans, JPEG_SOS, 5, {2}, 2)},
      {"component without a scan", first_bytes(three_scans, marker_at(three_scans, JPEG_SOS, 2))},
      {"undefined DC table", patched(baseline, JPEG_SOS, 6, {0x30})},
      {"AC table 15", patched(baseline, JPEG_SOS, 6, {0x0F})},
      {"undefined quantisation table", patched(baseline, JPEG_DQT, 4, {7})},
      {"the all-ones code", patched(baseline, JPEG_DHT, 5, {2, 0, 4})},
      {"sampling factor 0", patched(baseline, JPEG_SOF0, 11, {0x20})},
      {"16 blocks of a component", patched(baseline, JPEG_SOF0, 11, {0x44})},
      {"over 2 GB", patched(baseline, JPEG_SOF0, 5, {255, 255, 255, 255})},
      {"no scan of a known component",
       first_bytes(patched(progressive, JPEG_SOS, 5, {9}), marker_at(progressive, JPEG_SOS, 1))},
      {"band beyond 63", patched(progressive, JPEG_SOS, 8, {64}, 1)},
      {"point transform 14", patched(progressive, JPEG_SOS, 9, {14}, 1)},
      {"more scans than bits", with_empty_scans(progressive, 1000)},
      {"a flood of scans without data", with_empty_scans(restarting, 100)},
      {"progressive 4:4:0", cjpeg("-progressive -sample 1x2")},
      {"progressive 12 bits", jpeg_12_bits("-v")},
  };
  for (const auto& [name, file] : cases) EXPECT_FALSE(decode_jpeg(file)) << name;
}

TEST(JpegDecoder, PassesWhatDoesNotBearOnThePicture) {
  const byte_string file = cjpeg("-restart 1B -progressive");
  const size_t second_scan = marker_at(file, JPEG_SOS, 1);
  // The length of 131 covers itself, one byte for precision and table, and 64 steps of two bytes.
  // 0x10 means 16-bit steps for table 0.
  byte_string wide_table = {0xFF, JPEG_DQT, 0, 131, 0x10};
  // A zero high byte before each old step keeps its value, so the picture must not change.
  for (int i = 0; i < 64; ++i) wide_table.insert(wide_table.end(), {0, segment(file, JPEG_DQT)[5 + i]});
  // The 69 bytes replaced are a whole 8-bit DQT: marker 2, length 2, table 1, steps 64. The last
  // case drops the EOI, so a second file's SOI stands where the first image should end.
  const named_file cases[] = {
      {"fill bytes before a restart", spliced(file, marker_at(file, JPEG_RST0), 0, {0xFF, 0xFF})},
      {"debris before a restart", spliced(file, marker_at(file, JPEG_RST0), 0, byte_string(5000, 7))},
      {"a restart marker after a scan", spliced(file, second_scan, 0, {0xFF, JPEG_RST7})},
      {"a comment that holds an EOI", spliced(file, second_scan, 0, {0xFF, 0xFE, 0, 4, 0xFF, JPEG_EOI})},
      {"a length of 0", spliced(file, second_scan, 0, {0xFF, 0xFE, 0, 0, 0xFF, 0, 0xFF, 0xFF, JPEG_SOI})},
      {"a table of 16-bit steps", spliced(file, marker_at(file, JPEG_DQT), 69, wide_table)},
      {"a table redefined after its last use",
       spliced(file, file.size() - 2, 0, patched(wide_table, JPEG_DQT, 5, {9, 9}))},
      {"another frame", spliced(file, file.size() - 2, 2, cjpeg("", 64, 64))},
  };
  const pxcr_image_ptr plain = decode_jpeg(file);
  for (const auto& c : cases) EXPECT_TRUE(same_samples(decode_jpeg(c.file).get(), plain.get())) << c.name;
}

TEST(JpegDecoder, ARestartNeverStepsOverAnotherMarker) {
  const byte_string file = cjpeg("-restart 1B");
  // The data now ends at the first restart. A picture is still given, and the length shows that
  // the search for RST0 stopped at the EOI.
  const byte_string ended = patched(file, JPEG_RST0, 1, {JPEG_EOI});
  jpeg_decoding decoding(ended);
  EXPECT_TRUE(decoding.decode());
  EXPECT_EQ(jpeg_decode_get_length(decoding.decoder.get()), marker_at(file, JPEG_RST0) + 2);
}

TEST(JpegDecoder, ReadsInPiecesOfAnySizeAndGivesBackWhatFollowsTheImage) {
  const pxcr_image_ptr noise = noise_picture(PXCR_TYPE_U8, 3, 320, 240, 8);
  const byte_string large = peer_jpeg_encode(noise.get(), {.quality = 100});
  ASSERT_GT(large.size(), JPEG_STREAM_CHUNK);
  std::vector<named_file> files = small_files();
  files.push_back({"larger than the window", large});
  for (const auto& [name, file] : files) {
    const pxcr_image_ptr whole = decode_jpeg(file);
    for (const int piece : {1, 2, 509, INT32_MAX}) {
      SCOPED_TRACE(name + (" in pieces of " + std::to_string(piece)));
      // 0xFF may also fill the space before a marker, so a decoder that looked on after the EOI
      // would swallow some of this tail.
      jpeg_decoding decoding(spliced(file, file.size(), 0, byte_string(99, 0xFF)), piece);
      EXPECT_TRUE(same_samples(decoding.decode().get(), whole.get()));
      EXPECT_FALSE(decoding.decode()) << "a second time";
      EXPECT_EQ(jpeg_decode_get_length(decoding.decoder.get()), file.size());
      // Bytes read ahead have to be given back, or the position would stand beyond the image.
      EXPECT_EQ(decoding.stream.position, file.size());
    }
  }
}

TEST(JpegDecoder, ACutFileGivesThePictureSoFar) {
  for (const auto& [name, file] : small_files()) {
    // A picture needs a scan header for each component. With one component to a scan that means
    // the third scan, index 2; in the other files the first scan names all three.
    const int last_needed_scan = name == std::string("three scans") ? 2 : 0;
    const size_t scan = marker_at(file, JPEG_SOS, last_needed_scan);
    // The low byte of the header's length is at scan + 3, and the high byte is 0 because scan
    // headers are short. Three components give a length of 12, so data starts at scan + 14. From
    // there on an image is due, even with no data at all.
    const size_t data = scan + 2 + file[scan + 3];
    for (size_t length = 0; length < file.size(); ++length) {
      EXPECT_EQ(decode_jpeg(first_bytes(file, length)) != nullptr, length >= data) << name << ", " << length;
    }
  }
  const byte_string tall = cjpeg("", 64, 256);
  const pxcr_image_ptr whole = decode_jpeg(tall), half = decode_jpeg(first_bytes(tall, tall.size() / 2));
  // Lowering the height limits the comparison to the top 48 rows, which half of the file has to
  // cover.
  whole->height = half->height = 48;
  EXPECT_TRUE(same_samples(half.get(), whole.get()));

  const byte_string progressive = cjpeg("-progressive -sample 1x1");
  for (const int scans : {1, 3, 8}) {
    // Cutting at the marker with this index leaves that many whole scans. The peer gets an EOI to
    // close the file; the decoder under test does not.
    const byte_string cut = first_bytes(progressive, marker_at(progressive, JPEG_SOS, scans));
    const pxcr_image_ptr expected = peer_jpeg_decode(spliced(cut, cut.size(), 0, {0xFF, JPEG_EOI}));
    EXPECT_TRUE(same_samples(decode_jpeg(cut).get(), expected.get(), 4)) << scans << " scans";
  }
}

TEST(JpegDecoder, SurvivesEachFailedAllocation) {
  for (const named_file& c : small_files()) {
    SCOPED_TRACE(c.name);
    const pxcr_image_ptr expected = decode_jpeg(c.file);
    fail_each_allocation([&] {
      const pxcr_image_ptr image = decode_jpeg(c.file);
      // A failed allocation may cost the image, but must not lead to a wrong or partial one.
      EXPECT_TRUE(!image || same_samples(image.get(), expected.get()));
      return image != nullptr;
    });
  }
}

TEST(JpegDecoder, OneScanNeedsLittleMoreThanItsImage) {
  const byte_string file = read_file(photograph_file("flower.png.im_q85_420.jpg"));
  int64_t image_bytes = 0;
  const heap_usage usage = watch_heap([&] {
    const pxcr_image_ptr image = decode_jpeg(file);
    image_bytes = image->stride * image->height;
  });
  EXPECT_LE(usage.peak_bytes, image_bytes + (1 << 20));
}

TEST(JpegDecoder, FillsOnlyThePixelsOfACallersImageAndOnlyIfItFits) {
  for (const named_file& c : small_files()) {
    SCOPED_TRACE(c.name);
    const pxcr_image_ptr expected = decode_jpeg(c.file);
    const int32_t row = pxcr_packed_row_size(expected->type, expected->channels, expected->width);
    // The buffer ends with the last row's pixels, so there is no padding after them to write to.
    // 0xA5 marks bytes left untouched.
    byte_string buffer((expected->height - 1) * expected->stride + row, 0xA5);
    pxcr_image given;
    pxcr_image_fill_header(&given, expected->type, 3, expected->width, expected->height, expected->stride,
                           buffer.data());
    EXPECT_EQ(jpeg_decode(&given, jpeg_decoding(c.file).decoder.get()), &given);
    EXPECT_TRUE(same_samples(&given, expected.get()));
    EXPECT_EQ(buffer[row], 0xA5);
    // Rows without padding are too short for the decoder, although the pixels themselves would
    // fit.
    given.stride = row;
    EXPECT_EQ(jpeg_decode(&given, jpeg_decoding(c.file).decoder.get()), nullptr);
  }
}

TEST(JpegDecoder, AHuffmanTableHoldsAll256SymbolsAndGivesThemBack) {
  // The index is the code length, and entry 0 stays 0: 1 code of 2 bits, 200 of 9 and 55 of 16
  // make 256.
  const std::array<uint8_t, 17> counts = {0, 0, 1, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 55};
  // Falling values make each symbol differ from its index, so mixing up the two is noticed.
  const auto symbols = make_table<uint8_t, 256>([](int i) { return 255 - i; });
  const heap_object<jpeg_huff_dec_table> table = jpeg_huff_dec_table_new(counts.data(), symbols.data());
  ASSERT_TRUE(table);
  std::array<uint8_t, 17> counts_back;
  std::array<uint8_t, 256> symbols_back;
  jpeg_huff_dec_table_spec(*table, counts_back.data(), symbols_back.data());
  EXPECT_EQ(std::tie(counts_back, symbols_back), std::tie(counts, symbols));
}

TEST(JpegDecoder, ReadsStdioFiles) {
  byte_string file = cjpeg("");
  const pxcr_image_ptr expected = decode_jpeg(file);
  const size_t length = file.size();
  file.resize(length + 50);
  // The stream reads from file's own buffer, so the resize has to come first and file must outlive
  // the stream.
  FILE* in = fmemopen(file.data(), file.size(), "rb");
  EXPECT_TRUE(same_samples(pxcr_image_ptr(jpeg_decode_file(in)).get(), expected.get()));
  EXPECT_EQ(jpeg_decode_file(in), nullptr) << "at the end of the file";

  std::rewind(in);
  jpeg_stream_ops* ops = jpeg_stream_ops_stdio(in);
  jpeg_decoder* decoder = nullptr;
  ASSERT_EQ(jpeg_decode_init(&decoder, ops), 0);
  EXPECT_TRUE(same_samples(pxcr_image_ptr(jpeg_decode(nullptr, decoder)).get(), expected.get()));
  // The 50 added bytes are still unread, and the stream must stand at the first of them.
  EXPECT_EQ(std::ftell(in), length);
  // The decoder goes before the ops it reads through, and the ops before the FILE they wrap.
  jpeg_decode_free(decoder);
  jpeg_stream_ops_stdio_free(ops);
  std::fclose(in);
}

}  // namespace
