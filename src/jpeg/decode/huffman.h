// Huffman decoding (T.81 F.2.2). One look-up decodes nearly every code together with the magnitude bits that
// follow it; a second table and a search by length serve the rest.
//
// Damage never stops a decoder: bits that begin no code yield symbol 0 and are not consumed.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/bitreader.h"
#include "jpeg/tables.h"

constexpr int JPEG_HUFF_LOOKAHEAD = 11;  // bits

struct jpeg_huff_code {
  uint8_t length;
  uint8_t symbol;
};

// With no magnitude bits, this RRRR stands for sixteen zeros, and any other for the end of the block.
constexpr int JPEG_LONGEST_RUN = 15;

// A symbol RRRRSSSS with its SSSS magnitude bits.
struct alignas(4) jpeg_huff_value {
  uint8_t length;  // of the code and the magnitude together
  uint8_t run;     // RRRR
  int16_t value;   // 0 exactly when SSSS is
};

struct jpeg_huff_dec_table {
  // By the next bits of input. All zero where what they begin is longer than the look-ahead.
  std::array<jpeg_huff_value, 1 << JPEG_HUFF_LOOKAHEAD> values;
  std::array<jpeg_huff_code, 1 << JPEG_HUFF_LOOKAHEAD> lookahead;

  // By code length.
  std::array<int32_t, JPEG_MAX_CODE_LENGTH + 1> maxcode;    // one past the last code
  std::array<int32_t, JPEG_MAX_CODE_LENGTH + 1> valoffset;  // from a code to its place in sym_val
  std::array<uint8_t, JPEG_MAX_CODE_LENGTH + 1> counts;

  int32_t nsyms;
  std::array<uint8_t, 256> sym_val;  // in code order
};

// From the form of a DHT segment: counts[1..16] codes of each length, and their symbols. Null for more than
// 256 symbols, for codes that reach the all-ones code of their length, and when memory runs out.
heap_object<jpeg_huff_dec_table> jpeg_huff_dec_table_new(const uint8_t* counts, const uint8_t* symbols);

// The other way: fills counts[0..16] and `nsyms` symbols.
void jpeg_huff_dec_table_spec(const jpeg_huff_dec_table& table, uint8_t* counts, uint8_t* symbols);

// The code beyond the look-ahead that begins these 16 bits.
PXCR_INLINE jpeg_huff_code jpeg_huff_find_long_code(const jpeg_huff_dec_table& table, int32_t next_bits) {
  for (uint8_t length = JPEG_HUFF_LOOKAHEAD + 1; length <= JPEG_MAX_CODE_LENGTH; ++length) {
    const int32_t code = next_bits >> (JPEG_MAX_CODE_LENGTH - length);
    if (code < table.maxcode[length]) return {length, table.sym_val[code + table.valoffset[length]]};
  }
  return {0, 0};
}

// Takes up to 16 loaded bits.
PXCR_INLINE uint32_t jpeg_huff_decode_symbol(jpeg_bits& bits, const jpeg_huff_dec_table& table) {
  jpeg_huff_code code = table.lookahead[jpeg_bits_peek(bits, JPEG_HUFF_LOOKAHEAD)];
  if (code.length == 0) [[unlikely]] {
    code = jpeg_huff_find_long_code(table, static_cast<int32_t>(jpeg_bits_peek(bits, JPEG_MAX_CODE_LENGTH)));
  }
  jpeg_bits_skip(bits, code.length);
  return code.symbol;
}

// EXTEND of T.81 F.2.2.1: magnitudes that begin with a 0 bit are negative.
PXCR_INLINE constexpr int32_t jpeg_extend(uint64_t magnitude, uint32_t size) {
  const int32_t value = static_cast<int32_t>(magnitude);
  const int32_t all_ones = (1 << size) - 1;
  return 2 * value > all_ones ? value : value - all_ones;
}

// How many values may be decoded after a load. One that is longer than the look-ahead loads for itself.
constexpr int JPEG_VALUES_PER_LOAD = JPEG_BITS_PER_LOAD / JPEG_HUFF_LOOKAHEAD;

PXCR_INLINE jpeg_huff_value jpeg_huff_decode_value(jpeg_bits& bits, const jpeg_huff_dec_table& table) {
  jpeg_huff_value found = table.values[jpeg_bits_peek(bits, JPEG_HUFF_LOOKAHEAD)];
  if (found.length != 0) [[likely]] {
    jpeg_bits_skip(bits, found.length);
    return found;
  }
  jpeg_bits_load(bits);
  const uint32_t symbol = jpeg_huff_decode_symbol(bits, table);
  const uint32_t size = symbol & 15;
  found.run = symbol >> 4;
  found.value = jpeg_extend(jpeg_bits_take(bits, size), size);
  jpeg_bits_load(bits);
  return found;
}
