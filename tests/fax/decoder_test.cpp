/*
 * Decodes hand-written bit strings, mostly rows of 16 pixels, and compares sizes and rasters with
 * expected ones. expect_pages runs each case through both decode_page and decode_rows and demands
 * the same outcome of the two. The Group 3 and Group 4 tables hold intact and damaged pages, on
 * rasters filled with a marker byte that shows what was written even where decoding fails. The
 * last test checks how many bytes each row call consumes.
 */
#include "bit_strings.h"
#include "support/checks.h"

namespace {

// Differs from 0x00 and 0xFF, the bytes of all-white and all-black pixels, so a byte left alone
// stands out.
constexpr uint8_t UNTOUCHED = 0xA5;

// Rows of 16 pixels.
const std::string WHITE_ROW = "101010";            // 00 00
const std::string HALF_ROW = "10011 000101";       // 00 FF
const std::string BROKEN_ROW = "10011 000000001";  // a white run of 8, and no code
const std::string HALF_ROW_2D = "001" + HALF_ROW;  // below a white row
const std::string EMPTY_RUNS = "00110101 0000110111";
// The black code is 000100, of which two zeros are missing. The cases that use this row fill whole
// bytes, such as 4 + 12 + 8 = 24 bits, so bits() adds no padding and those zeros lie past the end
// of the data.
const std::string CUT_ROW = "1111 0001";  // a white run of 7, and a black run of 9 that zeros would finish

struct page_case {
  const char* what;
  fax_format format;
  int32_t height;
  std::string coded;
  // Two bytes for each row that counts as decoded, or -1 for failure, which may still leave rows
  // written.
  int32_t size;
  byte_string raster;  // what follows it stays untouched
};

void expect_pages(std::initializer_list<page_case> cases) {
  for (page_case expected : cases) {
    SCOPED_TRACE(expected.what);
    // Room for six rows, while no case has a height above five, so at least two bytes lie beyond
    // the page.
    bilevel_page page{16, expected.height, byte_string(12, UNTOUCHED)};
    bilevel_page by_rows = page;
    expected.raster.resize(page.raster.size(), UNTOUCHED);
    EXPECT_EQ(decode_page(page, bits(expected.coded), expected.format), expected.size);
    EXPECT_EQ(page.raster, expected.raster);
    EXPECT_EQ(decode_rows(by_rows, bits(expected.coded), expected.format).fini, expected.size);
    EXPECT_EQ(by_rows.raster, expected.raster);
  }
}

constexpr fax_format MH{3, FAX_OPT_1D};
constexpr fax_format MH_NO_RTC{3, FAX_OPT_1D | FAX_OPT_NO_RTC};
constexpr fax_format MH_NO_EOL{3, FAX_OPT_1D | FAX_OPT_NO_EOL};
constexpr fax_format MH_NO_EOL_NO_RTC{3, FAX_OPT_1D | FAX_OPT_NO_EOL | FAX_OPT_NO_RTC};
// Without FAX_OPT_1D a tag bit precedes each row, after its EOL if it has one: 1 for a
// one-dimensional row, 0 for a two-dimensional one.
constexpr fax_format MR{3};
constexpr fax_format MR_NO_RTC{3, FAX_OPT_NO_RTC};
constexpr fax_format MR_NO_EOL{3, FAX_OPT_NO_EOL};
constexpr fax_format G4{4};

// At the full height, five EOLs still end the page and four do not, though the row is written
// either way. The MR row "0 11" is a tag of 0 and two codes that repeat the changes above it, at 8
// and 16, so it gives 0, 255 again.
TEST(G3Decoder, FindsTheStartAndEndOfAPage) {
  const std::string mh = EOL + HALF_ROW;
  const std::string mr = EOL + "1" + HALF_ROW;
  const std::string tagged_rtc = repeat(EOL + "1", 6);
  expect_pages({
      {"RTC before the height", MH, 5, mh + RTC, 2, {0, 255}},
      {"five EOLs", MH, 1, mh + repeat(EOL, 5), 2, {0, 255}},
      {"four EOLs", MH, 1, mh + repeat(EOL, 4), -1, {0, 255}},
      {"more rows than the height", MH, 1, mh + mh + RTC, -1, {0, 255}},
      {"a doubled EOL", MH, 2, mh + EOL + mh + RTC, 4, {0, 255, 0, 255}},
      {"RTC alone", MH, 1, RTC, -1, {}},
      {"three bits of fill first", MH, 1, "000" + mh + RTC, -1, {}},
      {"long fill later", MH, 2, mh + repeat("0", 200) + mh + RTC, 4, {0, 255, 0, 255}},
      {"RTC with tags", MR, 2, mr + EOL + "0 11" + tagged_rtc, 4, {0, 255, 0, 255}},
      {"early RTC with tags", MR, 3, mr + tagged_rtc, 2, {0, 255}},
      {"RTC with fill", MH, 3, mh + repeat("0000000" + EOL, 6), 2, {0, 255}},
      {"RTC with fill and tags", MR, 3, mr + repeat("000" + EOL + "1", 6), 2, {0, 255}},
      {"RTC with tags, no EOLs", MR_NO_EOL, 3, "1" + HALF_ROW + tagged_rtc, 2, {0, 255}},
      {"other data after the last row", MR_NO_RTC, 2, mr + EOL + "0 11 11111111", 4, {0, 255, 0, 255}},
  });
}

// A damaged row keeps what was decoded before the damage: BROKEN_ROW fills one byte with its white
// run of 8, the other stays UNTOUCHED, and MH resumes at the next EOL. The run that is cut is 15
// black after 8 white, 23 pixels in a row of 16. The short MR row has 4 white and 3 black pixels,
// 00001110 or 0x0E.
TEST(G3Decoder, MeetsDamage) {
  const std::string mh = EOL + WHITE_ROW;
  const std::string mr = EOL + "1" + WHITE_ROW;
  const std::string broken = EOL + BROKEN_ROW;
  expect_pages({
      {"MH goes on at an EOL", MH, 3, mh + broken + EOL + HALF_ROW + RTC, 6, {0, 0, 0, UNTOUCHED, 0, 255}},
      {"or at the RTC", MH, 2, mh + EOL + "10011" + RTC, 4, {0, 0, 0}},
      {"but not at the end of the data", MH_NO_RTC, 2, mh + EOL + "10011", -1, {0, 0, 0}},
      {"nor without EOLs", MH_NO_EOL, 2, WHITE_ROW + BROKEN_ROW + RTC, -1, {0, 0, 0}},
      {"even in the last row", MH_NO_EOL_NO_RTC, 2, WHITE_ROW + BROKEN_ROW, -1, {0, 0, 0}},
      {"a long run is cut", MH, 2, mh + EOL + "10011 000011000" + RTC, 4, {0, 0, 0, 255}},
      {"an EOL is a run of 0", MH, 2, mh + EOL + "10011" + EOL + "10011" + RTC, 4, {0, 0, 0, 0}},
      {"but not without end", MH_NO_RTC, 2, mh + repeat(EOL, 101) + WHITE_ROW, 4, {0, 0}},
      {"no code in MR", MR, 2, mr + EOL + "1" + BROKEN_ROW + RTC, -1, {0, 0, 0}},
      {"an extension", MR, 2, mr + EOL + "0 0000001111" + RTC, -1, {0, 0}},
      {"ignored without EOLs", MR_NO_EOL, 2, "1" + WHITE_ROW + "0 0000001 1" + RTC, 4, {0, 0, 0, 0}},
      {"a short row", MR, 2, mr + EOL + "0 001 1011 10" + RTC, 4, {0, 0, 0x0E}},
      {"codes past the width", MR, 2, mr + EOL + "0 1 1" + RTC, -1, {0, 0, 0, 0}},
      {"a flood of empty runs", MR, 2, mr + EOL + "1" + repeat(EMPTY_RUNS, 40) + WHITE_ROW + RTC, -1, {0, 0}},
      // The last code of each of these ends past the end of the data.
      {"a code cut off", MH_NO_EOL_NO_RTC, 1, CUT_ROW, -1, {1, 255}},
      {"with EOLs", MH_NO_RTC, 1, "0000" + EOL + CUT_ROW, -1, {1, 255}},
      {"in MR", MR_NO_RTC, 2, mr + EOL + "1" + CUT_ROW, -1, {0, 0, 1, 255}},
      {"two-dimensional", MR_NO_RTC, 2, mr + "00000" + EOL + "0 001" + CUT_ROW, -1, {0, 0, 1, 255}},
  });
}

TEST(G3Decoder, MeasuresTheWidth) {
  const byte_string coded = bits(repeat(EOL + HALF_ROW, 2) + RTC);
  byte_string raster(4, UNTOUCHED);
  // Two rows of two bytes need 4, so with 3 the first row is written and the second fails. The
  // third argument is 8 here and -1 below, yet the rows are 16 pixels wide as coded.
  EXPECT_EQ(g3fax_decode(std::span(raster).first(3), coded, 8, 2, FAX_OPT_1D), FAX_FAILED);
  EXPECT_EQ(raster, (byte_string{0, 255, UNTOUCHED, UNTOUCHED}));
  EXPECT_EQ(g3fax_decode(raster, coded, -1, 2, FAX_OPT_1D), 4);
  // So many make-up codes of 2560 that their sum does not fit in 32 bits.
  const byte_string too_wide = bits(EOL + repeat("000000011111", 840000) + RTC);
  // 840000 * 2560 is 2150400000, just above 2^31 - 1 = 2147483647.
  EXPECT_EQ(g3fax_decode(raster, too_wide, 8, 2, FAX_OPT_1D), FAX_FAILED);
}

// EOFB within a row ends the page at the row before: the one begun leaves a 0 in the raster but is
// not counted, hence 2. In the case of a1 left of a0, 010 puts a1 at 15 and 000010 would then put
// it at 14.
TEST(G4Decoder, ReportsOnlyRowsThatEofbFollows) {
  expect_pages({
      {"early EOFB", G4, 5, HALF_ROW_2D + "11" + EOFB, 4, {0, 255, 0, 255}},
      {"EOFB alone", G4, 5, EOFB, 0, {}},
      {"EOFB within a row", G4, 5, HALF_ROW_2D + "1" + EOFB, 2, {0, 255, 0}},
      {"one EOL", G4, 1, "1" + EOL + "1", -1, {0, 0}},
      {"more rows than the height", G4, 1, "11" + EOFB, -1, {0, 0}},
      {"an extension", G4, 2, "1 0000001111" + EOFB, -1, {0, 0}},
      {"an EOL as a run", G4, 1, "001" + WHITE_ROW + EOL + EOFB, -1, {}},
      {"runs past the width", G4, 1, "001" + WHITE_ROW + "010" + EOFB, -1, {}},
      {"a1 left of a0", G4, 1, "010 000010" + EOFB, -1, {0}},
      // The row before last would allow it.
      {"a1 past the width", G4, 4, HALF_ROW_2D + "0001 011 1" + EOFB, -1, {0, 255, 0, 0}},
      {"a flood of empty runs", G4, 1, repeat("001" + EMPTY_RUNS, 40) + "1" + EOFB, -1, {}},
  });
}

TEST(G4Decoder, EmptyRunsInTheRowAboveCountAsChanges) {
  const std::string to_6 = "001 1100 010";  // 5 white and 1 black
  // The names list the columns where the colour changes. Here 5 white and 1 black reach 6, then 0
  // white and 1 black reach 7, which makes 00000110, or 0x06.
  const std::string to_5_6_6_7 = to_6 + "001 00110101 010" + "1";
  const std::string to_5_6_6_6_6 = to_6 + "001" + EMPTY_RUNS + "001 00110101 0000100";
  // From the change at 5 this puts a1 at 7. On the first page b1 is then the change at 7 itself,
  // which gives an empty black run. On the second the pass would lead back to 6, so the decode
  // fails.
  const std::string two_right_of_b1 = "000011";
  expect_pages({
      {"b1 stays on a0", G4, 2, to_5_6_6_7 + two_right_of_b1 + "1 1" + EOFB, 4, {0x06, 0, 0, 0}},
      {"a pass to the left", G4, 2, to_5_6_6_6_6 + two_right_of_b1 + "0001 1" + EOFB, -1, {0x07, 255}},
  });
}

// Worked out by hand for a reader that loads single bytes.
TEST(RowCalls, CountTheBytesOfTheirLookAhead) {
  const std::string mr = EOL + "1" + HALF_ROW;
  const struct {
    fax_format format;
    int32_t height;
    std::string coded;
    std::vector<int32_t> counts;
  } cases[] = {
      {MH, 3, repeat(EOL + HALF_ROW, 3) + RTC, {6, 3, 3}},
      {MH_NO_RTC, 3, repeat(EOL + HALF_ROW, 3), {6, 3}},
      {{3, FAX_OPT_1D | FAX_OPT_NO_EOL | FAX_OPT_ALIGN_BYTE},
       3,
       repeat(HALF_ROW + "00000", 3) + RTC,
       {4, 2, 2}},
      {{3, FAX_OPT_1D | FAX_OPT_NO_EOL | FAX_OPT_ALIGN_WORD}, 2, repeat(HALF_ROW + "00000", 2) + RTC, {6, 2}},
      {MR, 3, mr + EOL + "0 001" + HALF_ROW + mr + RTC, {5, 2, 5}},
      {MR, 2, mr + repeat(EOL, 2) + "0 001" + HALF_ROW + RTC, {5, 5}},  // the RTC test looks ahead
      {MR, 2, mr + repeat(EOL, 4) + "0 001" + HALF_ROW + RTC, {5, 8}},
      {MR_NO_EOL, 3, "1" + HALF_ROW + "0 001" + HALF_ROW + "0 11" + RTC, {4, 2, 0}},
      {G4, 3, repeat(HALF_ROW_2D, 3) + EOFB, {5, 2, 2}},
      {G4, 8, repeat("1", 8) + EOFB + "00000000", {4, 0, 0, 0, 0, 0, 0, 0}},  // the last stops at EOFB
      {G4, 4, HALF_ROW_2D + EOFB, {5, 0, 0}},
      {G4, 3, EOFB + "00000000 00000000", {4, 0}},
      {G4, 3, EOFB, {3, 0}},
  };
  // A count of 0 is a row taken wholly from bits loaded earlier: of eight one-bit G4 rows, the
  // first call takes 4 bytes and the others none. Without RTC, three MH rows are 69 bits or 9
  // bytes, which 6 + 3 use up, so there is no third count.
  for (const auto& [format, height, coded, counts] : cases) {
    bilevel_page page{16, height};
    const row_results results = decode_rows(page, bits(coded), format);
    EXPECT_EQ(results.counts, counts) << coded;
    EXPECT_GE(results.fini, 0) << coded;
  }
}

}  // namespace
