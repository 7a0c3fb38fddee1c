// The code words of ITU-T T.4, as the standard prints them. Every table of the codecs is computed from these.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "fax/fax.h"

struct fax_code {
  uint32_t bits = 0;  // right-aligned
  int32_t length = 0;

  constexpr fax_code() = default;
  constexpr fax_code(uint32_t value, int32_t count) : bits(value), length(count) {}
  consteval fax_code(const char* digits) {
    for (; digits[length]; ++length) bits = bits << 1 | (digits[length] == '1');
  }

  constexpr fax_code then(fax_code next) const {
    return {bits << next.length | next.bits, length + next.length};
  }
};

enum fax_colour { FAX_WHITE, FAX_BLACK };

constexpr fax_colour fax_other_colour(fax_colour colour) { return static_cast<fax_colour>(colour ^ 1); }

// A run is any number of make-up codes, for multiples of 64, and then one terminating code.
constexpr int32_t FAX_MAKE_UP_STEP = 64;
constexpr int32_t FAX_LONGEST_MAKE_UP = 2560;

// Tables 2, 3a and 3b. The number after a line is the run of its first code.
// clang-format off
constexpr fax_code fax_white_terminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",      // 0
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",    // 8
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",   // 16
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",  // 24
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",  // 32
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",  // 40
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",  // 48
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",  // 56
};

constexpr fax_code fax_black_terminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",          // 0
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",       // 6
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",    // 12
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",   // 18
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",  // 24
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",  // 30
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",  // 36
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",  // 42
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",  // 48
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",  // 54
    "000000101100", "000001011010", "000001100110", "000001100111",                                  // 60
};

constexpr fax_code fax_white_make_up[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",   // 64
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",  // 512
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",  // 960
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",               // 1408
};

constexpr fax_code fax_black_make_up[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",   // 64
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",  // 384
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",  // 704
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",  // 1024
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",  // 1344
    "0000001100100", "0000001100101",                                                     // 1664
};

constexpr fax_code fax_extended_make_up[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011", "000000010100",  // 1792
    "000000010101", "000000010110", "000000010111", "000000011100", "000000011101", "000000011110",  // 2176
    "000000011111",                                                                                  // 2560
};
// clang-format on

struct fax_colour_codes {
  std::array<fax_code, FAX_MAKE_UP_STEP> terminating;
  // By run / 64; the first is empty.
  std::array<fax_code, FAX_LONGEST_MAKE_UP / FAX_MAKE_UP_STEP + 1> make_up;
};

consteval fax_colour_codes fax_gather_codes(std::span<const fax_code> terminating,
                                            std::span<const fax_code> make_up) {
  fax_colour_codes codes;
  std::ranges::copy(terminating, codes.terminating.begin());
  std::ranges::copy(fax_extended_make_up, std::ranges::copy(make_up, codes.make_up.begin() + 1).out);
  return codes;
}

// By colour.
inline constexpr fax_colour_codes fax_code_tables[] = {
    fax_gather_codes(fax_white_terminating, fax_white_make_up),
    fax_gather_codes(fax_black_terminating, fax_black_make_up)};

// Table 4, the two-dimensional modes, which T.6 shares. The vertical codes are for a1 - b1 from -3 to 3.
constexpr int32_t FAX_VERTICAL_REACH = 3;
inline constexpr fax_code fax_vertical_codes[] = {"0000010", "000010", "010",    "1",
                                                  "011",     "000011", "0000011"};
constexpr fax_code FAX_PASS = "0001";
constexpr fax_code FAX_HORIZONTAL = "001";

constexpr fax_code FAX_EOL = "000000000001";
constexpr fax_code FAX_EOFB = FAX_EOL.then(FAX_EOL);
constexpr int FAX_RTC_EOLS = 6;

// How an EOL begins, and no run or mode code does.
constexpr fax_code FAX_EOL_START = "00000000";

// What stands before each row of an MR page.
constexpr fax_code FAX_TAG_1D = "1";
constexpr fax_code FAX_TAG_2D = "0";

// The zero bits that the options put after a one-dimensional row which ends `bits` after a boundary.
constexpr int32_t fax_row_pad(fax_options options, int64_t bits) {
  if (options & FAX_OPT_ALIGN_BYTE) return -bits & 7;
  return options & FAX_OPT_ALIGN_WORD ? -bits & 15 : 0;
}
