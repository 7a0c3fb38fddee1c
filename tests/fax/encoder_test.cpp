/*
 * Checks the fax encoder against bit strings written out by hand, then at its edges. Most tests
 * code a whole page through encode_page and compare bytes. The last one drives the row calls
 * itself, init, then one encode_line for each row, then fini, and must arrive at the same bytes as
 * encode_page.
 */
#include "bit_strings.h"
#include "support/checks.h"

namespace {

TEST(Encoder, FramesRowsAsTheOptionsSay) {
  const bilevel_page white{8, 3};
  const std::string row = "10011";  // a white run of 8
  const std::string row_1d = "1" + row;
  // The tag bit 0, then the one-bit code for a row with the same changes as the one above.
  const std::string row_2d = "0 1";
  // An EOL has 12 bits and the row 5, so word alignment adds 32 - 17 = 15 zeros; byte alignment,
  // which wins when both are set, adds 24 - 17 = 7. Without EOLs, the 2-D row gets no pad of its
  // own: 6 + 10 bits, then 2 + 6 + 8.
  const struct {
    fax_format format;
    std::string coded;
  } cases[] = {
      {{3, FAX_OPT_1D}, repeat(EOL + row, 3) + RTC},
      {{3, FAX_OPT_1D | FAX_OPT_NO_EOL | FAX_OPT_EOL_FILL | FAX_OPT_NO_RTC}, repeat(row, 3)},
      {{3, FAX_OPT_1D | FAX_OPT_EOL_FILL}, "0000" + EOL + row + repeat("0000000" + EOL + row, 2) + RTC},
      {{3, FAX_OPT_1D | FAX_OPT_ALIGN_WORD}, repeat(EOL + row + repeat("0", 15), 3) + RTC},
      {{3, FAX_OPT_1D | FAX_OPT_ALIGN_WORD | FAX_OPT_ALIGN_BYTE}, repeat(EOL + row + "0000000", 3) + RTC},
      {{3, 0, 1}, repeat(EOL + row_1d, 3) + RTC},
      {{3, 0, 2}, EOL + row_1d + EOL + row_2d + EOL + row_1d + RTC},
      {{3, 0, 0}, EOL + row_1d + repeat(EOL + row_2d, 2) + RTC},
      {{3, 0, INT32_MIN}, EOL + row_1d + repeat(EOL + row_2d, 2) + RTC},
      {{3, FAX_OPT_NO_EOL | FAX_OPT_ALIGN_WORD, 2},
       row_1d + repeat("0", 10) + row_2d + row_1d + "00000000" + RTC},
      {{4, ~FAX_OPT_LSB_FIRST}, "111" + EOFB},
  };
  for (const auto& [format, coded] : cases) EXPECT_EQ(encode_page(white, format), bits(coded)) << coded;
}

TEST(Encoder, IgnoresBitsPastTheWidth) {
  for (const int width : {3, 61, 67}) {
    const bilevel_page clean = noise_page(width, 20, 5);
    bilevel_page dirty = clean;
    for (int y = 0; y < dirty.height; ++y) {
      // Starting at y % 3 gives neighbouring rows different stray bits: at width 61, columns 61
      // and 63, then 62, then 63. A 2-D coder that read them would see changes between rows.
      for (int x = width + y % 3; x < 8 * fax_bytes_per_row(width); x += 2) blacken(dirty, x, y);
    }
    for (const fax_format format : {fax_format{3, FAX_OPT_1D}, fax_format{4}}) {
      EXPECT_EQ(encode_page(dirty, format), encode_page(clean, format)) << width;
    }
  }
}

TEST(Encoder, NeedsExactlyTheRoomThatItReports) {
  const bilevel_page page = noise_page(45, 5, 6);
  for (const fax_format format : {fax_format{3}, fax_format{3, FAX_OPT_1D | FAX_OPT_NO_RTC}, fax_format{4}}) {
    const byte_string coded = encode_page(page, format);
    for (size_t room = 0; room <= coded.size() + 8; ++room) {
      byte_string dst(coded.size() + 16, 0xA5);
      const int32_t length = encode_page(std::span(dst).first(room), page, format);
      EXPECT_EQ(length, room < coded.size() ? FAX_FAILED : std::ssize(coded));
      // A failed call may have filled the room it was given, but nothing beyond it.
      const size_t writable = std::min(room, coded.size());
      EXPECT_EQ(std::count(dst.begin() + writable, dst.end(), 0xA5), dst.size() - writable);
    }
  }
}

TEST(Encoder, ARefusedRowMayBeGivenAgain) {
  const bilevel_page page = noise_page(64, 9, 6);
  const fax_format format{3, FAX_OPT_ALIGN_WORD, 3};
  byte_string coded(coded_bound(page));
  // A view into coded, which must therefore keep its size until fini has written.
  fax_destination room = coded;
  g3fax_enc_state* state = g3fax_encoder_init(page.width, page.height, format.k, format.options);
  for (fax_source rows = page.raster; !rows.empty(); rows = rows.subspan(8)) {
    // Both refusals, for one byte of room and for 7 of the 8 source bytes, must leave the row
    // count for K and the pending bits as they were.
    EXPECT_EQ(g3fax_encode_line(room.first(1), rows, state), FAX_FAILED);
    EXPECT_EQ(g3fax_encode_line(room, rows.first(7), state), FAX_FAILED);
    room = room.subspan(g3fax_encode_line(room, rows, state));
  }
  room = room.subspan(g3fax_encoder_fini(room, state));
  coded.resize(coded.size() - room.size());
  EXPECT_EQ(coded, encode_page(page, format));
}

}  // namespace
