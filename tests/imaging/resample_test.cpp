/*
 * Compares the kernels that halve or double rows with the same rules written per sample. Each
 * check runs over ROW_LENGTHS, on 8-bit and 16-bit samples. Downsampling must also work in place,
 * and the 2x2 upsampling kernels write two output rows per call.
 */
#include <algorithm>

#include "rows.h"
#include "support/checks.h"

namespace {

template <typename T>
void check_downsampling(auto by_2x1, auto by_2x2) {
  for (const int n : ROW_LENGTHS) {
    const auto a = random_row<T>(n), b = random_row<T>(n);
    // The rounding term alternates by output position so that the errors do not all lean one way:
    // a sum of 7 gives 3 at even k and 4 at odd k. An odd last sample is dropped.
    const auto halved = row_of<T>(n / 2, [&](int k) { return (a[2 * k] + a[2 * k + 1] + k % 2) >> 1; });
    const auto quartered = row_of<T>(
        n / 2, [&](int k) { return (a[2 * k] + a[2 * k + 1] + b[2 * k] + b[2 * k + 1] + 1 + k % 2) >> 2; });
    // Only the first row doubles as the destination. After the in-place run the tail beyond n / 2
    // is cut off, as it is no part of the result.
    const auto expect_also_in_place = [&](const std::vector<T>& expected, auto run) {
      std::vector<T> apart(n / 2), in_place = a;
      run(apart.data(), a.data());
      run(in_place.data(), in_place.data());
      in_place.resize(n / 2);
      EXPECT_EQ(apart, expected);
      EXPECT_EQ(in_place, expected);
    };
    expect_also_in_place(halved, [&](T* dst, const T* src) { by_2x1(dst, src, n); });
    expect_also_in_place(quartered, [&](T* dst, const T* src) { by_2x2(dst, src, b.data(), n); });
  }
}

template <typename T>
void check_upsampling(auto by_2x1, auto by_2x2, auto by_2x1_tri, auto by_2x2_tri) {
  for (const int n : ROW_LENGTHS) {
    const auto above = random_row<T>(n), cur = random_row<T>(n), below = random_row<T>(n);
    // An even output leans on the left neighbour, an odd one on the right. At the ends the clamp
    // picks the sample itself, so the edge value is kept. With n = 0 the rule is never called, so
    // the clamp never sees an upper bound of -1.
    const auto next_nearest = [&](int i) { return std::clamp(i / 2 + (i % 2 ? 1 : -1), 0, n - 1); };
    const auto toward = [&](const std::vector<T>& other) {
      // The vertical 3:1 blend stays unrounded until the horizontal one is done. The weights then
      // sum to 16, and a single shift rounds once, with 8 or 7 added in turn.
      const auto column = [&](int j) { return 3 * cur[j] + other[j]; };
      return row_of<T>(2 * n,
                       [&](int i) { return (3 * column(i / 2) + column(next_nearest(i)) + 8 - i % 2) >> 4; });
    };
    const auto repeated = row_of<T>(2 * n, [&](int i) { return cur[i / 2]; });
    std::vector<T> upper(2 * n), lower(2 * n);

    by_2x1(upper.data(), cur.data(), n);
    EXPECT_EQ(upper, repeated);
    by_2x1_tri(upper.data(), cur.data(), n);
    // For samples 10 and 20, output 1 is (30 + 20 + 2) >> 2 = 13 and output 2 is (60 + 10 + 1) >>
    // 2 = 17.
    EXPECT_EQ(upper, row_of<T>(2 * n, [&](int i) {
                return (3 * cur[i / 2] + cur[next_nearest(i)] + 1 + i % 2) >> 2;
              }));
    by_2x2(upper.data(), lower.data(), cur.data(), n);
    EXPECT_EQ(upper, repeated);
    EXPECT_EQ(lower, repeated);
    by_2x2_tri(upper.data(), lower.data(), above.data(), cur.data(), below.data(), n);
    EXPECT_EQ(upper, toward(above));
    EXPECT_EQ(lower, toward(below));
  }
}

TEST(Resample, DownsamplingEqualsThePlainRules) {
  for_each_isa([] {
    check_downsampling<uint8_t>(pxcr_downsample2x1_u8, pxcr_downsample2x2_u8);
    check_downsampling<int16_t>(pxcr_downsample2x1_s16, pxcr_downsample2x2_s16);
  });
}

TEST(Resample, UpsamplingEqualsThePlainRules) {
  for_each_isa([] {
    check_upsampling<uint8_t>(pxcr_upsample2x1_u8, pxcr_upsample2x2_u8, pxcr_upsample2x1_u8_tri,
                              pxcr_upsample2x2_u8_tri);
    check_upsampling<int16_t>(pxcr_upsample2x1_s16, pxcr_upsample2x2_s16, pxcr_upsample2x1_s16_tri,
                              pxcr_upsample2x2_s16_tri);
  });
}

}  // namespace
