/*
 * Builds the decoding tables from code counts and symbols. Codes are numbered first, which also
 * bounds the symbol count; then the symbols are copied, and each code within the look-ahead is
 * spread over the tables indexed by the next input bits. Longer codes are left to the search by
 * length, which uses maxcode and valoffset.
 */
#include "jpeg/decode/huffman.h"

#include <algorithm>

namespace {

// Numbers the codes as T.81 annex C does. False when they do not fit.
bool assign_codes(jpeg_huff_dec_table& table, const uint8_t* counts) {
  int32_t code = 0;
  for (int length = 1; length <= JPEG_MAX_CODE_LENGTH; ++length) {
    table.counts[length] = counts[length];
    // With two codes of length 2 and one of length 3, the last is code 4, and its offset 2 - 4 =
    // -2 leads to sym_val[2].
    table.valoffset[length] = table.nsyms - code;
    table.nsyms += counts[length];
    code += counts[length];
    table.maxcode[length] = code;
    if (table.nsyms > std::ssize(table.sym_val) || code >= 1 << length) return false;
    code *= 2;
  }
  return true;
}

// Sets every entry whose index begins with the `length` bits of `prefix`.
template <typename Entry, size_t Size>
void enter(std::array<Entry, Size>& entries, int32_t prefix, int length, Entry entry) {
  // Prefix 101 of 3 bits leaves 8 spare, so it fills entries 1280 to 1535.
  const int spare = JPEG_HUFF_LOOKAHEAD - length;
  std::fill_n(&entries[prefix << spare], 1 << spare, entry);
}

void enter_code(jpeg_huff_dec_table& table, int32_t code, uint8_t length) {
  const uint8_t symbol = table.sym_val[code + table.valoffset[length]];
  enter(table.lookahead, code, length, {length, symbol});

  const uint8_t run = symbol >> 4;
  const int size = symbol & 15;
  const uint8_t whole = length + size;
  // Such a code gets no entry in values, so its magnitude is read separately after a look-up in
  // lookahead.
  if (whole > JPEG_HUFF_LOOKAHEAD) return;
  for (int32_t magnitude = 0; magnitude < 1 << size; ++magnitude) {
    const int16_t value = jpeg_extend(magnitude, size);
    enter(table.values, code << size | magnitude, whole, {whole, run, value});
  }
}

}  // namespace

heap_object<jpeg_huff_dec_table> jpeg_huff_dec_table_new(const uint8_t* counts, const uint8_t* symbols) {
  heap_object<jpeg_huff_dec_table> table = heap_object_new<jpeg_huff_dec_table>();
  if (!table || !assign_codes(*table, counts)) return nullptr;
  std::copy_n(symbols, table->nsyms, table->sym_val.begin());
  for (uint8_t length = 1; length <= JPEG_HUFF_LOOKAHEAD; ++length) {
    const int32_t end = table->maxcode[length];
    for (int32_t code = end - counts[length]; code < end; ++code) enter_code(*table, code, length);
  }
  return table;
}

// The caller provides room for 17 counts and up to 256 symbols.
void jpeg_huff_dec_table_spec(const jpeg_huff_dec_table& table, uint8_t* counts, uint8_t* symbols) {
  std::copy(table.counts.begin(), table.counts.end(), counts);
  std::copy_n(table.sym_val.begin(), table.nsyms, symbols);
}
