// Input: the option word, whose unused bit 0x02 chooses G4; the width in two bytes; the height; a coded page.

#include <cstdlib>

#include "support/fax_pages.h"
#include "support/heap_watch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t header = 4;
  if (size < header) return 0;
  const fax_format format{data[0] & 0x02 ? 4 : 3, data[0]};
  const fax_source coded(data + header, size - header);
  bilevel_page whole{(data[1] & 0x1F) << 8 | data[2], data[3]};
  bilevel_page by_rows = whole;

  int32_t decoded = 0;
  if (watch_heap([&] { decoded = decode_page(whole, coded, format); }).leaked_blocks != 0) std::abort();
  if (decoded < FAX_FAILED || decoded > std::ssize(whole.raster)) std::abort();

  // Row calls need to know the width.
  if (format.group == 3 && !(format.options & FAX_OPT_NO_EOL)) return 0;
  if (decode_rows(by_rows, coded, format).fini != decoded || by_rows.raster != whole.raster) std::abort();
  return 0;
}
