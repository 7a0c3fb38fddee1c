/*
 * Packs Huffman codes and their extra bits into bytes, highest bit first, for blocks and for runs
 * of differences. Each entry point copies the writer's state into a local cursor, appends through
 * it and writes it back, which passes the gathered bytes on once they reach the threshold.
 * jpeg_bitwriter_pad must end a scan, or the last bytes stay in the writer.
 */
#include "jpeg/encode/bitwriter.h"

#include <algorithm>
#include <cstring>

#include "jpeg/big_endian.h"
#include "jpeg/encode/symbols.h"

namespace {

// The writer's state in locals, which the bytes that it stores cannot alias.
struct bit_cursor {
  uint8_t* next;
  uint64_t acc;
  uint32_t nbits;
};

PXCR_INLINE bit_cursor open_cursor(jpeg_bitwriter* writer) {
  return {writer->unstuffed.data() + writer->pos, writer->acc, static_cast<uint32_t>(writer->nbits)};
}

// Copies each run up to and including a 0xFF, then adds the 0. The pending bits in `acc` are not
// touched.
[[gnu::noinline]] void stuff_into_output(jpeg_bitwriter* writer) {
  const uint8_t* from = writer->unstuffed.data();
  const uint8_t* const end = from + writer->pos;
  while (const auto* found = static_cast<const uint8_t*>(std::memchr(from, 0xFF, end - from))) {
    jpeg_enc_put_bytes(writer->out, from, found + 1 - from);
    jpeg_enc_put_byte(writer->out, 0);
    from = found + 1;
  }
  jpeg_enc_put_bytes(writer->out, from, end - from);
  writer->pos = 0;
}

// Must follow open_cursor, or what was put since is lost. Testing the threshold only here relies
// on the spare room at the end of `unstuffed`.
PXCR_INLINE void close_cursor(jpeg_bitwriter* writer, const bit_cursor& cursor) {
  writer->pos = cursor.next - writer->unstuffed.data();
  writer->acc = cursor.acc;
  writer->nbits = cursor.nbits;
  if (writer->pos >= jpeg_bitwriter::threshold) stuff_into_output(writer);
}

// Appends up to 32 bits.
PXCR_INLINE void put_bits(bit_cursor& cursor, uint32_t bits, uint32_t count) {
  cursor.acc = cursor.acc << count | bits;
  cursor.nbits += count;
  // With 3 bits pending and 7 added, the shift is 54: one byte is complete, and the 2 bits left
  // are stored again by the next call. The store always writes 8 bytes, however few are complete.
  jpeg_store_be64(cursor.next, cursor.acc << (-cursor.nbits & 63));
  cursor.next += cursor.nbits / 8;
  cursor.nbits %= 8;
}

// The symbol's code, then the low `size` bits of the value, less 1 if it is negative.
PXCR_INLINE void put_symbol(bit_cursor& cursor, const jpeg_huff_enc_table& table, uint32_t symbol,
                            int32_t value, int size) {
  // For 3 the two extra bits are 11; for -3 the sum is -4, which gives 00.
  const uint32_t extra = (value + (value >> 31)) & ((1u << size) - 1);
  put_bits(cursor, uint32_t{table.code[symbol]} << size | extra, table.len[symbol] + size);
}

PXCR_INLINE void put_block(jpeg_bitwriter* writer, const pxcr_coef_block& block,
                           const jpeg_huff_enc_table& dc, const jpeg_huff_enc_table& ac) {
  bit_cursor cursor = open_cursor(writer);
  const int dc_size = jpeg_enc_size_of(block[0]);
  put_symbol(cursor, dc, dc_size, block[0], dc_size);
  jpeg_enc_for_each_ac_symbol(
      block, [&](uint32_t symbol, int32_t value, int size) { put_symbol(cursor, ac, symbol, value, size); });
  close_cursor(writer, cursor);
}

PXCR_INLINE void put_diffs(jpeg_bitwriter* writer, const int16_t* diffs, int32_t n,
                           const jpeg_huff_enc_table& table) {
  for (const int16_t* const end = diffs + n; diffs < end;) {
    const int16_t* const batch_end = diffs + std::min<ptrdiff_t>(end - diffs, jpeg_bitwriter::batch);
    bit_cursor cursor = open_cursor(writer);
    for (; diffs < batch_end; ++diffs) {
      const int size = jpeg_enc_size_of(*diffs);
      put_symbol(cursor, table, size, *diffs, size % 16);  // size 16 has one value, and so no extra bits
    }
    close_cursor(writer, cursor);
  }
}

}  // namespace

void jpeg_bitwriter_put_block(jpeg_bitwriter* writer, const pxcr_coef_block& block,
                              const jpeg_huff_enc_table& dc, const jpeg_huff_enc_table& ac) {
  PXCR_VECTORISED(put_block(writer, block, dc, ac));
}

void jpeg_bitwriter_put_diffs(jpeg_bitwriter* writer, const int16_t* diffs, int32_t n,
                              const jpeg_huff_enc_table& table) {
  PXCR_VECTORISED(put_diffs(writer, diffs, n, table));
}

void jpeg_bitwriter_pad(jpeg_bitwriter* writer) {
  bit_cursor cursor = open_cursor(writer);
  // Seven bits fill up a started byte but never make one of their own: with 3 pending, 5 complete
  // the byte and 2 are dropped; with none pending, no byte is added.
  put_bits(cursor, 0x7F, 7);
  cursor.nbits = 0;  // what is left over is fill
  close_cursor(writer, cursor);
  stuff_into_output(writer);
}
