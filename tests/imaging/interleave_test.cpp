/*
 * Splits random pixels into planes, checks each plane, then merges the planes and expects the
 * original pixels back. One template covers 8-bit and 16-bit samples with two to four channels,
 * for the lengths in ROW_LENGTHS, including 0.
 */
#include <array>
#include <tuple>

#include "rows.h"
#include "support/checks.h"

namespace {

template <typename T, int Channels>
void check_split_and_merge(auto split, auto merge) {
  for (const int n : ROW_LENGTHS) {
    const auto pixels = random_row<T>(Channels * n);
    std::array<std::vector<T>, Channels> planes;
    planes.fill(std::vector<T>(n));
    // std::apply unpacks the array into separate pointer arguments, so one template fits kernels
    // with different numbers of planes.
    std::apply([&](auto&... plane) { split(plane.data()..., pixels.data(), n); }, planes);
    // With three channels, sample 2 of plane 1 is pixels[7].
    for (int c = 0; c < Channels; ++c)
      EXPECT_EQ(planes[c], row_of<T>(n, [&](int i) { return pixels[Channels * i + c]; }));

    std::vector<T> merged(Channels * n);
    std::apply([&](auto&... plane) { merge(merged.data(), plane.data()..., n); }, planes);
    EXPECT_EQ(merged, pixels);
  }
}

TEST(Interleave, SplitsPixelsIntoPlanesAndMergesThemAgain) {
  for_each_isa([] {
    check_split_and_merge<uint8_t, 2>(pxcr_deinterleave_u8_2ch, pxcr_interleave_u8_2ch);
    check_split_and_merge<uint8_t, 3>(pxcr_deinterleave_u8_3ch, pxcr_interleave_u8_3ch);
    check_split_and_merge<uint8_t, 4>(pxcr_deinterleave_u8_4ch, pxcr_interleave_u8_4ch);
    check_split_and_merge<int16_t, 2>(pxcr_deinterleave_s16_2ch, pxcr_interleave_s16_2ch);
    check_split_and_merge<int16_t, 3>(pxcr_deinterleave_s16_3ch, pxcr_interleave_s16_3ch);
    check_split_and_merge<int16_t, 4>(pxcr_deinterleave_s16_4ch, pxcr_interleave_s16_4ch);
  });
}

}  // namespace
