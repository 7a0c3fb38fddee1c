// Small rules that every layer of the JPEG 2000 codec shares.
#pragma once

#include <bit>
#include <cstdint>

// Every warning and error of the codec passes through here. A library inside a server must not print, so the
// text is dropped; this is the place for a breakpoint.
[[gnu::format(printf, 1, 2)]] int jp2k_report(const char* format, ...);

// The index of the highest set bit; -1 for x <= 0.
constexpr int32_t jpc_top_bit_index(int32_t x) {
  return x > 0 ? static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(x))) - 1 : -1;
}

// floor(log2 x); 0 for x <= 1.
constexpr int32_t jpc_int_log2(int32_t x) { return x > 1 ? jpc_top_bit_index(x) : 0; }
