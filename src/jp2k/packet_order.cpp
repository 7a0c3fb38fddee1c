#include "jp2k/packet_order.h"

#include <algorithm>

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

bool change_has_packets_in(const jpc_packet_order* order, const jpc_packet_order_resolution& candidate) {
  const jpc_progression_change& change = order->change;
  return change.order <= JPC_CPRL && candidate.layers_sent < layer_end(order) &&
         candidate.resolution >= change.res_start && candidate.resolution < change.res_end &&
         candidate.component >= change.comp_start && candidate.component < change.comp_end;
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

  for (int32_t i = 0; i < order->resolutions.size(); ++i) {
    if (!change_has_packets_in(order, order->resolutions[i])) continue;
    jpc_packet_cursor& cursor = order->cursors[order->live_cursors++];
    cursor = {.owner = i, .layer = order->resolutions[i].layers_sent};
    cursor.key = sort_key(order, cursor);
  }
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
  // Its cursor is set aside now, so that a step cannot fail.
  return order->cursors.append({}) && order->resolutions.append(added) ? 0 : -1;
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
    --order->live_cursors;
  }
  return 0;
}
