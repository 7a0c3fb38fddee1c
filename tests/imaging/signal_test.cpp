/*
 * Tests the integer arc tangent, the conversion of doubles to sample types and back, and matrix
 * products with clamping, wrapping or a shift. Expected values are worked out by hand except for
 * the arc tangent, which is held against std::atan2. Complex types store pairs, so their counts
 * are half the number of values.
 */
#include <array>
#include <cmath>

#include "support/checks.h"

namespace {

TEST(Signal, ArcTangentFollowsTheCRuntimeAllRound) {
  for (int y = -150; y <= 150; ++y) {
    for (int x = -150; x <= 150; ++x) {
      ASSERT_NEAR(pxcr_atan2_int(y, x), std::atan2(y, x), 1e-8) << x << ", " << y;
    }
  }
  // INT32_MIN has no positive counterpart in 32 bits, so plain negation would overflow.
  EXPECT_EQ(pxcr_atan2_int(INT32_MIN, INT32_MIN), std::atan2(-1, -1));
}

TEST(Signal, DoublesAreClampedOrWrapped) {
  const double values[] = {-127.5, 300.7, 4294967297.0, -4294967297.0, -2.7, NAN};
  const auto through = [&](pxcr_signal_type type, bool wrap, int n) {
    int32_t stored[6];
    // Zeroed so that an unknown type, which must convert nothing, gives back zeros.
    std::array<double, 6> back{};
    pxcr_signal_from_double(type, wrap, values, n, stored);
    pxcr_signal_to_double(type, stored, n, back.data());
    return back;
  };
  using doubles = std::array<double, 6>;
  EXPECT_EQ(through(PXCR_SIGNAL_S8, false, 6), (doubles{-128, 127, 127, -128, -2, -128}));
  EXPECT_EQ(through(PXCR_SIGNAL_CU8, false, 3), (doubles{0, 255, 255, 0, 0, 0}));
  // Wrapping drops the fraction and keeps the low bits: 300.7 gives 300 - 256 = 44, and 2^32 + 1
  // gives 1.
  EXPECT_EQ(through(PXCR_SIGNAL_U8, true, 6), (doubles{129, 44, 1, 255, 254, 0}));
  EXPECT_EQ(through(PXCR_SIGNAL_CS32, true, 3), (doubles{-127, 300, 1, -1, -2, 0}));
  EXPECT_EQ(through(pxcr_signal_type{8}, true, 6), doubles{});
}

TEST(Signal, MatrixProducts) {
  const uint8_t a[] = {1, 2, 200, 200};
  // The 99s are padding, since rows of b and c are three apart but two wide. The last product is
  // 200 * 4 + 200 * 200 = 40800, which clamps to 32767 or wraps.
  const uint8_t b[] = {3, 4, 99, 5, 200, 99};
  std::array<int16_t, 6> c{};
  ASSERT_EQ(pxcr_signal_matmul(PXCR_SIGNAL_U8, PXCR_SIGNAL_S16, false, a, b, 2, 2, 2, 3, c.data()), PXCR_OK);
  EXPECT_EQ(c, (std::array<int16_t, 6>{13, 404, 0, 1600, 32767, 0}));
  pxcr_signal_matmul(PXCR_SIGNAL_U8, PXCR_SIGNAL_S16, true, a, b, 2, 2, 2, 3, c.data());
  EXPECT_EQ(c[4], 40800 - 65536);
  EXPECT_EQ(pxcr_signal_matmul(pxcr_signal_type{8}, PXCR_SIGNAL_S16, true, a, b, 1, 1, 1, 1, c.data()),
            PXCR_FAILED);

  // (M + (M - 1)i)((M - 2) + (M - 1)i) has the real part -1, which plain doubles would lose.
  const int32_t p[] = {INT32_MAX, INT32_MAX - 1}, q[] = {INT32_MAX - 2, INT32_MAX - 1};
  std::array<int32_t, 2> r{};
  pxcr_signal_matmul(PXCR_SIGNAL_CS32, PXCR_SIGNAL_CS32, false, p, q, 1, 1, 1, 1, r.data());
  EXPECT_EQ(r, (std::array{-1, INT32_MAX}));
}

TEST(Signal, ShiftedProductsRoundByMode) {
  const int16_t a[] = {-3, 5}, b[] = {1, 0};
  std::array<int16_t, 2> c{};
  // A shift of 33 acts like 1 here. This mode rounds down, -1.5 to -2 and 2.5 to 2, while the next
  // call takes -1.5 to -1.
  pxcr_signal_matmul_s16_shift(PXCR_SIGNAL_CS16, PXCR_SIGNAL_CS32, true, a, b, 1, 1, 1, 1, c.data(), 33);
  EXPECT_EQ(c, (std::array<int16_t, 2>{-2, 2}));
  pxcr_signal_matmul_s16_shift(PXCR_SIGNAL_S16, PXCR_SIGNAL_S16, false, a, b, 1, 1, 1, 1, c.data(), 1);
  EXPECT_EQ(c[0], -1);
  EXPECT_EQ(
      pxcr_signal_matmul_s16_shift(PXCR_SIGNAL_S8, PXCR_SIGNAL_S8, false, a, b, 1, 1, 1, 1, c.data(), 1),
      PXCR_FAILED);
}

}  // namespace
