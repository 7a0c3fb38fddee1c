// The order of a tile's packets (ISO/IEC 15444-1 B.12), for the decoder and the encoder alike.
//
// The standard writes each progression as nested loops, some over every point of the reference grid. But
// within one resolution of one component the order is plain: precincts in raster order, with the layers
// outside or inside. So the iterator keeps a cursor in each resolution and merges them by the progression's
// sort key. A step then costs a heap operation, however the components' grids relate, and no position is
// visited in vain.
//
// Entering a change costs no more than the packets it holds, give or take a search at each resolution level:
// the resolutions are also kept sorted by level and component, so that the change's ranges select one run of
// them at each level, and a tree over that order holds the fewest layers sent below each node, so that runs
// which have nothing left for the change are passed over whole. A stream may list thousands of changes that
// hold no packet, in each of thousands of tiles of thousands of components.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "imaging/imaging.h"
#include "jp2k/geometry.h"
#include "jp2k/list.h"

enum jpc_progression : uint8_t { JPC_LRCP, JPC_RLCP, JPC_RPCL, JPC_PCRL, JPC_CPRL };

// A volume of packets, less those that came before, in one progression. The ends are exclusive.
struct jpc_progression_change {
  uint8_t order = JPC_LRCP;  // one that is no jpc_progression yields no packets
  uint8_t res_start = 0;
  uint8_t res_end = UINT8_MAX;
  uint16_t comp_start = 0;
  uint16_t comp_end = UINT16_MAX;
  uint16_t layer_end = UINT16_MAX;
};

using jpc_progression_change_list = jpc_list<jpc_progression_change>;

struct jpc_packet_order_resolution {
  int32_t component = 0;
  int32_t resolution = 0;
  jpc_cell_grid precincts;
  int64_t x_scale = 1;  // from the resolution's coordinates to the reference grid's
  int64_t y_scale = 1;
  // Every change runs to its end, so between changes all precincts have had the same layers.
  int32_t layers_sent = 0;
  int32_t rank = 0;  // its place in the order by level
};

// The next packet of one resolution within the current change.
struct jpc_packet_cursor {
  std::array<uint32_t, 4> key{};
  int32_t owner = 0;  // index into the resolutions
  int32_t precinct = 0;
  int32_t layer = 0;
};

struct jpc_packet_order {
  // The current packet.
  int32_t component = 0;
  int32_t resolution = 0;
  int32_t precinct = 0;
  int32_t layer = 0;
  int64_t packet_number = -1;  // within the tile, from 0
  int32_t owner = 0;           // its index in `resolutions`

  jpc_rect tile;
  int32_t layer_count = 0;
  jpc_list<jpc_packet_order_resolution> resolutions;       // those that have precincts, in the order added
  std::span<const jpc_progression_change> shared_changes;  // run first; a main header's, which all tiles use
  jpc_progression_change_list changes;
  jpc_progression_change default_change;  // runs last, for all that the changes left out

  jpc_progression_change change;  // the current one
  int32_t change_index = -1;
  bool default_entered = false;
  jpc_list<jpc_packet_cursor> cursors;  // the first `live_cursors` are a heap, the earliest packet on top
  int32_t live_cursors = 0;

  // The first `indexed` resolutions by resolution, then component; they are sorted when a change other than
  // a pass's first is entered after resolutions were added. `fewest_sent` is a tree over that order: leaf
  // `indexed` + k holds the layers sent of resolution `by_level[k]`, and node i below `indexed` the lesser of
  // nodes 2i and 2i + 1.
  jpc_list<int32_t> by_level;
  jpc_list<int32_t> fewest_sent;
  jpc_list<int32_t> level_starts;  // the place of each level's first in `by_level`, and one past the last
  int32_t indexed = 0;
  int32_t resolution_end = 0;  // one above the highest resolution added that a change may reach
  // Resolutions, levels and tree nodes looked at to enter changes, since the order was made: the work that
  // must not grow with the changes that hold no packet.
  int64_t entry_work = 0;
};

// An order without resolutions or changes, ready for its first step once they are added.
jpc_packet_order jpc_packet_order_create(const jpc_rect& tile, uint8_t progression, int32_t layer_count);

// These return 0, or -1 without memory. A resolution has at most 2^31 - 1 precincts. Changes may still be
// added between steps, until the default change has begun.
int jpc_packet_order_add_resolution(jpc_packet_order* order, int32_t component, int32_t resolution,
                                    const jpc_resolution_layout& layout, int32_t xstep, int32_t ystep);
int jpc_packet_order_add_change(jpc_packet_order* order, const jpc_progression_change& change);
int jpc_packet_order_add_pocs(jpc_packet_order* order, std::span<const jpc_progression_change> changes);

// Back to before the first packet.
void jpc_packet_order_reset(jpc_packet_order* order);

// 0 with the next packet current, or 1 when the tile has no more.
int jpc_packet_order_next(jpc_packet_order* order);
