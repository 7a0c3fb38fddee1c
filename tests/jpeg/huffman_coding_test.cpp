// The bit writer, and the tables that it codes with.

#include <algorithm>

#include "jpeg/encode/bitwriter.h"
#include "jpeg/encode/optimal_table.h"
#include "jpeg/encode/quant_tables.h"
#include "support/checks.h"
#include "support/memory_stream.h"

namespace {

// Each symbol is its own 8-bit code, so that the output can be read.
constexpr jpeg_huff_enc_table LITERAL{make_table<uint8_t, 256>([](int) { return 8; }),
                                      make_table<uint16_t, 256>([](int symbol) { return symbol; })};

// The ten-byte buffer makes longer output drain through the stream midway. Padding must precede
// the last drain, or the final partial byte would be missing.
byte_string written_by(auto put) {
  memory_stream stream;
  const jpeg_stream_ops ops{&stream, nullptr, memory_stream::write, nullptr};
  uint8_t buffer[10];
  jpeg_enc_output out{.stream = {.end = sizeof(buffer), .buf = buffer, .ops = &ops}};
  jpeg_bitwriter writer{.out = &out};
  put(&writer);
  jpeg_bitwriter_pad(&writer);
  jpeg_enc_drain(&out);
  return stream.bytes;
}

byte_string coded(const pxcr_coef_block& block) {
  return written_by(
      [&](jpeg_bitwriter* writer) { jpeg_bitwriter_put_block(writer, block, LITERAL, LITERAL); });
}

TEST(JpegBitWriter, CodesRunsSizesAndTheEndOfABlock) {
  for_each_isa([] {
    EXPECT_EQ(coded({}), (byte_string{0x00, 0x00}));
    // Size 2 is coded as 0x02, then -3 as the bits 00, then the end of the block as eight zeros.
    // Six ones pad the last byte.
    EXPECT_EQ(coded({-3}), (byte_string{0x02, 0b00'000000, 0b00'111111}));
    pxcr_coef_block block{255};
    block[JPEG_ZIGZAG[17]] = -255;  // after exactly sixteen zeros
    block[63] = 1;
    // The 45 zeros before position 63 become two runs of sixteen and a run of 13, hence F0 F0 D1.
    // The last bit and its padding make 0xFF, which is stuffed, and no end of block follows a
    // nonzero last coefficient.
    EXPECT_EQ(coded(block), (byte_string{0x08, 0xFF, 0, 0xF0, 0x08, 0x00, 0xF0, 0xF0, 0xD1, 0xFF, 0}));
  });
}

TEST(JpegBitWriter, StuffsAnyNumberOfTheLongestDifferences) {
  jpeg_huff_enc_table longest = LITERAL;
  longest.len[15] = 16;
  longest.code[15] = 0xFFFF;
  // Each difference gives 16 ones of code and 15 of value, so eight give 248 bits, or 31 bytes of
  // 0xFF, each followed by a stuffed 0.
  std::vector<int16_t> diffs(8 * 1000, INT16_MAX);
  // Its category of 16 has no value bits, so only the literal code 16 follows.
  diffs.push_back(INT16_MIN);
  byte_string expected;
  for (int i = 0; i < 31 * 1000; ++i) expected.insert(expected.end(), {0xFF, 0});
  expected.push_back(16);
  EXPECT_EQ(written_by([&](jpeg_bitwriter* writer) {
              jpeg_bitwriter_put_diffs(writer, diffs.data(), diffs.size(), longest);
            }),
            expected);
}

TEST(JpegOptimalTable, BreaksTiesTowardTheLowerSymbol) {
  jpeg_frequencies frequencies{};
  frequencies[7] = 5;
  jpeg_huff_spec spec = jpeg_enc_build_optimal_table(frequencies);
  EXPECT_EQ(spec.counts, (std::array<uint8_t, 16>{1}));
  EXPECT_EQ(spec.symbols, (std::array<uint8_t, 256>{7}));

  frequencies[3] = 5;
  spec = jpeg_enc_build_optimal_table(frequencies);
  // Two equal symbols still get lengths 1 and 2, codes 0 and 10, because the code of all ones is
  // kept free.
  EXPECT_EQ(spec.counts, (std::array<uint8_t, 16>{1, 1}));
  EXPECT_EQ(spec.symbols, (std::array<uint8_t, 256>{3, 7}));
}

TEST(JpegOptimalTable, LimitsCodesOfAnyLengthToSixteenBits) {
  constexpr int symbols = 40;  // doubling frequencies make the tree as deep as this
  jpeg_frequencies frequencies{};
  for (int symbol = 0; symbol < symbols; ++symbol) frequencies[symbol] = int64_t{1} << symbol;
  const jpeg_huff_enc_table table = jpeg_huff_enc_table_new(jpeg_enc_build_optimal_table(frequencies));
  int code_space = 0;
  for (int symbol = 0; symbol < symbols; ++symbol) {
    ASSERT_GT(table.len[symbol], 0);
    // A more frequent symbol never has a longer code. The last step compares with symbol 40, which
    // is unused and has length 0.
    EXPECT_GE(table.len[symbol], table.len[symbol + 1]);
    // A code of n bits takes 2^(16 - n) of the 65536 values: 32768 for one bit, 1 for sixteen.
    code_space += 1 << (16 - table.len[symbol]);
  }
  EXPECT_EQ(code_space, 0xFFFF);  // all but the code of sixteen ones
}

TEST(JpegFixedTables, TwelveBitTablesHaveACodeForEverySymbolInReach) {
  for (const int id : {JPEG_ENC_LUMINANCE, JPEG_ENC_CHROMINANCE}) {
    const jpeg_huff_enc_table dc = jpeg_huff_enc_table_new(jpeg_enc_fixed_spec(JPEG_ENC_DC, id, true));
    const jpeg_huff_enc_table ac = jpeg_huff_enc_table_new(jpeg_enc_fixed_spec(JPEG_ENC_AC, id, true));
    const int finest_divisor = std::ranges::min(jpeg_enc_scale_quant_table(id, 100));
    const int largest_size = finest_divisor == 1 ? 14 : 13;
    for (int size = 0; size <= largest_size + 2; ++size) EXPECT_GT(dc.len[size], 0) << size;
    for (int symbol = 0; symbol < 256; ++symbol) {
      // The low four bits are the size and the high four the run. Of the symbols with size 0, only
      // the end of block and the run of sixteen zeros are needed.
      const bool in_reach = symbol % 16 ? symbol % 16 <= largest_size : symbol == 0x00 || symbol == 0xF0;
      EXPECT_TRUE(!in_reach || ac.len[symbol] > 0) << symbol;
    }
  }
}

TEST(JpegFixedTables, LinearScalingTruncatesAndCaps) {
  const jpeg_enc_quant_table table = jpeg_enc_scale_quant_table_linear(JPEG_ENC_LUMINANCE, 150);
  // The base divisor 11 gives 16.5, cut to 16; the 99 at the end gives 148.5, capped at 127.
  EXPECT_EQ(table[1], 16);
  EXPECT_EQ(table[63], 127);
}

}  // namespace
