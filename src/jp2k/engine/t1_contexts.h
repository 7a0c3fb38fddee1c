// Which context codes a sample's significance and its sign, by what is known of its neighbours (T.800 D.3).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "imaging/imaging.h"
#include "jp2k/engine/mq_states.h"
#include "jp2k/engine/pass_rules.h"

// The bits of a sample's neighbour byte: which of the eight are significant.
enum jpc_t1_neighbour : uint8_t {
  JPC_NORTH_EAST = 0x01,
  JPC_SOUTH_EAST = 0x02,
  JPC_SOUTH_WEST = 0x04,
  JPC_NORTH_WEST = 0x08,
  JPC_NORTH = 0x10,
  JPC_EAST = 0x20,
  JPC_SOUTH = 0x40,
  JPC_WEST = 0x80,
};

// T.800 Table D.1.
constexpr int jpc_t1_zero_coding_label(int orientation, unsigned neighbours) {
  const int horizontal = std::popcount(neighbours & (JPC_EAST | JPC_WEST));
  const int vertical = std::popcount(neighbours & (JPC_NORTH | JPC_SOUTH));
  const int diagonal = std::popcount(neighbours) - horizontal - vertical;
  if (orientation == JPC_BAND_HH) {
    if (diagonal >= 3) return 8;
    return 3 * diagonal + std::min(horizontal + vertical, diagonal == 2 ? 1 : 2);
  }
  const int along = orientation == JPC_BAND_HL ? vertical : horizontal;
  const int across = horizontal + vertical - along;
  if (along == 2) return 8;
  if (along == 1) return across > 0 ? 7 : 5 + std::min(diagonal, 1);
  return across > 0 ? 2 + across : std::min(diagonal, 2);
}

// The context, at 256 * orientation + neighbour byte.
inline constexpr auto jpc_t1_zc_tables = make_table<uint8_t, 4 * 256>(
    [](int i) { return JPC_CONTEXT_ZERO + jpc_t1_zero_coding_label(i / 256, i % 256); });

// The signs of the west and east neighbours add up to `horizontal`, those of north and south to `vertical`.
constexpr int jpc_t1_sign_index(int horizontal, int vertical) { return 5 * (horizontal + 2) + vertical + 2; }

struct jpc_t1_sign_coding {
  uint8_t context;
  uint8_t flip;  // the coded symbol is the sign XOR this
};

// T.800 Table D.3. Opposite neighbourhoods share a context.
inline constexpr auto jpc_t1_sc_table = make_table<jpc_t1_sign_coding, 25>([](int i) {
  const int lean = 3 * std::clamp(i / 5 - 2, -1, 1) + std::clamp(i % 5 - 2, -1, 1);
  return jpc_t1_sign_coding{static_cast<uint8_t>(JPC_CONTEXT_SIGN + std::max(lean, -lean)), lean < 0};
});
