// Runs of input whose end is a marker.
#include <gtest/gtest.h>

#include "jp2k/decode/input.h"
#include "jp2k/markers.h"
#include "support/files.h"

namespace {

// Passing over the data a piece at a time finds the EOC that reading it whole finds, also where the marker or
// an SOP whose number looks like it straddles two pieces, and leaves the stream on it.
TEST(Jp2kInput, PassingToEocFindsWhatReadingToItFinds) {
  constexpr int PIECE = 1 << 16;
  const auto with = [](std::initializer_list<std::pair<int, byte_string>> runs) {
    byte_string data(3 * PIECE, 0);
    for (const auto& [at, bytes] : runs) std::ranges::copy(bytes, data.begin() + at);
    return data;
  };
  const byte_string eoc = {0xFF, 0xD9}, sop_numbered_eoc = {0xFF, 0x91, 0, 4, 0xFF, 0xD9};
  const struct {
    const char* what;
    byte_string data;
  } cases[] = {
      {"at once", with({{0, eoc}})},
      {"across pieces", with({{PIECE - 1, eoc}})},
      {"in the second piece", with({{PIECE + 10, eoc}})},
      {"after an SOP across pieces", with({{PIECE - 3, sop_numbered_eoc}, {2 * PIECE, eoc}})},
      {"after an SOP whose number begins the next piece",
       with({{PIECE - 4, sop_numbered_eoc}, {PIECE + 7, eoc}})},
      {"nowhere", with({})},
  };
  for (const auto& [what, data] : cases) {
    byte_string whole = data, passed = data;
    const jpc_stream_ptr read = jpc_stream_memopen(whole.data(), static_cast<int32_t>(whole.size()));
    const jpc_stream_ptr skimmed = jpc_stream_memopen(passed.data(), static_cast<int32_t>(passed.size()));
    bool found_reading = false, found_passing = false;
    const heap_array<uint8_t> bytes = jpc_dec_scan_to_eoc(read.get(), &found_reading);
    EXPECT_EQ(jpc_dec_pass_to_eoc(skimmed.get(), &found_passing), bytes.size()) << what;
    EXPECT_EQ(found_passing, found_reading) << what;
    EXPECT_EQ(jpc_stream_getc(skimmed.get()), jpc_stream_getc(read.get())) << what;
  }
}

}  // namespace
