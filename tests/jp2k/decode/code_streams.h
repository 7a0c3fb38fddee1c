// Code streams from OpenJPEG's encoder, and the means to take them apart and change them.
#pragma once

#include <string>
#include <vector>

#include "jp2k/markers.h"
#include "support/checks.h"
#include "support/jp2k_source.h"

inline byte_string opj_compress(const pxcr_image* picture, const std::string& options, int depth = 8) {
  const scratch_folder folder;
  write_pnm(folder / "in.pnm", picture, depth);
  const command_result result = folder.run("opj_compress -i in.pnm -o out.j2k " + options);
  EXPECT_EQ(result.status, 0) << result.output;
  return read_file(folder / "out.j2k");
}

inline byte_string operator+(byte_string a, const byte_string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline byte_string big_endian(uint64_t value, int size) {
  byte_string bytes;
  while (size-- > 0) bytes.push_back(value >> 8 * size);
  return bytes;
}

struct segment {
  uint16_t code;
  byte_string body;
};

struct tile_part {
  int tile = 0;
  int index = 0;
  int count = 0;
  std::vector<segment> header{};
  byte_string data{};
  int64_t stated_length = -1;  // Psot, where it is not to be the true length
};

struct code_stream {
  std::vector<segment> header;
  std::vector<tile_part> parts;

  explicit code_stream(const byte_string& bytes) {
    jpc_byte_reader in{std::span(bytes).subspan(JPC_MARKER_SIZE)};
    header = read_segments(in, JPC_MARKER_SOT);
    do {
      jpc_get_u16(in);
      const int tile = jpc_get_u16(in);
      const uint32_t length = jpc_get_u32(in);
      tile_part part = {tile, jpc_get_u8(in), jpc_get_u8(in)};
      jpc_byte_reader rest{jpc_get_bytes(in, length - JPC_SOT_SIZE)};
      part.header = read_segments(rest, JPC_MARKER_SOD);
      part.data.assign(rest.rest.begin(), rest.rest.end());
      parts.push_back(part);
    } while (jpc_get_u16(in) == JPC_MARKER_SOT);
  }

  // The body of a segment of the main header.
  byte_string& operator[](uint16_t code) { return std::ranges::find(header, code, &segment::code)->body; }

  byte_string bytes() const {
    byte_string out = big_endian(JPC_MARKER_SOC, 2) + written(header);
    for (const tile_part& part : parts) {
      const byte_string rest = written(part.header) + big_endian(JPC_MARKER_SOD, 2) + part.data;
      const int64_t length = part.stated_length < 0 ? JPC_SOT_SIZE + rest.size() : part.stated_length;
      const byte_string sot =
          big_endian(part.tile, 2) + big_endian(length, 4) + big_endian(part.index << 8 | part.count, 2);
      out = std::move(out) + written({{JPC_MARKER_SOT, sot}}) + rest;
    }
    return out + big_endian(JPC_MARKER_EOC, 2);
  }

 private:
  static std::vector<segment> read_segments(jpc_byte_reader& in, uint16_t last) {
    std::vector<segment> segments;
    for (uint16_t code; (code = jpc_get_u16(in)) != last && !in.overrun;) {
      const std::span<const uint8_t> body = jpc_get_bytes(in, jpc_get_u16(in) - 2);
      segments.push_back({code, {body.begin(), body.end()}});
    }
    return segments;
  }

  static byte_string written(const std::vector<segment>& segments) {
    byte_string out;
    for (const auto& [code, body] : segments)
      out = out + big_endian(code, 2) + big_endian(body.size() + 2, 2) + body;
    return out;
  }
};
