/*
 * Compares the fax coder with libtiff in both directions. For each page and format, the two
 * encoders must produce the same strip, this decoder must read libtiff's strip, and libtiff must
 * read this encoder's output once an RTC is added. The tests differ just in their pages: the CCITT
 * set, noise, very wide rows and chosen run lengths.
 */
#include "support/checks.h"
#include "support/peer_tiff.h"

namespace {

// libtiff picks K itself, 2 or 4, so a format with another K could not agree.
constexpr fax_format shared_formats[] = {
    {3, FAX_OPT_NO_RTC | FAX_OPT_1D},
    {3, FAX_OPT_NO_RTC | FAX_OPT_1D | FAX_OPT_EOL_FILL},
    {3, FAX_OPT_NO_RTC | FAX_OPT_1D | FAX_OPT_NO_EOL | FAX_OPT_ALIGN_BYTE},
    {3, FAX_OPT_NO_RTC, 2},
    {3, FAX_OPT_NO_RTC | FAX_OPT_EOL_FILL, 4},
    {4},
};

void expect_agreement(const bilevel_page& page, fax_format format) {
  SCOPED_TRACE(testing::Message() << "width " << page.width << ", G" << format.group << ", options "
                                  << format.options);
  const byte_string theirs = tiff_raw_strip(tiff_encode(page, format));
  EXPECT_TRUE(encode_page(page, format) == theirs);

  // Filled with 0xA5 so that a byte the decoder skips does not pass for white.
  bilevel_page decoded{page.width, page.height, byte_string(page.raster.size(), 0xA5)};
  EXPECT_EQ(decode_page(decoded, theirs, format), std::ssize(page.raster));
  EXPECT_TRUE(decoded.raster == page.raster);

  // With an RTC too, which libtiff does not write.
  format.options &= ~FAX_OPT_NO_RTC;
  byte_string raster(page.raster.size());
  tiff_decode(raster, tiff_around(encode_page(page, format), page.width, page.height, format));
  EXPECT_TRUE(raster == page.raster);
}

void expect_agreement(const bilevel_page& page) {
  for (const fax_format& format : shared_formats) {
    expect_agreement(page, format);
    expect_agreement(page, {format.group, format.options | FAX_OPT_LSB_FIRST, format.k});
  }
}

TEST(Libtiff, AgreesOnTheCcittPages) {
  for (int number = 1; number <= 8; ++number) expect_agreement(ccitt_page(number));
}

TEST(Libtiff, AgreesOnNoiseAtOddWidths) {
  for (const int width : {1, 2, 7, 9, 63, 64, 65, 127, 1729}) {
    for (const int longest_run : {2, 7, 90}) expect_agreement(noise_page(width, 60, longest_run));
  }
}

// Runs of up to 9000 also need the longest make-up code more than once: 9000 = 3 * 2560 + 1320.
TEST(Libtiff, AgreesOnPagesWiderThan16Bits) { expect_agreement(noise_page(70001, 12, 9000)); }

TEST(Libtiff, AgreesOnEveryRunCode) {
  std::vector<int> runs = {2559, 2560, 2561, 2623, 2624, 5120, 5200};
  // run * 65 is run * 64 + run, a make-up code with a terminating code: 130 = 128 + 2.
  for (int run = 0; run < 64; ++run) runs.insert(runs.end(), {run, run * 65});
  bilevel_page page{10500, 2 * static_cast<int>(runs.size())};
  // The odd rows stay white, so a 2-D row below one has no nearby change to refer to and must
  // spell out both its runs.
  for (int y = 0; y < page.height; y += 2) {
    for (int x = runs[y / 2]; x < 2 * runs[y / 2]; ++x) blacken(page, x, y);
  }
  expect_agreement(page);
}

}  // namespace
