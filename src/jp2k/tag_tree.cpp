/*
 * Codes tag trees by walking from the root to a leaf; encoder and decoder share one descent and
 * differ only in what they do at a node. Nodes keep their bounds between calls, so a later call
 * codes only what is still open, and both sides must make matching calls in the same order.
 */
#include "jp2k/tag_tree.h"

#include <algorithm>

namespace {

// Visits the nodes from the root down to `index`, each after it has inherited its parent's bound, and returns
// the bound of the last. A node that is settled, or bounded by the threshold, leaves nothing to code above
// it.
template <typename Visit>
int32_t descend(jpc_tag_tree& tree, int32_t index, int32_t threshold, const Visit& visit) {
  jpc_tag_tree_node& node = tree.nodes[index];
  if (node.low >= threshold || node.known) return node.low;
  // A parent holds the minimum of its children, so its bound holds for them too.
  if (node.parent >= 0) node.low = std::max(node.low, descend(tree, node.parent, threshold, visit));
  visit(node);
  return node.low;
}

}  // namespace

jpc_tag_tree jpc_tag_tree_create(std::span<jpc_tag_tree_node>& storage, int32_t across, int32_t down) {
  const jpc_tag_tree tree{storage.first(jpc_tag_tree_node_count(across, down))};
  storage = storage.subspan(tree.nodes.size());
  int32_t index = 0;
  // For 3 by 2 leaves, nodes 0 to 5 get parents 6 and 7, whose parent is the root, 8.
  while (across * down > 1) {
    const int32_t first_parent = index + across * down;
    const int32_t parents_across = across - across / 2;
    for (int32_t y = 0; y < down; ++y) {
      for (int32_t x = 0; x < across; ++x)
        tree.nodes[index++] = {first_parent + y / 2 * parents_across + x / 2};
    }
    across = parents_across;
    down -= down / 2;
  }
  tree.nodes[index] = {};
  return tree;
}

void jpc_tag_tree_reset(jpc_tag_tree& tree) {
  for (jpc_tag_tree_node& node : tree.nodes) node = {.parent = node.parent};
}

void jpc_tag_tree_copy_state(const jpc_tag_tree& destination, const jpc_tag_tree& source) {
  std::copy(source.nodes.begin(), source.nodes.end(), destination.nodes.begin());
}

void jpc_tag_tree_set_value(jpc_tag_tree& tree, int32_t leaf, int32_t value) {
  // Stops at the first node that is already as low, since its ancestors are no higher.
  for (int32_t i = leaf; i >= 0 && value < tree.nodes[i].value; i = tree.nodes[i].parent) {
    tree.nodes[i].value = value;
  }
}

bool jpc_tag_tree_encode(jpc_tag_tree& tree, int32_t leaf, int32_t threshold, jpc_header_bit_writer& writer) {
  const auto put_node = [&](jpc_tag_tree_node& node) {
    while (node.low < threshold && !node.known) {
      // A value of 2 under threshold 4 gives the bits 0, 0, 1; under threshold 2 only 0, 0, and
      // the node stays open.
      node.known = node.low >= node.value;
      jpc_header_put_bits(writer, node.known, 1);
      if (!node.known) ++node.low;
    }
  };
  return descend(tree, leaf, threshold, put_node) < threshold;
}

bool jpc_tag_tree_decode(jpc_tag_tree& tree, int32_t leaf, int32_t threshold, jpc_stuffed_bits& bits) {
  const auto read_node = [&](jpc_tag_tree_node& node) {
    while (node.low < threshold && !node.known) {
      node.known = jpc_stuffed_bits_getbit(bits);
      if (node.known) {
        node.value = node.low;
      } else {
        ++node.low;
      }
    }
  };
  return descend(tree, leaf, threshold, read_node) < threshold;
}
