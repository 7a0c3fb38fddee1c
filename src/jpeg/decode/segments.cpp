/*
 * Finds markers in the stream and copies the fields of their segments into the decoder, where the
 * scan decoders pick them up. Each reader takes the length first and then the fields in stream
 * order, since nothing can be read twice. The table readers count the length down because one
 * segment may hold several tables, the application readers use it to skip what they do not know,
 * and the frame and scan readers go by their component count instead.
 */
#include "jpeg/decode/segments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "jpeg/markers.h"

namespace {

struct nibbles {
  uint8_t high;
  uint8_t low;
};

// The high nibble comes first in the result, so a sampling byte of 0x21 gives 2 horizontally and 1
// vertically.
nibbles read_nibbles(jpeg_stream_buf& stream) {
  const int32_t byte = jpeg_dec_read_u8(stream);
  return {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 15)};
}

// The bytes of the segment that follow its length field.
int32_t read_length(jpeg_stream_buf& stream) { return jpeg_dec_read_u16(stream) - 2; }

// Goes byte by byte so that a field may straddle a refill of the stream's window.
void read_bytes(jpeg_stream_buf& stream, uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) bytes[i] = jpeg_dec_read_u8(stream);
}

bool is_component_count(int32_t count) { return count >= 1 && count <= JPEG_MAX_COMPONENTS; }

}  // namespace

uint8_t jpeg_dec_find_marker(jpeg_stream_buf& stream) {
  // Steps one byte at a time, since a prefix may itself be followed by another: in FF FF C4 the
  // first pair is refused and the second gives C4. Only a marker ends the loop.
  for (;; ++stream.pos) {
    jpeg_stream_gather(stream, 2);
    const uint8_t* at = stream.buf + stream.pos;
    const bool is_code = at[1] >= JPEG_LOWEST_MARKER && at[1] != JPEG_MARKER_PREFIX;
    if (at[0] == JPEG_MARKER_PREFIX && is_code) return at[1];
  }
}

uint8_t jpeg_dec_next_marker(jpeg_stream_buf& stream) {
  const uint8_t code = jpeg_dec_find_marker(stream);
  // Both bytes are already in the window, so this cannot pass its end.
  stream.pos += 2;
  return code;
}

void jpeg_dec_skip(jpeg_stream_buf& stream, int32_t count) {
  // Drops whole windows until the rest fits: to skip 10 bytes with 4 left, it uses up those 4,
  // refills and then steps over 6.
  while (count > stream.end - stream.pos) {
    count -= stream.end - stream.pos;
    jpeg_stream_fill(stream);
  }
  // A length field below 2 makes the count negative, and must not move the position back.
  stream.pos += std::max(count, 0);
}

void jpeg_dec_skip_segment(jpeg_stream_buf& stream) { jpeg_dec_skip(stream, read_length(stream)); }

bool jpeg_dec_read_sof(jpeg_decoder& decoder) {
  jpeg_stream_buf& stream = decoder.stream;
  // Called only to step over the length field.
  read_length(stream);
  decoder.precision = jpeg_dec_read_u8(stream);
  if (decoder.precision > 8) decoder.dec_flags |= JPEG_DEC_HIGH_PRECISION;
  decoder.frame_height = jpeg_dec_read_u16(stream);
  decoder.frame_width = jpeg_dec_read_u16(stream);
  const int32_t count = jpeg_dec_read_u8(stream);
  // Must come before the loop, which indexes the per-component arrays by this count.
  if (!is_component_count(count)) return false;
  decoder.nf = count;
  for (int c = 0; c < count; ++c) {
    decoder.comp_id[c] = jpeg_dec_read_u8(stream);
    const nibbles sampling = read_nibbles(stream);
    decoder.comp_h[c] = sampling.high;
    decoder.comp_v[c] = sampling.low;
    decoder.comp_tq[c] = jpeg_dec_read_u8(stream);
  }
  return true;
}

bool jpeg_dec_read_sos(jpeg_decoder& decoder) {
  jpeg_stream_buf& stream = decoder.stream;
  read_length(stream);
  const int32_t count = jpeg_dec_read_u8(stream);
  if (!is_component_count(count)) return false;
  decoder.ns = count;
  for (int k = 0; k < count; ++k) {
    decoder.scan_cs[k] = jpeg_dec_read_u8(stream);
    const int32_t selectors = jpeg_dec_read_u8(stream);
    decoder.scan_td[k] = selectors >> 4;
    decoder.scan_ta[k] = selectors & 15;
    // JPEG-LS takes the whole byte as one number, the DCT modes as two table selectors, so both
    // readings are kept: 0x12 gives 1, 2 and 18.
    decoder.scan_tm[k] = selectors;
  }
  // The same three closing bytes mean different things in JPEG-LS, so the flag must be set before
  // the scan header is read.
  if (jpeg_dec_has(decoder, JPEG_DEC_JPEGLS)) {
    decoder.ls_near = jpeg_dec_read_u8(stream);
    decoder.ls_ilv = jpeg_dec_read_u8(stream);
    decoder.ls_pt = jpeg_dec_read_u8(stream);
  } else {
    decoder.ss = jpeg_dec_read_u8(stream);
    decoder.se = jpeg_dec_read_u8(stream);
    const nibbles approximation = read_nibbles(stream);
    decoder.ah = approximation.high;
    decoder.al = approximation.low;
  }
  return true;
}

void jpeg_dec_read_dqt(jpeg_decoder& decoder) {
  jpeg_stream_buf& stream = decoder.stream;
  int32_t remaining = read_length(stream);
  while (remaining > 0) {
    const auto [wide, id] = read_nibbles(stream);
    jpeg_quant_table table{.defined = true};
    for (int z = 0; z < JPEG_BLOCK_SIZE; ++z) {
      // Steps arrive in zig-zag order but are stored by row-major position, to match the
      // coefficients they multiply.
      table.steps[JPEG_ZIGZAG[z]] = wide ? jpeg_dec_read_u16(stream) : jpeg_dec_read_u8(stream);
    }
    // Tested only after the whole table is read, so that a table with an unusable id does not
    // misalign the next.
    if (id < JPEG_MAX_TABLES) decoder.quant[id] = table;
    // An 8-bit table takes 65 bytes and a 16-bit one 129, so two 8-bit tables bring 130 down to 0.
    remaining -= 1 + JPEG_BLOCK_SIZE * (wide ? 2 : 1);
  }
}

void jpeg_dec_read_dht(jpeg_decoder& decoder) {
  jpeg_stream_buf& stream = decoder.stream;
  int32_t remaining = read_length(stream);
  while (remaining > 0) {
    const auto [is_ac, id] = read_nibbles(stream);
    // Indexed by code length; entry 0 stays zero, as no code has length 0.
    std::array<uint8_t, 1 + JPEG_MAX_CODE_LENGTH> counts{};
    std::array<uint8_t, 256> symbols;
    read_bytes(stream, &counts[1], JPEG_MAX_CODE_LENGTH);
    int32_t total = 0;
    for (const uint8_t count : counts) total += count;
    // Sixteen counts of up to 255 can add up to far more than the array holds, so this must
    // precede the read.
    if (total > std::ssize(symbols)) return;
    read_bytes(stream, symbols.data(), total);
    auto& tables = is_ac ? decoder.ac_tables : decoder.dc_tables;
    if (id < JPEG_MAX_TABLES) tables[id] = jpeg_huff_dec_table_new(counts.data(), symbols.data());
    remaining -= 1 + JPEG_MAX_CODE_LENGTH + total;
  }
}

void jpeg_dec_read_dri(jpeg_decoder& decoder) {
  read_length(decoder.stream);
  decoder.restart_interval = jpeg_dec_read_u16(decoder.stream);
}

// A JFIF segment holds the identifier, a version, the units, two densities and the thumbnail's size: 14
// bytes at least. Shorter ones, and extensions such as JFXX, say nothing of the colours.
void jpeg_dec_read_app0(jpeg_decoder& decoder) {
  constexpr std::array<uint8_t, 5> signature = {'J', 'F', 'I', 'F', 0};
  constexpr int32_t shortest = 14;
  std::array<uint8_t, signature.size()> fields;
  int32_t remaining = read_length(decoder.stream);
  if (remaining >= shortest) {
    read_bytes(decoder.stream, fields.data(), fields.size());
    remaining -= fields.size();
    // The final zero is part of the comparison, so a longer name that begins with JFIF does not
    // match.
    if (fields == signature) decoder.dec_flags |= JPEG_DEC_JFIF;
  }
  jpeg_dec_skip(decoder.stream, remaining);
}

void jpeg_dec_read_app14(jpeg_decoder& decoder) {
  constexpr std::string_view signature = "Adobe";
  std::array<uint8_t, 12> fields;  // the signature, a version, two flag words and the transform
  int32_t remaining = read_length(decoder.stream);
  if (remaining >= std::ssize(fields)) {
    read_bytes(decoder.stream, fields.data(), fields.size());
    remaining -= fields.size();
    if (std::equal(signature.begin(), signature.end(), fields.begin())) {
      // The first flag is set even when the transform is 0, which keeps an explicit zero distinct
      // from an absent segment.
      decoder.dec_flags |= JPEG_DEC_ADOBE | (fields.back() ? JPEG_DEC_ADOBE_TRANSFORM : 0);
    }
  }
  jpeg_dec_skip(decoder.stream, remaining);
}

// The encoders that name a colour transform write the identifier and one byte of its number, and nothing
// more. The decoders that know the segment agree that one without a number names none, but not on a longer
// one, which one of them passes over and another reads, so that means no known transform.
void jpeg_dec_read_app8(jpeg_decoder& decoder) {
  constexpr std::array<uint8_t, 4> signature = {'m', 'r', 'f', 'x'};
  // Cleared because a segment of four bytes fills only the signature, leaving the number at 0.
  std::array<uint8_t, signature.size() + 1> fields{};  // the signature and the number
  int32_t remaining = read_length(decoder.stream);
  if (remaining >= std::ssize(signature)) {
    const int32_t count = std::min<int32_t>(remaining, fields.size());
    read_bytes(decoder.stream, fields.data(), count);
    remaining -= count;
    const bool named = std::equal(signature.begin(), signature.end(), fields.begin());
    if (named && !jpeg_dec_is_complete(decoder)) {
      // Anything left over means a longer segment: with 6 bytes, 5 are read and 1 remains, so the
      // transform is unknown whatever its number.
      const bool known = remaining == 0 && fields.back() <= JPEGLS_TRANSFORM_HP3;
      decoder.dec_flags |= JPEG_DEC_LS_TRANSFORM;
      decoder.ls_transform =
          known ? static_cast<jpegls_colour_transform>(fields.back()) : JPEGLS_TRANSFORM_UNKNOWN;
    }
  }
  jpeg_dec_skip(decoder.stream, remaining);
}
