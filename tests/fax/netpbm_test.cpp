// netpbm writes MH pages as a fax machine sends them, with RTC, and on request with every EOL on a byte
// boundary.

#include <string>

#include "support/checks.h"
#include "support/fax_pages.h"

namespace {

TEST(Netpbm, ItsPagesDecode) {
  const bilevel_page page = ccitt_page(2);
  for (const std::string alignment : {"", "-align8", "-align16"}) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(alignment + (reversed ? " -reversebits" : ""));
      const scratch_folder folder;
      const command_result result = folder.run("jbgtopbm /usr/share/jbigkit-testdata/ccitt2.jbg | pbmtog3 " +
                                               alignment + (reversed ? " -reversebits" : "") + " >page.g3");
      ASSERT_EQ(result.status, 0) << result.output;
      bilevel_page decoded{page.width, page.height};
      const fax_format format{3, FAX_OPT_1D | (reversed ? FAX_OPT_LSB_FIRST : 0)};
      EXPECT_EQ(decode_page(decoded, read_file(folder / "page.g3"), format), std::ssize(page.raster));
      EXPECT_TRUE(decoded.raster == page.raster);
    }
  }
}

}  // namespace
