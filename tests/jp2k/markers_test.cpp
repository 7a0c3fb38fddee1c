/*
 * Feeds marker segments, spelled as hex text, to the segment reader and checks the status, the
 * parsed fields or the bytes written back. Text becomes bytes, the bytes back a memory stream, and
 * the reader fills a jpc_marker_segment from it. The component count goes along with each call
 * because it decides how wide component indices are in a segment. Accepted segments must survive a
 * round trip byte for byte, while malformed ones must be refused by the reader itself.
 */
#include "jp2k/markers.h"

#include <sstream>

#include "support/checks.h"

namespace {

// Spaces merely separate fields and may fall anywhere between bytes. Each field is cut into pairs
// of digits, so it needs an even number of them.
byte_string from_hex(const std::string& text) {
  byte_string bytes;
  std::istringstream fields(text);
  for (std::string field; fields >> field;) {
    for (size_t i = 0; i < field.size(); i += 2) bytes.push_back(std::stoi(field.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// `bytes` is taken by value because the stream works on a writable buffer, which has to live until
// the read is done.
jpc_segment_status read_segment(jpc_marker_segment& segment, byte_string bytes,
                                jpc_component_count count = {3}) {
  const jpc_stream_ptr stream = jpc_stream_memopen(bytes.data(), bytes.size());
  return jpc_marker_segment_read(segment, stream.get(), count);
}

// Builds a SIZ segment for a picture 16 rows high, taking four horizontal values: the right edge,
// the left edge, the tile width and the tile origin. The length 0x29 is 41 bytes: 2 for itself, 2
// of capabilities, 32 of grid, 2 of component count and 3 for one component entry.
std::string siz(const std::string& horizontal_grid, const std::string& components = "0001 070101") {
  std::istringstream fields(horizontal_grid);
  std::string text = "FF51 0029 0000";
  for (const char* vertical : {"00000010", "00000000", "00000010", "00000000"}) {
    std::string horizontal;
    fields >> horizontal;
    text += " " + horizontal + " " + vertical;
  }
  return text + " " + components;
}

TEST(Markers, EveryKindIsWrittenAsItWasRead) {
  // The second value is the number of components. At 256 a component index takes one byte and at
  // 257 it takes two, which is why the two FF53 segments differ in length by one.
  const std::pair<std::string, int> cases[] = {
      {"FF4F", 0},
      {"FF90 000A 0102 00030405 06 07", 0},
      {siz("00000020 00000003 00000008 00000001", "0001 8B0203"), 0},
      {"FF52 000F 07 02 0003 01 02 04 03 15 01 40 55 76", 3},
      {"FF53 0009 02 00 05 04 04 00 00", 256},
      {"FF53 000A 0100 00 05 04 04 00 00", 257},
      {"FF5E 0006 0100 00 09", 257},
      {"FF5C 0007 40 40 48 48 50", 3},
      {"FF5D 0006 01 E1 7FFF", 3},
      {"FF5D 000B 0100 22 1234 5678 9ABC", 257},
      {"FF5F 0010 00 00 0001 03 02 04  01 01 0002 01 00 02", 3},
      {"FF5F 000B 00 0001 0002 03 0101 04", 257},
      {"FF91 0004 ABCD", 3},
      {"FF60 0003 05", 3},
      {"FF61 0005 05 AABB", 3},
      {"FF63 000A 0001 0002 0003 0004", 2},
      {"FF64 0006 0001 6869", 3},
  };
  for (auto [text, components] : cases) {
    SCOPED_TRACE(text);
    byte_string bytes = from_hex(text);
    jpc_component_count count{components};
    jpc_marker_segment segment;
    ASSERT_EQ(read_segment(segment, bytes, count), JPC_SEGMENT_OK);
    // The buffer has exactly the measured size. A measure too small makes the write or the flush
    // fail, and one too large leaves extra zeros that the comparison finds.
    byte_string written(jpc_marker_segment_measure(count, segment));
    const jpc_stream_ptr out = jpc_stream_memopen(written.data(), written.size());
    EXPECT_EQ(jpc_marker_segment_write(out.get(), count, segment) | jpc_stream_flush(out.get()), 0);
    EXPECT_EQ(written, bytes);
  }
}

TEST(Markers, BodiesThatLaterArithmeticCouldNotTrustAreRefused) {
  // Some limits in numbers: a picture from 8 to 32 with tiles of 8 from 0 has a first tile that
  // ends where the picture begins. Block exponents 5 and 4 stand for 2^7 x 2^6 samples, above the
  // limit of 4096. The precinct byte F0 has width exponent 0 above the lowest resolution, where
  // bands have half the precinct's width.
  const std::string cases[] = {
      "FE52",                                                     // no marker
      "FF64 0002",                                                // an empty body
      "FF64 0003 00",                                             // too short for its fields
      "FF64 0006 0001 68",                                        // cut off
      siz("00000020 00000020 00000040 00000000"),                 // an empty picture
      siz("00000020 00000000 00000000 00000000"),                 // tiles without width
      siz("00000020 00000008 00000008 00000000"),                 // a first tile outside the picture
      siz("00000020 00000000 00000008 00000001"),                 // a picture left of the tiles
      siz("00010000 00000000 00000001 00000000"),                 // 65536 tiles
      siz("00000020 00000000 00000020 00000000", "0002 070101"),  // more components than entries
      siz("00000020 00000000 00000020 00000000", "0001 070001"),  // a separation of 0
      "FF52 000C 00 00 0001 00 21 04 04 00 01",                   // 33 levels
      "FF52 000C 00 00 0001 00 05 05 04 00 01",                   // blocks of 128 x 64
      "FF52 000C 00 00 0001 00 05 04 04 00 02",                   // an unknown wavelet
      "FF52 000E 01 00 0001 00 01 04 04 00 01 00 F0",             // a precinct that cannot be halved
      "FF52 000D 01 00 0001 00 01 04 04 00 01 FF",                // a precinct size missing
      "FF5F 0009 02 00 0001 01 03 00",                            // resolutions from 2 to 1
  };
  for (const std::string& text : cases) {
    jpc_marker_segment segment;
    EXPECT_EQ(read_segment(segment, from_hex(text)), JPC_SEGMENT_BAD) << text;
  }
}

TEST(Markers, WhatIsNotUnderstoodIsReadButNotWritten) {
  // FF30 has no length or body, so the first read must stop after two bytes for the second to find
  // FF58. The length 4 counts itself and leaves two bytes of data.
  byte_string bytes = from_hex("FF30  FF58 0004 AABB");
  const jpc_stream_ptr in = jpc_stream_memopen(bytes.data(), bytes.size());
  jpc_component_count count;
  jpc_marker_segment segment;
  ASSERT_EQ(jpc_marker_segment_read(segment, in.get(), count), JPC_SEGMENT_OK);
  ASSERT_EQ(jpc_marker_segment_read(segment, in.get(), count), JPC_SEGMENT_OK);
  EXPECT_EQ(jpc_params_of<jpc_raw_params>(segment).data.size(), 2);
  EXPECT_EQ(jpc_marker_segment_write(jpc_stream_memopen(nullptr, 0).get(), count, segment), -1);
}

TEST(Markers, StepsBeyondTheLastBandAreDropped) {
  // 0xCB is 203: 2 bytes of length, 1 of style and 200 one-byte steps, which the resize appends.
  byte_string bytes = from_hex("FF5C 00CB 40");
  bytes.resize(bytes.size() + 200, 0x48);
  jpc_marker_segment segment;
  ASSERT_EQ(read_segment(segment, bytes), JPC_SEGMENT_OK);
  // 32 levels have 3 x 32 + 1 = 97 bands.
  EXPECT_EQ(jpc_params_of<jpc_quantisation>(segment).step_count, 97);
}

}  // namespace
