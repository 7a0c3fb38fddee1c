// The bits of a JPEG-LS scan.
//
// The coded bytes are unstuffed ahead of the decoder, into a buffer that always holds more than a line can
// take. Within a line, reading is then one unaligned load at a bit position: no refill, no test for 0xFF and
// no test for the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/big_endian.h"
#include "jpeg/stream.h"

struct jpegls_bits {
  const uint8_t* data = nullptr;
  size_t position = 0;
};

// The next bits from the top down. At least 57 are real, and zeros follow them.
PXCR_INLINE uint64_t jpegls_bits_peek(const jpegls_bits& bits) {
  return jpeg_load_be64(bits.data + bits.position / 8) << (bits.position % 8);
}

// 0 to 32 bits.
PXCR_INLINE uint32_t jpegls_bits_take(jpegls_bits& bits, int32_t count) {
  const uint64_t value = jpegls_bits_peek(bits) >> 32 >> (32 - count);
  bits.position += count;
  return static_cast<uint32_t>(value);
}

struct jpegls_reader {
  jpegls_bits bits;
  heap_array<uint8_t> buffer;
  size_t line_bytes = 0;   // the most that one line can take
  size_t end = 0;          // the bit position behind the last unstuffed bit
  bool at_marker = false;  // the segment has no more bits; the window stands on the marker that ends it
};

// A reader for lines of so many samples; false without memory.
bool jpegls_reader_create(jpegls_reader& reader, int32_t line_samples);

// Starts on a new entropy-coded segment.
void jpegls_reader_restart(jpegls_reader& reader);

// Makes sure of a line's worth of bits, with zeros for those that the segment lacks. False when it has none.
bool jpegls_dec_fill(jpegls_reader& reader, jpeg_stream_buf& stream);

// Whether the reader has gone past the last bit of the segment, into the zeros that stand in for the rest.
inline bool jpegls_reader_overran(const jpegls_reader& reader) { return reader.bits.position > reader.end; }

// Whether only the padding of the last byte, all 0 bits, lies between the reader and the marker.
bool jpegls_reader_ended_at_marker(jpegls_reader& reader, jpeg_stream_buf& stream);
