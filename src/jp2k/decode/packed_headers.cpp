/*
 * Merges header pieces into one run ordered by index, and checks that such a run splits exactly
 * into length-prefixed records.
 */
#include "jp2k/decode/packed_headers.h"

#include <algorithm>
#include <array>
#include <numeric>

heap_array<uint8_t> jpc_header_pieces_join(const jpc_header_piece_list& pieces) {
  // A counting sort: starts[i] becomes the place of the next piece with index i.
  std::array<int64_t, UINT8_MAX + 2> starts{};
  // Sizes go one slot up, so the sums give each index its start: 2 bytes at index 0 put index 1 at
  // 2.
  for (const jpc_ppm_params& piece : pieces) starts[piece.index + 1] += piece.data.size();
  std::partial_sum(starts.begin(), starts.end(), starts.begin());

  heap_array<uint8_t> joined = heap_array_new<uint8_t>(starts.back());
  if (!joined) return {};
  for (const jpc_ppm_params& piece : pieces) {
    std::ranges::copy(piece.data, joined.begin() + starts[piece.index]);
    starts[piece.index] += piece.data.size();
  }
  return joined;
}

bool jpc_ppm_is_whole(std::span<const uint8_t> data) {
  jpc_byte_reader records{data};
  while (!records.rest.empty()) jpc_ppm_take_record(records);
  return !records.overrun;
}
