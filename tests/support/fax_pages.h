// Bilevel pages, and the four fax codecs behind one interface, by page and by row.
#pragma once

#include <cstdint>
#include <vector>

#include "fax/fax.h"
#include "support/files.h"

struct bilevel_page {
  int32_t width;
  int32_t height;
  byte_string raster = byte_string(fax_bytes_per_row(width) * height);
};

inline void blacken(bilevel_page& page, int x, int y) {
  page.raster[y * fax_bytes_per_row(page.width) + x / 8] |= 0x80 >> x % 8;
}

// The CCITT test pages 1 to 8, of 1728 x 2376, from Debian's jbigkit-testdata.
bilevel_page ccitt_page(int number);

// Runs of random length up to `longest_run`. Every other row is the one above with its edges moved a little.
bilevel_page noise_page(int32_t width, int32_t height, int longest_run);

struct fax_format {
  int group;  // 3 or 4
  fax_options options = 0;
  int32_t k = 4;
};

// Room for the page in any format.
inline size_t coded_bound(const bilevel_page& page) {
  return fax_max_out_bytes(page.width) * (page.height + size_t{1});
}

inline int32_t encode_page(fax_destination dst, const bilevel_page& page, fax_format format) {
  return format.group == 3 ? g3fax_encode(dst, page.raster, page.width, page.height, format.k, format.options)
                           : g4fax_encode(dst, page.raster, page.width, page.height, format.options);
}

// In a block of its exact size, so that a sanitizer sees any read past it. Empty on failure.
inline byte_string encode_page(const bilevel_page& page, fax_format format) {
  byte_string room(coded_bound(page));
  const int32_t length = encode_page(room, page, format);
  return {room.begin(), room.begin() + (length == FAX_FAILED ? 0 : length)};
}

inline int32_t decode_page(bilevel_page& page, fax_source coded, fax_format format) {
  return (format.group == 3 ? g3fax_decode : g4fax_decode)(page.raster, coded, page.width, page.height,
                                                           format.options);
}

struct row_results {
  std::vector<int32_t> counts;  // of the row calls, without the last one's -1
  int32_t fini = FAX_FAILED;
};

// Makes row calls until one returns -1. The page's width must be that of the coded rows.
inline row_results decode_rows(bilevel_page& page, fax_source coded, fax_format format) {
  const auto run = [&](auto init, auto decode_line, auto fini) {
    row_results results;
    auto* state = init(page.width, page.height, format.options);
    if (!state) return results;
    fax_destination rows = page.raster;
    for (int32_t count; (count = decode_line(rows, coded, state)) != FAX_FAILED;) {
      results.counts.push_back(count);
      coded = coded.subspan(count);
      rows = rows.subspan(fax_bytes_per_row(page.width));
    }
    results.fini = fini(state);
    return results;
  };
  return format.group == 3 ? run(g3fax_decoder_init, g3fax_decode_line, g3fax_decoder_fini)
                           : run(g4fax_decoder_init, g4fax_decode_line, g4fax_decoder_fini);
}
