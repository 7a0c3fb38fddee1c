// Tag trees (T.800 B.10.2): a grid of numbers, coded a bit at a time through a pyramid of their minima.
// Leaves are numbered in raster order.
#pragma once

#include <cstdint>
#include <span>

#include "jp2k/header_bits.h"
#include "jp2k/stuffed_bits.h"

struct jpc_tag_tree_node {
  int32_t parent = -1;  // an index; -1 at the root
  int32_t value = INT32_MAX;
  int32_t low = 0;     // the lower bound of `value` that the bits so far establish
  bool known = false;  // the 1-bit that settles `value` has been coded
};

// The nodes are its maker's, so that the many small trees of a tile can share one block.
struct jpc_tag_tree {
  std::span<jpc_tag_tree_node> nodes{};  // the leaves, then each coarser level, the root last
};

// For at least one leaf each way.
constexpr int64_t jpc_tag_tree_node_count(int32_t across, int32_t down) {
  const int64_t level = int64_t{across} * down;
  return level <= 1 ? 1 : level + jpc_tag_tree_node_count(across - across / 2, down - down / 2);
}

// A reset tree in the first jpc_tag_tree_node_count nodes of the storage, which moves on past them.
jpc_tag_tree jpc_tag_tree_create(std::span<jpc_tag_tree_node>& storage, int32_t across, int32_t down);

void jpc_tag_tree_reset(jpc_tag_tree& tree);

// Between trees of the same shape.
void jpc_tag_tree_copy_state(const jpc_tag_tree& destination, const jpc_tag_tree& source);

inline const jpc_tag_tree_node& jpc_tag_tree_leaf(const jpc_tag_tree& tree, int32_t leaf) {
  return tree.nodes[leaf];
}

// Lowers the leaf to the value.
void jpc_tag_tree_set_value(jpc_tag_tree& tree, int32_t leaf, int32_t value);

// Both code what is still open about whether the leaf's value is below the threshold, and return whether it
// is; the value is then fully coded. One call moves the same bits as calls with every threshold up to this
// one.
bool jpc_tag_tree_encode(jpc_tag_tree& tree, int32_t leaf, int32_t threshold, jpc_header_bit_writer& writer);
bool jpc_tag_tree_decode(jpc_tag_tree& tree, int32_t leaf, int32_t threshold, jpc_stuffed_bits& bits);
