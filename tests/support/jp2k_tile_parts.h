// Code streams taken apart into tile-parts and put back together, and streams of many small tiles built
// from nothing, which the tests and the benchmark share.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "jp2k/markers.h"
#include "support/files.h"

// The left operand is taken by value, so a chain of temporaries keeps appending to one buffer.
inline byte_string operator+(byte_string a, const byte_string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Most significant byte first: 0x1234 in 2 bytes gives 0x12, 0x34. Bits above `size` bytes are
// dropped.
inline byte_string big_endian(uint64_t value, int size) {
  byte_string bytes;
  while (size-- > 0) bytes.push_back(value >> 8 * size);
  return bytes;
}

// The body leaves out the marker and the two length bytes, which are worked out again on writing.
struct segment {
  uint16_t code;
  byte_string body;
};

// `header` has the segments between SOT and SOD, and `data` what follows SOD. The SOT fields are
// the numbers above them.
struct tile_part {
  int tile = 0;
  int index = 0;
  int count = 0;
  std::vector<segment> header{};
  byte_string data{};
  int64_t stated_length = -1;  // Psot, where it is not to be the true length
};

// A stream is parsed into editable pieces and `bytes` joins them again. Lengths are not kept from
// the input, so a changed body or added part needs no other correction.
struct code_stream {
  std::vector<segment> header;
  std::vector<tile_part> parts;

  // Expects a well-formed stream with at least one tile-part. The first marker is skipped without
  // a look at it.
  explicit code_stream(const byte_string& bytes) {
    jpc_byte_reader in{std::span(bytes).subspan(JPC_MARKER_SIZE)};
    header = read_segments(in, JPC_MARKER_SOT);
    // The SOT marker is already consumed here, by `read_segments` the first time and by the loop's
    // condition after that. The loop ends at the first other marker, such as EOC.
    do {
      jpc_get_u16(in);
      const int tile = jpc_get_u16(in);
      const uint32_t length = jpc_get_u32(in);
      // Braces evaluate from left to right, so the index byte is read before the count byte.
      // `stated_length` stays -1, which makes `bytes` compute the length afresh.
      tile_part part = {tile, jpc_get_u8(in), jpc_get_u8(in)};
      // The length counts from the first byte of the SOT marker, and those 12 bytes are already
      // read. A length of 15 leaves 3: the SOD marker and one byte of data.
      jpc_byte_reader rest{jpc_get_bytes(in, length - JPC_SOT_SIZE)};
      part.header = read_segments(rest, JPC_MARKER_SOD);
      part.data.assign(rest.rest.begin(), rest.rest.end());
      parts.push_back(part);
    } while (jpc_get_u16(in) == JPC_MARKER_SOT);
  }

  // The body of a segment of the main header.
  byte_string& operator[](uint16_t code) { return std::ranges::find(header, code, &segment::code)->body; }

  // The rest of a tile-part is put together before its SOT segment, because SOT comes first in the
  // stream but states the length of both.
  byte_string bytes() const {
    byte_string out = big_endian(JPC_MARKER_SOC, 2) + written(header);
    for (const tile_part& part : parts) {
      const byte_string rest = written(part.header) + big_endian(JPC_MARKER_SOD, 2) + part.data;
      // A stated length of 0 or more is written as it is, even if it disagrees with the data.
      const int64_t length = part.stated_length < 0 ? JPC_SOT_SIZE + rest.size() : part.stated_length;
      // Index and count share the last two bytes: index 1 of 2 gives 0x0102.
      const byte_string sot =
          big_endian(part.tile, 2) + big_endian(length, 4) + big_endian(part.index << 8 | part.count, 2);
      out = std::move(out) + written({{JPC_MARKER_SOT, sot}}) + rest;
    }
    return out + big_endian(JPC_MARKER_EOC, 2);
  }

 private:
  // Consumes the marker `last` too, so the reader ends up just behind it. Input that runs out ends
  // the loop through `overrun`.
  static std::vector<segment> read_segments(jpc_byte_reader& in, uint16_t last) {
    std::vector<segment> segments;
    for (uint16_t code; (code = jpc_get_u16(in)) != last && !in.overrun;) {
      // The length field counts its own two bytes but not the marker.
      const std::span<const uint8_t> body = jpc_get_bytes(in, jpc_get_u16(in) - 2);
      segments.push_back({code, {body.begin(), body.end()}});
    }
    return segments;
  }

  // The inverse of `read_segments`, without the closing marker, which the caller adds.
  static byte_string written(const std::vector<segment>& segments) {
    byte_string out;
    for (const auto& [code, body] : segments)
      out = out + big_endian(code, 2) + big_endian(body.size() + 2, 2) + body;
    return out;
  }
};

// 8 x 8 tiles of 8-bit samples, in which every tile-part holds one empty packet.
struct tile_shape {
  int side;  // of a tile
  int components;
  int levels;
  bool unit_precincts;  // 1 x 1 in resolution 0, 2 x 2 above
};

// Writes a small valid stream with one tile-part, parses it to get the main header as segments,
// then swaps in the given parts. Their `data` is replaced, while their headers and stated lengths
// are kept.
inline byte_string tiles_of(const tile_shape& shape, const std::vector<tile_part>& parts) {
  // Eight tiles each way make the 64 of `TILES`; the two must change together.
  const int side = 8 * shape.side;
  byte_string siz = big_endian(0, 2) + big_endian(side, 4) + big_endian(side, 4) + big_endian(0, 8) +
                    big_endian(shape.side, 4) + big_endian(shape.side, 4) + big_endian(0, 8) +
                    big_endian(shape.components, 2);
  // Depth is stored less one, so 7 is 8 bits unsigned; the ones mean no subsampling.
  for (int c = 0; c < shape.components; ++c) siz = siz + byte_string{7, 1, 1};
  byte_string cod = {shape.unit_precincts ? uint8_t{JPC_STYLE_PRECINCTS} : uint8_t{0},
                     JPC_LRCP,
                     0,
                     1,
                     0,
                     static_cast<uint8_t>(shape.levels),
                     4,
                     4,
                     0,
                     JPC_WAVELET_53};
  // One precinct byte for each resolution, lowest first, with the two exponents in its halves: 0
  // is 1 x 1 and 0x11 is 2 x 2. With 2 levels that is 0, 0x11, 0x11.
  if (shape.unit_precincts) cod = cod + byte_string{0} + byte_string(shape.levels, 0x11);
  const auto segment = [](uint16_t code, const byte_string& body) {
    return big_endian(code, 2) + big_endian(body.size() + 2, 2) + body;
  };
  // QCD needs a style byte and one byte for each subband, three a level and one for the lowest: 2
  // levels take 1 + 7. The SOT length of 15 is 12 for the segment with its marker, 2 for SOD and 1
  // for data.
  const byte_string one_part =
      big_endian(JPC_MARKER_SOC, 2) + segment(JPC_MARKER_SIZ, siz) + segment(JPC_MARKER_COD, cod) +
      segment(JPC_MARKER_QCD, byte_string(1 + 3 * shape.levels + 1, 0x40)) +
      segment(JPC_MARKER_SOT, big_endian(0, 2) + big_endian(15, 4) + big_endian(1, 2)) +
      big_endian(JPC_MARKER_SOD, 2) + byte_string(1) + big_endian(JPC_MARKER_EOC, 2);
  code_stream stream(one_part);
  stream.parts.clear();
  for (tile_part part : parts) {
    // One zero byte: a packet header whose first bit is 0 says that the packet is empty.
    part.data = byte_string(1);
    stream.parts.push_back(part);
  }
  return stream.bytes();
}

constexpr int TILES = 64;

// The tile-parts of the TILES tiles in several orders. Each states its index and the count of its tile's
// tile-parts, or 0 for none.
struct tile_layouts {
  // For two tiles, `two_each` would run 0/0, 0/1, 1/0, 1/1 as tile/index, and `interleaved` 0/0,
  // 1/0, 0/1, 1/1.
  std::vector<tile_part> one_each, two_each, interleaved, last_uncounted, no_counts;

  tile_layouts() {
    for (int tile = 0; tile < TILES; ++tile) {
      one_each.push_back({tile, 0, 1});
      for (int index : {0, 1}) two_each.push_back({tile, index, 2});
      for (int index : {0, 1}) no_counts.push_back({tile, index, 0});
    }
    for (int index : {0, 1})
      for (int tile = 0; tile < TILES; ++tile) interleaved.push_back({tile, index, 2});
    // Copied once `one_each` is complete. The last tile then gets a second part, index 1, while
    // both its parts state a count of 1.
    last_uncounted = one_each;
    last_uncounted.push_back({TILES - 1, 1, 1});
  }
};
