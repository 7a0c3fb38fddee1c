/*
 * Checks the element-wise vector functions where their results are hardest to hold: sums and
 * differences that saturate, wrap around or need the wider output type, and totals far beyond 32
 * bits. The table of results and the totals are checked inside for_each_isa, the in-place
 * functions by direct calls.
 */
#include <algorithm>
#include <vector>

#include "support/checks.h"

namespace {

constexpr int COUNT = 150;

// Runs operation(dst, a, b, n) over operands that are all `a` and all `b`.
template <typename Out, typename In>
void expect_result(auto operation, int parts, In a, In b, Out expected) {
  for_each_isa([&] {
    const std::vector<In> left(COUNT, a), right(COUNT, b);
    // Made anew in each run, so that no run can pass on the results of an earlier one.
    std::vector<Out> dst(COUNT);
    EXPECT_EQ(operation(dst.data(), left.data(), right.data(), 0), PXCR_FAILED);
    // A count is in elements, and a complex element is two values: with parts = 2, a count of 75
    // fills all 150.
    EXPECT_EQ(operation(dst.data(), left.data(), right.data(), COUNT / parts), PXCR_OK);
    EXPECT_EQ(dst, std::vector<Out>(COUNT, expected));
  });
}

#define MEMBER(name) [](auto... arguments) { return pxcr_vec_##name(arguments...); }

TEST(Vector, ResultsThatDoNotFit) {
  expect_result<uint8_t, uint8_t>(MEMBER(add_u8_sat), 1, 200, 100, 255);
  expect_result<uint8_t, uint8_t>(MEMBER(sub_cu8_sat), 2, 10, 20, 0);
  // 10 - 20 = -10, which wraps to 256 - 10 = 246.
  expect_result<uint8_t, uint8_t>(MEMBER(sub_u8_mod), 1, 10, 20, 246);
  expect_result<int8_t, int8_t>(MEMBER(sub_s8_sat), 1, -128, 1, -128);
  expect_result<int8_t, int8_t>(MEMBER(add_cs8_mod), 2, 100, 100, -56);
  expect_result<int16_t, int16_t>(MEMBER(add_s16_sat), 1, 30000, 10000, 32767);
  expect_result<int32_t, int32_t>(MEMBER(sub_s32_sat), 1, INT32_MIN, 1, INT32_MIN);
  expect_result<int32_t, int32_t>(MEMBER(add_cs32_mod), 2, INT32_MAX, 1, INT32_MIN);
  expect_result<int16_t, uint8_t>(MEMBER(add_s16_u8), 1, 255, 255, 510);
  expect_result<int32_t, int16_t>(MEMBER(sub_cs32_cs16), 2, -32768, 32767, -65535);
}

TEST(Vector, InPlaceCopyAndZeroCountPairs) {
  std::vector<int16_t> values = {1, 2, 3, 4, 5};
  const int16_t other[] = {10, 20, 30, 40};
  pxcr_vec_sub_cs16_sat_inplace(values.data(), other, 2);
  EXPECT_EQ(values, (std::vector<int16_t>{-9, -18, -27, -36, 5}));
  pxcr_vec_copy_cs16(values.data(), other, 2);
  // One pair is two values, so 30 and 40 stay from the copy.
  pxcr_vec_zero_cs16(values.data(), 1);
  EXPECT_EQ(pxcr_vec_zero_s16(values.data(), -1), PXCR_FAILED);
  EXPECT_EQ(values, (std::vector<int16_t>{0, 0, 30, 40, 5}));
}

TEST(Vector, SumsOfMagnitudesDoNotOverflow) {
  const int n = 70001;
  for_each_isa([&] {
    double sum = 0;
    pxcr_vec_sumabs_s8(&sum, std::vector<int8_t>(n, -128).data(), n);
    EXPECT_EQ(sum, 128.0 * n);
    // 32768 * 70001 = 2293792768, more than an int32_t holds.
    pxcr_vec_sumabs_s16(&sum, std::vector<int16_t>(n, -32768).data(), n);
    EXPECT_EQ(sum, 32768.0 * n);
    pxcr_vec_sumabs_s32(&sum, std::vector<int32_t>(n, INT32_MIN).data(), n);
    // The refused call must leave the sum of the int32_t values in place for the next check.
    EXPECT_EQ(pxcr_vec_sumabs_u8(&sum, nullptr, 0), PXCR_FAILED);
    EXPECT_EQ(sum, 0x1p31 * n);
  });
}

}  // namespace
