// The bits of a Huffman-coded segment.
//
// Reading is fast because it happens in two stages. jpeg_bitreader copies the segment out of the input window
// in long runs, dropping the zero that is stuffed after each 0xFF; jpeg_bits then loads from that clean copy
// a word at a time, without looking at the bytes and with one branch that is all but never taken.
//
// A marker ends the segment (T.81 B.1.1.5). The window stays on it and the reader feeds zeros for ever, so a
// cut file still shows its top and no decoder has to watch for the end of its data.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/big_endian.h"
#include "jpeg/stream.h"

struct jpeg_bitreader {
  jpeg_stream_buf* stream = nullptr;
  const uint8_t* last_word = nullptr;  // the highest address at which `clean` holds a whole word of data
  int64_t missing_bytes = 0;           // zeros fed so far by refills that found no data at all
  std::array<uint8_t, 2048> clean{};
};

// Moves the bytes from `next` on to the front of `clean`, adds more behind them, and returns the front.
const uint8_t* jpeg_bitreader_refill(jpeg_bitreader& reader, const uint8_t* next);

// Drops the rest of the segment, and steps over the marker that ends it if that is a restart marker.
void jpeg_bitreader_pass_restart(jpeg_bitreader& reader);

// How many bits may be taken after a load.
constexpr int JPEG_BITS_PER_LOAD = 56;

// A position in the segment. Keep it in a local whose address does not escape, and it lives in registers.
//
// The top `nbits` bits of `acc` are the next of the input and end where the byte at `next` begins. The bits
// below them are zero or equal to those that follow, so loading them again does no harm.
struct jpeg_bits {
  jpeg_bitreader* reader;
  const uint8_t* next;
  uint64_t acc = 0;
  uint32_t nbits = 0;
};

// The position at the start of the segment on which the window stands.
inline jpeg_bits jpeg_bitreader_reset(jpeg_bitreader& reader) {
  reader.last_word = reader.clean.data();
  return {&reader, jpeg_bitreader_refill(reader, reader.last_word + sizeof(uint64_t))};
}

// The position at the start of the next restart interval.
inline jpeg_bits jpeg_bitreader_restart(jpeg_bitreader& reader) {
  jpeg_bitreader_pass_restart(reader);
  return jpeg_bitreader_reset(reader);
}

PXCR_INLINE void jpeg_bits_load(jpeg_bits& bits) {
  if (bits.next > bits.reader->last_word) [[unlikely]] {
    bits.next = jpeg_bitreader_refill(*bits.reader, bits.next);
  }
  bits.acc |= jpeg_load_be64(bits.next) >> bits.nbits;
  bits.next += (63 - bits.nbits) / 8;
  bits.nbits |= JPEG_BITS_PER_LOAD;
}

// The next `count` bits, from 0 to JPEG_BITS_PER_LOAD of them.
PXCR_INLINE uint64_t jpeg_bits_peek(const jpeg_bits& bits, uint32_t count) {
  return bits.acc >> 1 >> (63 - count);
}

PXCR_INLINE void jpeg_bits_skip(jpeg_bits& bits, uint32_t count) {
  bits.acc <<= count;
  bits.nbits -= count;
}

PXCR_INLINE uint64_t jpeg_bits_take(jpeg_bits& bits, uint32_t count) {
  const uint64_t value = jpeg_bits_peek(bits, count);
  jpeg_bits_skip(bits, count);
  return value;
}
