#include "jp2k/packet_order.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <set>
#include <vector>

namespace {

using packet = std::array<int64_t, 4>;  // component, resolution, precinct, layer

struct component {
  int xstep, ystep, resolutions;
  jpc_exponents precinct;
};

// An odd origin, separations that do not divide one another, and unequal numbers of resolutions.
constexpr jpc_rect TILE = {5, 3, 47, 30};
constexpr component COMPONENTS[] = {{1, 1, 3, {3, 2}}, {3, 2, 2, {1, 2}}, {2, 5, 4, {2, 1}}};
constexpr int LAYERS = 3;

jpc_resolution_layout layout_of(int c, int r) {
  const component& shape = COMPONENTS[c];
  return jpc_lay_out_resolution(jpc_rect_subsample(TILE, shape.xstep, shape.ystep), shape.resolutions, r,
                                shape.precinct, {6, 6});
}

// B.12.1.3: the index, along one axis, of the precinct that the loops meet at this coordinate, or -1.
int64_t precinct_met(int64_t at, int64_t tile_start, int64_t scale, int exponent) {
  const int64_t start = jpc_ceil_div(tile_start, scale);
  if (at % (scale << exponent) != 0 && (at != tile_start || start % (1 << exponent) == 0)) return -1;
  return (jpc_ceil_div(at, scale) >> exponent) - (start >> exponent);
}

// The standard's loops as it writes them, over every point of the tile.
std::vector<packet> nested_loops(const std::vector<jpc_progression_change>& changes) {
  std::vector<packet> packets;
  std::set<packet> sent;
  for (const jpc_progression_change& change : changes) {
    std::set<std::pair<std::array<int64_t, 5>, packet>> by_loop_indices;
    for (int c = change.comp_start; c < std::min<int>(change.comp_end, 3); ++c) {
      for (int r = change.res_start; r < std::min<int>(change.res_end, COMPONENTS[c].resolutions); ++r) {
        const auto [grid, group, block, levels] = layout_of(c, r);
        for (int64_t point = 0; grid.count() > 0 && point < TILE.width() * TILE.height(); ++point) {
          const int64_t x = TILE.x0 + point % TILE.width(), y = TILE.y0 + point / TILE.width();
          const int64_t column = precinct_met(x, TILE.x0, COMPONENTS[c].xstep << levels, grid.cell.width);
          const int64_t row = precinct_met(y, TILE.y0, COMPONENTS[c].ystep << levels, grid.cell.height);
          const int64_t p = row * grid.across + column;
          for (int l = 0; column >= 0 && row >= 0 && l < std::min<int>(change.layer_end, LAYERS); ++l) {
            const std::array<int64_t, 5> indices[] = {
                {l, r, c, p}, {r, l, c, p}, {r, y, x, c, l}, {y, x, c, r, l}, {c, y, x, r, l}};
            by_loop_indices.insert({indices[change.order], {c, r, p, l}});
          }
        }
      }
    }
    for (const auto& [indices, next] : by_loop_indices) {
      if (sent.insert(next).second) packets.push_back(next);
    }
  }
  return packets;
}

TEST(PacketOrder, FollowsTheStandardsLoopsInEveryProgressionAndAcrossChanges) {
  const std::vector<jpc_progression_change> change_lists[] = {{},
                                                              {{JPC_CPRL, 1, 3, 1, 200, 2},
                                                               {JPC_RLCP, 2, 2, 0, 3, 3},
                                                               {JPC_LRCP, 0, 2, 0, 2, 1},
                                                               {JPC_RPCL, 0, 9, 0, 2, 2}},
                                                              // Ranges met again, partly or wholly sent.
                                                              {{JPC_PCRL, 1, 2, 0, 3, 1},
                                                               {JPC_LRCP, 0, 9, 0, 9, 1},
                                                               {JPC_LRCP, 0, 9, 0, 9, 1},
                                                               {JPC_RPCL, 0, 0, 0, 3, 3},
                                                               {JPC_CPRL, 2, 9, 1, 1, 3},
                                                               {JPC_RLCP, 1, 3, 1, 3, 2},
                                                               {JPC_CPRL, 0, 9, 0, 3, 0},
                                                               {JPC_RPCL, 1, 4, 0, 2, 3}}};
  for (uint8_t progression = JPC_LRCP; progression <= JPC_CPRL; ++progression) {
    for (std::vector<jpc_progression_change> changes : change_lists) {
      jpc_packet_order order = jpc_packet_order_create(TILE, progression, LAYERS);
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < COMPONENTS[c].resolutions; ++r)
          jpc_packet_order_add_resolution(&order, c, r, layout_of(c, r), COMPONENTS[c].xstep,
                                          COMPONENTS[c].ystep);
      }
      jpc_packet_order_add_change(&order, {.order = JPC_CPRL + 1});
      for (const jpc_progression_change& change : changes) jpc_packet_order_add_change(&order, change);
      changes.push_back({.order = progression});

      for (int pass = 0; pass < 2; ++pass, jpc_packet_order_reset(&order)) {
        std::vector<packet> packets;
        while (jpc_packet_order_next(&order) == 0)
          packets.push_back({order.component, order.resolution, order.precinct, order.layer});
        EXPECT_EQ(packets, nested_loops(changes)) << "progression " << +progression;
        EXPECT_EQ(order.packet_number + 1, std::ssize(packets));
      }
    }
  }
}

// The standard sets no bound on the changes of a tile, and a stream may list thousands that hold no packet
// in a tile of thousands of resolutions. Entering one may cost a search at each level it reaches, never a
// look at each resolution.
TEST(PacketOrder, ChangesThatHoldNoPacketCostNextToNothing) {
  constexpr int COMPONENTS = 2000, LEVELS = 4, LAYERS = 2, HOLLOW = 2000;
  constexpr jpc_rect POINT = {0, 0, 1, 1};  // where every resolution has one precinct
  constexpr jpc_progression_change EVERYTHING = {JPC_LRCP, 0, LEVELS, 0, COMPONENTS, LAYERS};
  const struct {
    const char* what;
    jpc_progression_change first, hollow;
  } cases[] = {
      {"empty ranges", EVERYTHING, {JPC_RPCL, 0, 0, 0, COMPONENTS, LAYERS}},
      {"all sent before", EVERYTHING, EVERYTHING},
      {"the layers sent before",
       {JPC_CPRL, 0, LEVELS, 0, COMPONENTS, 1},
       {JPC_RLCP, 0, LEVELS, 5, COMPONENTS - 1, 1}},
  };
  for (const auto& [what, first, hollow] : cases) {
    SCOPED_TRACE(what);
    jpc_packet_order order = jpc_packet_order_create(POINT, JPC_PCRL, LAYERS);
    for (int c = 0; c < COMPONENTS; ++c) {
      for (int r = 0; r < LEVELS; ++r)
        jpc_packet_order_add_resolution(&order, c, r,
                                        jpc_lay_out_resolution(POINT, LEVELS, r, {15, 15}, {6, 6}), 1, 1);
    }
    jpc_packet_order_add_change(&order, first);
    for (int i = 0; i < HOLLOW; ++i) jpc_packet_order_add_change(&order, hollow);

    for (int pass = 0; pass < 2; ++pass, jpc_packet_order_reset(&order)) {
      const int64_t work_before = order.entry_work;
      std::set<packet> packets;
      while (jpc_packet_order_next(&order) == 0)
        packets.insert({order.component, order.resolution, order.precinct, order.layer});
      EXPECT_EQ(std::ssize(packets), COMPONENTS * LEVELS * LAYERS);
      EXPECT_EQ(order.packet_number + 1, std::ssize(packets));

      // A look at each resolution for the first change, then at most two nodes at each height of the tree for
      // each level that a change reaches, and a path down to each resolution that still has packets.
      const int64_t resolutions = COMPONENTS * LEVELS, height = std::bit_width(uint64_t{resolutions}) + 1;
      const int64_t searches = (HOLLOW + 2) * LEVELS * (2 * height + 1);
      EXPECT_LE(order.entry_work - work_before, resolutions + searches + 2 * height * resolutions);
    }
  }
}

}  // namespace
