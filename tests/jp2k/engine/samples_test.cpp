// The operations that work sample by sample: those of the matrix, and the component transforms.
#include <bit>
#include <cmath>
#include <random>

#include "jp2k/engine/mct.h"
#include "matrices.h"
#include "support/checks.h"

namespace {

// The areas are given by two corners. From (5, 5) to (2, 9) x ends before it starts, which
// succeeds without data; from (2, 1) to (5, 4) there are 3 x 3 = 9 cleared cells.
TEST(SampleMatrix, IsEmptyOrClearedOrRefused) {
  jpc_sample_matrix matrix;
  ASSERT_TRUE(jpc_matrix_create(&matrix, 5, 5, 2, 9, true));
  EXPECT_EQ(matrix.data, nullptr);
  ASSERT_TRUE(jpc_matrix_create(&matrix, 2, 1, 5, 4, true));
  EXPECT_EQ(sample_list(matrix.data, matrix.data + 9), sample_list(9));
  EXPECT_FALSE(jpc_matrix_create(&matrix, 0, 0, UINT32_MAX, UINT32_MAX, false));
}

TEST(SampleMatrix, OperationsStayInsideAViewAndTakeTheExtremes) {
  for_each_isa([] {
    sample_list samples = {999, -5, 5, 999, -200, 100};
    // The view drops the column at x = 7, whose two 999s must survive every operation. The largest
    // magnitude left is 200, which takes 8 bits.
    const jpc_sample_matrix view = jpc_matrix_view(matrix_over(samples, 3, 7, 2), 8, 2, 10, 4);
    EXPECT_EQ(jpc_matrix_magnitude_bits(view), 8);
    // The shift works on magnitudes: -5 becomes -1, where a plain arithmetic shift would give -2.
    jpc_matrix_shift_right(view, 2);
    EXPECT_EQ(samples, (sample_list{999, -1, 1, 999, -50, 25}));
    // Even 1 shifted by 31 exceeds an int32_t, so the magnitudes must stop at 31 bits.
    jpc_matrix_shift_left(view, 31);
    EXPECT_EQ(jpc_matrix_magnitude_bits(view), 31);

    const auto cell = [](float value) { return std::bit_cast<int32_t>(value); };
    // Fractions are cut toward zero, NaN and minus infinity give INT32_MIN, and 1e30 stops at
    // INT32_MAX - 127, the largest float below 2^31.
    samples = {0, cell(-2.75f), cell(NAN), 0, cell(1e30f), cell(-INFINITY)};
    jpc_matrix_to_int(view);
    EXPECT_EQ(samples, (sample_list{0, -2, INT32_MIN, 0, INT32_MAX - 127, INT32_MIN}));
  });
}

using triple = std::array<int64_t, 3>;

// Compares a transform with its formula in 64 bits, for samples of up to so many bits.
void expect_formula(auto transform, int bits, auto formula) {
  for_each_isa([&] {
    std::mt19937 random(1);
    std::array<sample_list, 3> planes;
    for (sample_list& plane : planes) {
      // The second shift, by i % bits, mixes full-range samples with ever smaller ones down to a
      // single bit. Rows of 101 samples leave a remainder after whole vectors of any even width.
      for (int i = 0; i < 3 * 101; ++i)
        plane.push_back(static_cast<int32_t>(random()) >> (32 - bits) >> i % bits);
    }
    // The transforms overwrite their planes, so the formula needs a copy of what went in.
    const auto input = planes;
    transform(matrix_over(planes[0], 101), matrix_over(planes[1], 101), matrix_over(planes[2], 101));
    for (size_t i = 0; i < input[0].size(); ++i) {
      const triple expected = formula(input[0][i], input[1][i], input[2][i]);
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(planes[c][i], static_cast<int32_t>(expected[c])) << i << ", " << c;
    }
  });
}

// The shift by 2 rounds toward minus infinity: a sum of -1 gives -1, where a division by 4 would
// give 0. Samples of 29 bits keep r + 2g + b within 2^30 in magnitude, so nothing overflows 32
// bits.
TEST(ComponentTransform, ReversibleRoundsDown) {
  const auto forward = [](int64_t r, int64_t g, int64_t b) {
    return triple{(r + 2 * g + b) >> 2, b - g, r - g};
  };
  expect_formula(jpc_mct_forward_rct, 29, forward);
  expect_formula(jpc_mct_inverse_rct, 29, [](int64_t y, int64_t u, int64_t v) {
    const int64_t g = y - ((u + v) >> 2);
    return triple{v + g, g, u + g};
  });
}

// Each product is divided on its own, toward zero, before the sum. With cb = cr = 1 both terms of
// the second output vanish and y stays, whereas 1083 / 1024 taken together would subtract 1.
// Inputs span all 32 bits, so results are compared modulo 2^32.
TEST(ComponentTransform, TheEarlyIrreversibleInverseTruncatesEachExactProduct) {
  expect_formula(jpc_mct_inverse_early_ict, 32, [](int64_t y, int64_t cb, int64_t cr) {
    return triple{y + 1435 * cr / 1024, y - 352 * cb / 1024 - 731 * cr / 1024, y + 1814 * cb / 1024};
  });
}

// On floats: grey has no colour difference, primaries land where the standard's factors put them, and the way
// back returns the colour to within a level at 16-bit magnitudes, as the factors are given to five places.
TEST(ComponentTransform, IrreversibleTakesTheStandardsFactors) {
  for_each_isa([] {
    const std::vector<std::array<float, 3>> colours = {
        {-32768, -32768, -32768}, {32767, 32767, 32767}, {32767, 0, 0}, {0, 0, 32767}, {-5000, 12000, 300}};
    std::array<sample_list, 3> planes;
    for (const auto& colour : colours) {
      // The matrices hold int32_t cells, and these transforms read the cells as the bits of
      // floats.
      for (int c = 0; c < 3; ++c) planes[c].push_back(std::bit_cast<int32_t>(colour[c]));
    }
    const int count = static_cast<int>(colours.size());
    const auto matrix = [&](int c) { return matrix_over(planes[c], count); };
    const auto value = [&](int c, int i) { return std::bit_cast<float>(planes[c][i]); };
    jpc_mct_forward_ict(matrix(0), matrix(1), matrix(2));
    // The first two colours are greys. The 0.5 allowed on the second plane is about 1.5 parts in
    // 100,000 of the full level, the size of a rounding in the fifth decimal place.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(value(0, i), colours[i][0], 0.01);
      EXPECT_NEAR(value(1, i), 0, 0.5);
      EXPECT_NEAR(value(2, i), 0, 0.01);
    }
    EXPECT_NEAR(value(0, 2), 0.299 * 32767, 0.01);
    EXPECT_NEAR(value(2, 2), 0.5 * 32767, 0.01);
    EXPECT_NEAR(value(1, 3), 0.5 * 32767, 0.01);
    jpc_mct_inverse_ict(matrix(0), matrix(1), matrix(2));
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(value(c, i), colours[i][c], 1.0) << i << ", " << c;
    }
  });
}

}  // namespace
