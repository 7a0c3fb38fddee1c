/*
 * Checks bit-run and image copies against slow reference results. The bit tests build expected
 * bytes with with_bits, one bit at a time, and compare whole buffers, so changed neighbouring bits
 * also fail. The image test compares through a flipped view into a larger picture.
 */
#include <vector>

#include "support/checks.h"

namespace {

// Bits 13 to 20 of a wrapping unsigned product become the byte, so the data is repeatable and a
// different seed gives the destination different contents.
byte_string pattern(int size, int seed) {
  byte_string bytes(size);
  for (int i = 0; i < size; ++i) bytes[i] = (i + seed) * 2654435761U >> 13;
  return bytes;
}

// Bit 0 is the top bit of byte 0. As dst is a copy, src keeps its old bits even when both
// arguments are the same buffer, which the overlap test relies on.
byte_string with_bits(byte_string dst, int to, const byte_string& src, int from, int count) {
  for (int i = 0; i < count; ++i, ++to, ++from) {
    const int mask = 0x80 >> to % 8;
    dst[to / 8] = src[from / 8] << from % 8 & 0x80 ? dst[to / 8] | mask : dst[to / 8] & ~mask;
  }
  return dst;
}

// The buffers end with the runs, so that ASan sees any byte touched beyond them.
TEST(Copy, BitRunsBetweenAllPositions) {
  // Takes 1 to 20 one by one, then 34, 48, 75, 115, 181 and 299.
  for (int count = 1; count < 300; count += 1 + count / 20 * 13) {
    for (int from = 0; from < 8; ++from) {
      for (int to = 0; to < 8; ++to) {
        const byte_string src = pattern((from + count + 7) / 8, 1);
        byte_string forward = pattern((to + count + 7) / 8, 77);
        byte_string backward = forward;
        const byte_string expected = with_bits(forward, to, src, from, count);
        pxcr_bits_copy(src.data(), forward.data(), count, from, to);
        // The backward form takes the ends of the runs: from 3 with count 13 ends at byte 2, bit
        // 0, just past a two-byte buffer.
        pxcr_bits_copy_backward(src.data() + (from + count) / 8, backward.data() + (to + count) / 8, count,
                                (from + count) % 8, (to + count) % 8);
        ASSERT_EQ(forward, expected) << count << " bits from " << from << " to " << to;
        ASSERT_EQ(backward, expected) << count << " bits from " << from << " to " << to;
      }
    }
  }
}

TEST(Copy, BitRunsMayOverlapInTheirDirection) {
  const byte_string before = pattern(140, 5);
  for (int distance = 1; distance < 24; ++distance) {
    const int low = 3, high = low + distance, count = 1001;
    byte_string down = before;
    pxcr_bits_copy(&down[high / 8], &down[0], count, high % 8, low);
    EXPECT_EQ(down, with_bits(before, low, before, high, count)) << distance;
    byte_string up = before;
    pxcr_bits_copy_backward(&up[(low + count) / 8], &up[(high + count) / 8], count, (low + count) % 8,
                            (high + count) % 8);
    EXPECT_EQ(up, with_bits(before, high, before, low, count)) << distance;
  }
}

TEST(Copy, ImagesHonourStridesAndBitOffsets) {
  for (const pxcr_type type : {PXCR_TYPE_BIT, PXCR_TYPE_U8, PXCR_TYPE_U16, PXCR_TYPE_S32}) {
    const pxcr_image_ptr src = noise_picture(type, 1, 16, 3, 1);
    const pxcr_image_ptr dst = make_picture(type, 1, 24, 5, [](int, int, int) { return 1; });
    pxcr_image flipped;
    // The height of -3 makes row 0 of the view row 3 of dst, hence 3 - y below.
    ASSERT_EQ(pxcr_image_copy(pxcr_image_set_sub(&flipped, dst.get(), 3, 1, 16, -3), src.get()), PXCR_OK);
    const pxcr_image_ptr expected = make_picture(type, 1, 24, 5, [&](int x, int y, int) {
      return x >= 3 && x < 19 && y >= 1 && y < 4 ? sample_at(src.get(), x - 3, 3 - y) : 1;
    });
    EXPECT_TRUE(same_samples(dst.get(), expected.get())) << type;
    EXPECT_EQ(pxcr_image_copy(dst.get(), src.get()), PXCR_FAILED);
    EXPECT_EQ(pxcr_image_copy(dst.get(), nullptr), PXCR_NULL_ARG);
  }
}

}  // namespace
