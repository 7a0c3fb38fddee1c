#include "jp2k/packet_order.h"

#include <algorithm>
#include <utility>

namespace {

bool comes_later(const jpc_packet_cursor& a, const jpc_packet_cursor& b) { return a.key > b.key; }

bool layers_are_outermost(const jpc_progression_change& change) { return change.order <= JPC_RLCP; }

int32_t layer_end(const jpc_packet_order* order) {
  return std::min<int32_t>(order->layer_count, order->change.layer_end);
}

// The indices of the progression's loops, outermost first. The innermost runs within one cursor and needs no
// place here.
std::array<uint32_t, 4> sort_key(const jpc_packet_order* order, const jpc_packet_cursor& cursor) {
  const jpc_packet_order_resolution& owner = order->resolutions[cursor.owner];
  const uint32_t component = owner.component;
  const uint32_t resolution = owner.resolution;
  const uint32_t layer = cursor.layer;
  if (order->change.order == JPC_LRCP) return {layer, resolution, component};
  if (order->change.order == JPC_RLCP) return {resolution, layer, component};

  // A precinct that begins outside the tile is met at the tile's edge.
  const jpc_rect cell = jpc_cell_rect(owner.precincts, cursor.precinct);
  const uint32_t x = std::max(cell.x0 * owner.x_scale, order->tile.x0);
  const uint32_t y = std::max(cell.y0 * owner.y_scale, order->tile.y0);
  if (order->change.order == JPC_RPCL) return {resolution, y, x, component};
  if (order->change.order == JPC_PCRL) return {y, x, component, resolution};
  return {component, y, x, resolution};
}

bool precedes_in_level_order(const jpc_packet_order_resolution& a, const jpc_packet_order_resolution& b) {
  return std::pair{a.resolution, a.component} < std::pair{b.resolution, b.component};
}

// Sorts the resolutions added so far by level, finds where each level starts, and builds the tree of layers
// sent over that order. The room for all of it was set aside as each resolution was added.
void index_resolutions(jpc_packet_order* order) {
  const int32_t count = order->resolutions.size();
  int32_t* const by_level = order->by_level.begin();
  for (int32_t i = 0; i < count; ++i) by_level[i] = i;
  std::sort(by_level, by_level + count, [order](int32_t a, int32_t b) {
    const jpc_packet_order_resolution& x = order->resolutions[a];
    const jpc_packet_order_resolution& y = order->resolutions[b];
    return precedes_in_level_order(x, y) || (!precedes_in_level_order(y, x) && a < b);
  });
  for (int32_t k = 0; k < count; ++k) {
    jpc_packet_order_resolution& resolution = order->resolutions[by_level[k]];
    resolution.rank = k;
    order->fewest_sent[count + k] = resolution.layers_sent;
  }
  for (int32_t node = count - 1; node >= 1; --node)
    order->fewest_sent[node] = std::min(order->fewest_sent[2 * node], order->fewest_sent[2 * node + 1]);
  for (int32_t r = 0, k = 0; r <= order->resolution_end; ++r) {
    while (k < count && order->resolutions[by_level[k]].resolution < r) ++k;
    order->level_starts[r] = k;
  }
  order->indexed = count;
}

// An index made before this resolution's layers were sent is mended; one not yet made will read them.
void note_layers_sent(jpc_packet_order* order, const jpc_packet_order_resolution& resolution) {
  if (order->indexed != order->resolutions.size()) return;
  int32_t node = order->indexed + resolution.rank;
  order->fewest_sent[node] = resolution.layers_sent;
  for (node /= 2; node >= 1; node /= 2)
    order->fewest_sent[node] = std::min(order->fewest_sent[2 * node], order->fewest_sent[2 * node + 1]);
}

// Within [first, last), the run of one level in the order by level, the place of the first resolution whose
// component is not below `component`.
int32_t level_order_place(const jpc_packet_order* order, int32_t first, int32_t last, int32_t component) {
  const int32_t* const by_level = order->by_level.begin();
  return static_cast<int32_t>(
      std::partition_point(by_level + first, by_level + last,
                           [&](int32_t i) { return order->resolutions[i].component < component; }) -
      by_level);
}

void open_cursor(jpc_packet_order* order, int32_t owner) {
  jpc_packet_cursor& cursor = order->cursors[order->live_cursors++];
  cursor = {.owner = owner, .layer = order->resolutions[owner].layers_sent};
  cursor.key = sort_key(order, cursor);
}

// Opens a cursor for each resolution below `node` of the tree that has sent fewer than `layers`. A node
// whose resolutions have all sent them is passed over whole.
void open_cursors_below(jpc_packet_order* order, int32_t node, int32_t layers) {
  ++order->entry_work;
  if (order->fewest_sent[node] >= layers) return;
  if (node >= order->indexed) return open_cursor(order, order->by_level[node - order->indexed]);
  open_cursors_below(order, 2 * node, layers);
  open_cursors_below(order, 2 * node + 1, layers);
}

// Opens the cursors of places [first, last) of the order by level, through the nodes that cover the run
// exactly: at most two at each height of the tree.
void open_cursors_in(jpc_packet_order* order, int32_t first, int32_t last, int32_t layers) {
  for (first += order->indexed, last += order->indexed; first < last; first /= 2, last /= 2) {
    if (first & 1) open_cursors_below(order, first++, layers);
    if (last & 1) open_cursors_below(order, --last, layers);
  }
}

bool reaches(const jpc_progression_change& change, const jpc_packet_order_resolution& resolution) {
  return resolution.resolution >= change.res_start && resolution.resolution < change.res_end &&
         resolution.component >= change.comp_start && resolution.component < change.comp_end;
}

// Each resolution that the change reaches and that has a packet left in it gets a cursor. The first change
// of a pass looks at every resolution once, which costs no more than the reset before it, and needs no
// index; so the order of a tile without changes is never indexed.
void open_cursors(jpc_packet_order* order) {
  const jpc_progression_change& change = order->change;
  const int32_t layers = layer_end(order);
  if (change.order > JPC_CPRL || change.comp_start >= change.comp_end || layers <= 0) return;
  if (order->change_index == 0) {
    order->entry_work += order->resolutions.size();
    for (int32_t i = 0; i < order->resolutions.size(); ++i) {
      if (reaches(change, order->resolutions[i]) && order->resolutions[i].layers_sent < layers)
        open_cursor(order, i);
    }
    return;
  }

  if (order->indexed != order->resolutions.size()) index_resolutions(order);
  const int32_t resolution_end = std::min<int32_t>(change.res_end, order->resolution_end);
  for (int32_t r = change.res_start; r < resolution_end; ++r) {
    ++order->entry_work;
    const int32_t first = order->level_starts[r], last = order->level_starts[r + 1];
    if (first == last) continue;
    open_cursors_in(order, level_order_place(order, first, last, change.comp_start),
                    level_order_place(order, first, last, change.comp_end), layers);
  }
}

// False when no change is left.
bool enter_next_change(jpc_packet_order* order) {
  if (order->default_entered) return false;
  const int64_t own_index = ++order->change_index - std::ssize(order->shared_changes);
  order->default_entered = own_index == order->changes.size();
  if (own_index < 0) {
    order->change = order->shared_changes[order->change_index];
  } else {
    order->change = order->default_entered ? order->default_change : order->changes[own_index];
  }
  open_cursors(order);
  std::make_heap(order->cursors.begin(), order->cursors.begin() + order->live_cursors, comes_later);
  return true;
}

// False when the cursor's resolution has no more packets in this change.
bool advance(const jpc_packet_order* order, jpc_packet_cursor& cursor) {
  const jpc_packet_order_resolution& owner = order->resolutions[cursor.owner];
  if (layers_are_outermost(order->change)) {
    if (++cursor.precinct < owner.precincts.count()) return true;
    cursor.precinct = 0;
    return ++cursor.layer < layer_end(order);
  }
  if (++cursor.layer < layer_end(order)) return true;
  cursor.layer = owner.layers_sent;
  return ++cursor.precinct < owner.precincts.count();
}

}  // namespace

jpc_packet_order jpc_packet_order_create(const jpc_rect& tile, uint8_t progression, int32_t layer_count) {
  jpc_packet_order order;
  order.tile = tile;
  order.layer_count = layer_count;
  order.default_change.order = progression;
  return order;
}

int jpc_packet_order_add_resolution(jpc_packet_order* order, int32_t component, int32_t resolution,
                                    const jpc_resolution_layout& layout, int32_t xstep, int32_t ystep) {
  if (layout.precincts.count() == 0) return 0;
  const jpc_packet_order_resolution added = {component, resolution, layout.precincts,
                                             int64_t{xstep} << layout.levels_above,
                                             int64_t{ystep} << layout.levels_above};
  // Its cursor and its places in the index are set aside now, so that a step cannot fail. The changes reach
  // resolutions below 255 only, and the index has one level start more than the levels they may reach.
  const int32_t levels = std::min<int32_t>(resolution, UINT8_MAX - 1) + 1;
  bool room = order->cursors.append({}) && order->by_level.append(0) && order->fewest_sent.append(0) &&
              order->fewest_sent.append(0);
  while (room && order->level_starts.size() <= levels) room = order->level_starts.append(0);
  if (!room || !order->resolutions.append(added)) return -1;
  order->resolution_end = std::max(order->resolution_end, levels);
  return 0;
}

int jpc_packet_order_add_change(jpc_packet_order* order, const jpc_progression_change& change) {
  return order->changes.append(change) ? 0 : -1;
}

int jpc_packet_order_add_pocs(jpc_packet_order* order, std::span<const jpc_progression_change> changes) {
  for (const jpc_progression_change& change : changes) {
    if (jpc_packet_order_add_change(order, change) < 0) return -1;
  }
  return 0;
}

void jpc_packet_order_reset(jpc_packet_order* order) {
  order->packet_number = -1;
  order->change_index = -1;
  order->default_entered = false;
  order->live_cursors = 0;
  for (jpc_packet_order_resolution& resolution : order->resolutions) resolution.layers_sent = 0;
  std::fill_n(order->fewest_sent.begin(), 2 * order->indexed, 0);
}

int jpc_packet_order_next(jpc_packet_order* order) {
  while (order->live_cursors == 0) {
    if (!enter_next_change(order)) return 1;
  }
  jpc_packet_cursor* const heap = order->cursors.begin();
  std::pop_heap(heap, heap + order->live_cursors, comes_later);
  jpc_packet_cursor& cursor = heap[order->live_cursors - 1];
  jpc_packet_order_resolution& owner = order->resolutions[cursor.owner];
  order->component = owner.component;
  order->resolution = owner.resolution;
  order->precinct = cursor.precinct;
  order->layer = cursor.layer;
  order->owner = cursor.owner;
  ++order->packet_number;

  if (advance(order, cursor)) {
    cursor.key = sort_key(order, cursor);
    std::push_heap(heap, heap + order->live_cursors, comes_later);
  } else {
    owner.layers_sent = layer_end(order);
    note_layers_sent(order, owner);
    --order->live_cursors;
  }
  return 0;
}
