#include "jpeg/encode/optimal_table.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "jpeg/encode/symbols.h"

namespace {

// One more symbol than there are takes the code of all ones, which T.81 forbids, and is then dropped.
constexpr int RESERVED_SYMBOL = 256;
constexpr int NO_SYMBOL = -1;

// By symbol, or by code length: before it is limited, a code can be as long as there are symbols.
template <typename T>
using symbol_array = std::array<T, RESERVED_SYMBOL + 1>;

PXCR_INLINE void count_block(jpeg_frequencies& dc, jpeg_frequencies& ac, const pxcr_coef_block& block) {
  ++dc[jpeg_enc_size_of(block[0])];
  jpeg_enc_for_each_ac_symbol(block, [&](uint32_t symbol, int32_t, int) { ++ac[symbol]; });
}

PXCR_INLINE void count_diffs(jpeg_frequencies& frequencies, const int16_t* diffs, int32_t n) {
  for (int32_t i = 0; i < n; ++i) ++frequencies[jpeg_enc_size_of(diffs[i])];
}

// The lightest tree but `other`, by the symbol that names it. The highest symbol wins a tie.
int lightest_tree(const symbol_array<int64_t>& weights, int other) {
  int lightest = NO_SYMBOL;
  for (int symbol = 0; symbol <= RESERVED_SYMBOL; ++symbol) {
    if (weights[symbol] == 0 || symbol == other) continue;
    if (lightest == NO_SYMBOL || weights[symbol] <= weights[lightest]) lightest = symbol;
  }
  return lightest;
}

// Figure K.1: joins the two lightest trees until one is left. A symbol that never occurs gets length 0.
symbol_array<int> huffman_code_lengths(const jpeg_frequencies& frequencies) {
  symbol_array<int64_t> weights;
  std::copy(frequencies.begin(), frequencies.end(), weights.begin());
  weights[RESERVED_SYMBOL] = 1;
  symbol_array<int> tree_of;
  std::iota(tree_of.begin(), tree_of.end(), 0);

  symbol_array<int> lengths{};
  for (;;) {
    const int first = lightest_tree(weights, NO_SYMBOL);
    const int second = lightest_tree(weights, first);
    if (second == NO_SYMBOL) return lengths;
    weights[first] += std::exchange(weights[second], 0);
    for (int symbol = 0; symbol <= RESERVED_SYMBOL; ++symbol) {
      if (tree_of[symbol] == second) tree_of[symbol] = first;
      if (tree_of[symbol] == first) ++lengths[symbol];
    }
  }
}

// Figure K.3: of two codes that are too long, one moves up to their parent and the other joins a shorter
// code.
void limit_code_lengths(symbol_array<int>& counts) {
  for (int length = RESERVED_SYMBOL; length > JPEG_MAX_CODE_LENGTH; --length) {
    while (counts[length] > 0) {
      int shorter = length - 2;
      while (counts[shorter] == 0) --shorter;
      counts[length] -= 2;
      counts[length - 1] += 1;
      counts[shorter + 1] += 2;
      counts[shorter] -= 1;
    }
  }
}

}  // namespace

void jpeg_enc_count_block(jpeg_frequencies& dc, jpeg_frequencies& ac, const pxcr_coef_block& block) {
  PXCR_VECTORISED(count_block(dc, ac, block));
}

void jpeg_enc_count_diffs(jpeg_frequencies& frequencies, const int16_t* diffs, int32_t n) {
  PXCR_VECTORISED(count_diffs(frequencies, diffs, n));
}

jpeg_huff_spec jpeg_enc_build_optimal_table(const jpeg_frequencies& frequencies) {
  const symbol_array<int> lengths = huffman_code_lengths(frequencies);
  const int longest = *std::max_element(lengths.begin(), lengths.end());

  symbol_array<int> counts{};
  for (const int length : lengths) ++counts[length];
  limit_code_lengths(counts);
  --counts[std::min(longest, JPEG_MAX_CODE_LENGTH)];  // the reserved symbol

  jpeg_huff_spec spec;
  std::copy_n(&counts[1], JPEG_MAX_CODE_LENGTH, spec.counts.begin());
  uint8_t* next = spec.symbols.data();
  for (int length = 1; length <= longest; ++length) {
    for (int symbol = 0; symbol < RESERVED_SYMBOL; ++symbol) {
      if (lengths[symbol] == length) *next++ = symbol;
    }
  }
  return spec;
}
