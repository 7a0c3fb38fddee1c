// What holds for every combination of options.

#include "support/checks.h"
#include "support/fax_pages.h"

namespace {

void for_each_format(const std::function<void(fax_format)>& check) {
  for (fax_options options = 0; options < 0x100; ++options) {
    // Skipping this bit leaves 128 option sets for group 3.
    if (options & 0x02) continue;
    SCOPED_TRACE("options " + std::to_string(options));
    // A K of 0 makes every row after the first 2-D; a K of 3 brings a 1-D row back every third
    // row.
    check({3, options, options % 3 == 0 ? 0 : 3});
    // Group 4 runs just with no options and with the bit order alone.
    if (!(options & ~FAX_OPT_LSB_FIRST)) check({4, options});
  }
}

TEST(Pages, DecodeWithTheOptionsThatEncodedThem) {
  for (const bilevel_page& page :
       {noise_page(1, 7, 2), noise_page(77, 1, 9), noise_page(77, 2, 40), noise_page(203, 33, 12)}) {
    for_each_format([&](fax_format format) {
      const byte_string coded = encode_page(page, format);
      bilevel_page whole{page.width, page.height};
      // Copied before either decode, so both start from the same blank page.
      bilevel_page by_rows = whole;
      EXPECT_EQ(decode_page(whole, coded, format), std::ssize(page.raster));
      EXPECT_EQ(decode_rows(by_rows, coded, format).fini, std::ssize(page.raster));
      EXPECT_EQ(whole.raster, page.raster);
      EXPECT_EQ(by_rows.raster, page.raster);
    });
  }
}

TEST(Pages, CutAtAnyLengthFailOrAreWhole) {
  const bilevel_page page = noise_page(50, 6, 20);
  for_each_format([&](fax_format format) {
    const byte_string coded = encode_page(page, format);
    // The cuts run from no bytes at all to one byte short of the whole.
    for (auto end = coded.begin(); end != coded.end(); ++end) {
      bilevel_page decoded{page.width, page.height};
      // Failing is a correct answer to a cut page; returning success with wrong pixels is not.
      if (decode_page(decoded, byte_string(coded.begin(), end), format) == FAX_FAILED) continue;
      EXPECT_EQ(decoded.raster, page.raster);
      EXPECT_LE(coded.end() - end, 3) << "only a pad or the end of an RTC may be missing";
    }
  });
}

TEST(Pages, SurviveEachFailedAllocation) {
  const bilevel_page page = noise_page(50, 6, 20);
  for (const fax_format format : {fax_format{3, FAX_OPT_1D}, fax_format{3}, fax_format{4}}) {
    fail_each_allocation([&] {
      const byte_string coded = encode_page(page, format);
      bilevel_page decoded{page.width, page.height};
      // False reports that an allocation failure surfaced as an error. An empty result counts as
      // one, since six rows cannot code to nothing. When both calls succeed, the pixels still have
      // to be right.
      if (coded.empty() || decode_page(decoded, coded, format) == FAX_FAILED) return false;
      EXPECT_EQ(decoded.raster, page.raster);
      return true;
    });
  }
}

}  // namespace
