// The decoders' tables: indexed by the next coded bits, they give the code that those bits begin with.
#pragma once

#include <array>
#include <cstdint>

#include "fax/codes.h"

// In 16 bits, so that both colours' tables fit the first-level cache.
struct fax_run_entry {
  uint16_t length : 4;  // 0 where the bits begin with FAX_EOL_START
  uint16_t run : 12;
};

// The longest code of a colour.
constexpr int fax_run_lookup_bits(fax_colour colour) { return colour == FAX_WHITE ? 12 : 13; }

enum fax_mode_kind : uint8_t {
  FAX_MODE_VERTICAL,
  FAX_MODE_PASS,
  FAX_MODE_HORIZONTAL,
  FAX_MODE_EOL,
  FAX_MODE_EXTENSION
};

struct alignas(4) fax_mode {
  uint8_t length;
  fax_mode_kind kind;
  int8_t offset;  // a1 - b1 of a vertical mode
};

constexpr int FAX_MODE_LOOKUP_BITS = 8;

// Gives `entry` to every index that begins with `code`.
template <typename Entry, size_t Size>
consteval void fax_enter_code(std::array<Entry, Size>& table, fax_code code, Entry entry) {
  const size_t count = Size >> code.length;
  entry.length = code.length;
  std::fill_n(table.begin() + code.bits * count, count, entry);
}

template <fax_colour Colour>
consteval auto fax_make_run_lookup() {
  std::array<fax_run_entry, 1 << fax_run_lookup_bits(Colour)> table{};
  const fax_colour_codes& codes = fax_code_tables[Colour];
  for (uint16_t run = 0; run <= FAX_LONGEST_MAKE_UP; run += run < FAX_MAKE_UP_STEP ? 1 : FAX_MAKE_UP_STEP) {
    const fax_code code =
        run < FAX_MAKE_UP_STEP ? codes.terminating[run] : codes.make_up[run / FAX_MAKE_UP_STEP];
    fax_enter_code(table, code, {0, run});
  }
  return table;
}

consteval auto fax_make_mode_table() {
  std::array<fax_mode, 1 << FAX_MODE_LOOKUP_BITS> table{};
  // Whatever is no other code is an extension, such as the uncompressed mode.
  table.fill({7, FAX_MODE_EXTENSION, 0});
  for (int8_t offset = -FAX_VERTICAL_REACH; offset <= FAX_VERTICAL_REACH; ++offset) {
    fax_enter_code(table, fax_vertical_codes[offset + FAX_VERTICAL_REACH], {0, FAX_MODE_VERTICAL, offset});
  }
  fax_enter_code(table, FAX_PASS, {0, FAX_MODE_PASS, 0});
  fax_enter_code(table, FAX_HORIZONTAL, {0, FAX_MODE_HORIZONTAL, 0});
  fax_enter_code(table, FAX_EOL_START, {0, FAX_MODE_EOL, 0});
  return table;
}

template <fax_colour Colour>
inline constexpr auto fax_run_lookup = fax_make_run_lookup<Colour>();

inline constexpr auto fax_mode_table = fax_make_mode_table();
