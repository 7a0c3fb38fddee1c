// Stuffed bits and tag trees, in both directions.
#include <vector>

#include "jp2k/tag_tree.h"
#include "support/checks.h"

namespace {

// Finishing the writer and then flushing the stream must both come before the cut, because coded
// bits may still wait in either one.
byte_string header_of(const std::function<void(jpc_header_bit_writer&)>& put) {
  byte_string bytes(64);
  const jpc_stream_ptr out = jpc_stream_memopen(bytes.data(), bytes.size());
  jpc_header_bit_writer writer{out.get()};
  put(writer);
  jpc_header_finish(writer);
  jpc_stream_flush(out.get());
  bytes.resize(writer.bytes);
  return bytes;
}

TEST(StuffedBits, AZeroFollowsEveryFullByteOfOnes) {
  // A byte after FF carries a 0 and then seven data bits. So 24 ones split into 8, 7, 8 and 1, and
  // the last one sits behind its stuffed 0 as 01000000, or 0x40. Eight ones still need a closing
  // 00.
  const std::pair<int, byte_string> cases[] = {
      {8, {0xFF, 0x00}}, {15, {0xFF, 0x7F}}, {24, {0xFF, 0x7F, 0xFF, 0x40}}};
  for (const auto& [count, expected] : cases) {
    const int ones = count;
    EXPECT_EQ(header_of([&](jpc_header_bit_writer& writer) { jpc_header_put_bits(writer, ~0u, ones); }),
              expected);
    jpc_byte_reader bytes{expected};
    jpc_stuffed_bits bits = jpc_stuffed_bits_open(bytes);
    EXPECT_EQ(jpc_stuffed_bits_read(bits, ones), (1u << ones) - 1);
    EXPECT_EQ(jpc_stuffed_bits_check_fill(bits, 0x7F, 0), 0);
    EXPECT_TRUE(bytes.rest.empty() && !bytes.overrun);
    // Past the end the reader supplies ones and records the overrun.
    EXPECT_EQ(jpc_stuffed_bits_read(bits, 20), 0xFFFFFu);
    EXPECT_TRUE(bytes.overrun);
  }
}

TEST(StuffedBits, TheFillIsComparedWithTheTopOfThePattern) {
  // Three bits are read, which leaves five of fill. The mask 0x7F makes the pattern seven bits
  // wide, 0101010, so its top five are 01010. Taken as eight bits it would begin 00101, which has
  // to count as a mismatch.
  for (const auto& [byte, mismatch] : {std::pair<uint8_t, int>{0b101'01010, 0}, {0b101'00101, 1}}) {
    jpc_byte_reader bytes{{&byte, 1}};
    jpc_stuffed_bits bits = jpc_stuffed_bits_open(bytes);
    jpc_stuffed_bits_read(bits, 3);
    EXPECT_EQ(jpc_stuffed_bits_check_fill(bits, 0x7F, 0x2A), mismatch);
  }
}

TEST(TagTree, CodesTheExampleOfTheStandard) {
  // T.800 Figure B.12; its first four leaves code as 01111, 001, 101 and 001.
  const int values[] = {1, 3, 2, 3, 2, 1, 2, 2, 1, 4, 3, 2, 2, 2, 2, 2, 1, 2};
  EXPECT_EQ(jpc_tag_tree_node_count(3, 2), 9);
  // 18 leaves, then 3 x 2, 2 x 1 and 1 node above them, 27 in all.
  std::vector<jpc_tag_tree_node> nodes(jpc_tag_tree_node_count(6, 3));
  std::span<jpc_tag_tree_node> storage = nodes;
  jpc_tag_tree tree = jpc_tag_tree_create(storage, 6, 3);
  for (int leaf = 0; leaf < 18; ++leaf) jpc_tag_tree_set_value(tree, leaf, values[leaf]);
  const byte_string header = header_of([&](jpc_header_bit_writer& writer) {
    for (int leaf = 0; leaf < 18; ++leaf) EXPECT_TRUE(jpc_tag_tree_encode(tree, leaf, 100, writer));
  });
  // The four codes take 5 + 3 + 3 + 3 = 14 bits, so the shift drops two bits of the fifth leaf.
  EXPECT_EQ((header[0] << 8 | header[1]) >> 2, 0b01111'001'101'001);

  jpc_tag_tree_reset(tree);
  jpc_byte_reader bytes{header};
  jpc_stuffed_bits bits = jpc_stuffed_bits_open(bytes);
  for (int leaf = 0; leaf < 18; ++leaf) {
    // Decoding succeeds once the threshold exceeds the value: a leaf of 1 fails at 0 and 1 and
    // succeeds at 2.
    int threshold = 0;
    while (!jpc_tag_tree_decode(tree, leaf, threshold, bits)) ++threshold;
    EXPECT_EQ(threshold, values[leaf] + 1);
    EXPECT_EQ(jpc_tag_tree_leaf(tree, leaf).value, values[leaf]);
  }
}

}  // namespace
