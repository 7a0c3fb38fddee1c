/*
 * Times fax decoding and encoding of the CCITT pages against libtiff, and whole-page calls against
 * row calls from Java. The static `jobs` array registers every job while it is constructed, but
 * pages are built and coded only when the harness calls a job's lambda with a scale. Each task
 * then captures its finished input, so a timed turn does the coding alone.
 */
#include <memory>

#include "harness.h"
#include "support/peer_tiff.h"

namespace {

// The eight CCITT pages as one, repeated `scale` times in each direction.
bilevel_page test_page(int scale) {
  // The width is fixed before any page is read, so each page must be 1728 pixels wide. That is 216
  // whole bytes, so copies of a row join without padding between them.
  bilevel_page all{1728 * scale, 0, {}};
  // At scale 2 the eight pages are appended twice and each row is laid down twice side by side,
  // which gives four times the pixels.
  for (int i = 0; i < 8 * scale; ++i) {
    const bilevel_page page = ccitt_page(1 + i % 8);
    const int bytes_per_row = fax_bytes_per_row(page.width);
    for (auto row = page.raster.begin(); row != page.raster.end(); row += bytes_per_row) {
      for (int copy = 0; copy < scale; ++copy) all.raster.insert(all.raster.end(), row, row + bytes_per_row);
    }
    all.height += page.height;
  }
  return all;
}

bench_task java_job(const std::string& method, const byte_string& input, const bilevel_page& page,
                    fax_format format) {
  return java_task("FaxJobs." + method, input,
                   {format.group, page.width, page.height, format.k, static_cast<int32_t>(format.options)});
}

bench_work decoding(fax_format format, int scale) {
  const auto page = std::make_shared<bilevel_page>(test_page(scale));
  const byte_string file = tiff_encode(*page, format);
  const byte_string coded = tiff_raw_strip(file);
  // A full decode reports as many bytes as the raster holds; a smaller count fails the job.
  return {.ours = [=] { bench_require(decode_page(*page, coded, format) == std::ssize(page->raster)); },
          .peer = [=] { tiff_decode(page->raster, file); },
          .java = java_job("decodePage", coded, *page, format)};
}

bench_work encoding(fax_format format, int scale) {
  const auto page = std::make_shared<bilevel_page>(test_page(scale));
  const auto coded = std::make_shared<byte_string>(page->raster.size());
  return {.ours = [=] { bench_require(encode_page(*coded, *page, format) > 0); },
          .peer = [=] { tiff_encode(*page, format); },
          .java = java_job("encodePage", page->raster, *page, format)};
}

// Both contestants run in Java here, so the ratio shows what going row by row costs over one call
// for the page.
bench_work by_rows(const std::string& direction, fax_format format, int scale) {
  const bilevel_page page = test_page(scale);
  const byte_string input = direction == "decode" ? encode_page(page, format) : page.raster;
  return {.ours = java_job(direction + "Rows", input, page, format),
          .peer = java_job(direction + "Page", input, page, format)};
}

struct format_jobs {
  format_jobs(const std::string& name, fax_format format) {
    bench_job(name + " decode", "libtiff", 0.7, [=](int scale) { return decoding(format, scale); });
    bench_job(name + " encode", "libtiff", 0.7, [=](int scale) { return encoding(format, scale); });
    for (const std::string direction : {"decode", "encode"}) {
      bench_job(name + " " + direction + " by row, from Java", "whole page", 1.5,
                [=](int scale) { return by_rows(direction, format, scale); });
    }
  }
};

const format_jobs jobs[] = {
    {"Fax G3 MH", {3, FAX_OPT_NO_RTC | FAX_OPT_1D}},
    {"Fax G3 MR", {3, FAX_OPT_NO_RTC}},
    {"Fax G4", {4}},
};

}  // namespace
