/*
 * Compares the optimised 8x8 transforms and quantisers with plain reference code, bit for bit, and
 * the transforms also with the cosine formula. Most tests draw their blocks from
 * for_each_random_block, which repeats them under for_each_isa. Fixed blocks cover what random
 * ones could miss: exact halves, refused arguments and factors that are infinite or not numbers.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "support/checks.h"
#include "support/plain_dct.h"

namespace {

using byte_block = std::array<uint8_t, 64>;

// From dense to nearly empty. Few and small values give the exact halves on which the order of operations
// shows.
void for_each_random_block(int lowest, int highest,
                           const std::function<void(const pxcr_coef_block&)>& check) {
  // The generator is created inside the callback with its default seed, so each run of the
  // callback starts from the same sequence of blocks. A failure ends the rounds early, which keeps
  // one broken kernel from flooding the log.
  for_each_isa([&] {
    std::minstd_rand random;
    for (int round = 0; round < 6000 && !testing::Test::HasFailure(); ++round) {
      // Range and density have periods of 8 and 7, so 56 rounds pair each range with each density.
      // In round 13 a range of 0 to 255 shrinks by 32 to 0 to 7, and about one coefficient in 64
      // is drawn. The first is drawn in all rounds.
      const int shrink = 1 << (round % 8);
      std::uniform_int_distribution<int> value(lowest / shrink, highest / shrink);
      pxcr_coef_block block{};
      for (int i = 0; i < 64; ++i) {
        if (i == 0 || random() % (1 << (round % 7)) == 0) block[i] = value(random);
      }
      check(block);
    }
  });
}

TEST(Dct, ForwardEqualsThePlainForm) {
  for_each_random_block(0, 255, [](const pxcr_coef_block& samples) {
    byte_block upside_down;
    // XOR with 56 flips the row bits and keeps the column, so sample 0 goes to index 56. Reading
    // from there with a stride of -8 restores the order and exercises negative strides.
    for (int i = 0; i < 64; ++i) upside_down[i ^ 56] = samples[i];
    pxcr_coef_block expected, coef;
    plain_fdct(expected.data(), samples.data());
    pxcr_fdct8x8_u8(coef.data(), &upside_down[56], -8);
    EXPECT_EQ(coef, expected);
  });
  for_each_random_block(INT16_MIN, INT16_MAX, [](const pxcr_coef_block& samples) {
    pxcr_coef_block expected, coef;
    plain_fdct(expected.data(), samples.data());
    pxcr_fdct8x8_s16(coef.data(), samples.data());
    EXPECT_EQ(coef, expected);
  });
}

// The kernels under test get given, the plain form gets meant. They differ where a kernel must
// ignore part of its input.
void expect_plain_inverse(const pxcr_coef_block& given, const pxcr_coef_block& meant, auto to_u8,
                          auto to_s16) {
  constexpr int stride = 11;
  // The last row ends with the array, and the three bytes between rows start as zero on both
  // sides, so a write into a gap makes the comparison fail.
  std::array<uint8_t, 7 * stride + 8> expected_bytes{}, bytes{};
  plain_idct_u8(expected_bytes.data(), meant.data(), stride);
  to_u8(bytes.data(), given.data(), stride);
  EXPECT_EQ(bytes, expected_bytes);

  pxcr_coef_block expected_words, words;
  plain_idct_s16(expected_words.data(), meant.data());
  to_s16(words.data(), given.data());
  EXPECT_EQ(words, expected_words);
}

TEST(Dct, InverseEqualsThePlainForm) {
  for (const int limit : {1500, INT16_MAX}) {
    for_each_random_block(-limit - 1, limit, [](const pxcr_coef_block& coef) {
      expect_plain_inverse(coef, coef, pxcr_idct8x8_u8, pxcr_idct8x8_s16);
      // The reference sees zeros outside the top left 4x4 corner, while the kernel still gets the
      // full block and so must not let the other coefficients influence its result.
      const auto low = make_table<int16_t, 64>([&](int i) { return i / 8 < 4 && i % 8 < 4 ? coef[i] : 0; });
      expect_plain_inverse(coef, low, pxcr_idct8x8_u8_low4x4, pxcr_idct8x8_s16_low4x4);
    });
  }
}

TEST(Dct, BothDirectionsFollowTheFormulaOfTheStandard) {
  // One-dimensional orthonormal cosine basis: frequency k at position x, scaled by 1/sqrt(8) for k
  // = 0 and by 1/2 otherwise. The two-dimensional transform is the product of a row and a column
  // factor.
  const auto basis = [](int k, int x) {
    return std::cos((2 * x + 1) * k * std::numbers::pi / 16) / (k ? 2 : std::sqrt(8));
  };
  for (int i = 0; i < 64; ++i) {
    pxcr_coef_block impulse{}, coef, samples;
    // The same impulse serves as a single sample for the forward transform and as a single
    // coefficient for the inverse, so i and j swap roles in the two checks. The tolerance is half
    // a unit for rounding to an integer, plus a little slack.
    impulse[i] = 2000;
    pxcr_fdct8x8_s16(coef.data(), impulse.data());
    pxcr_idct8x8_s16(samples.data(), impulse.data());
    for (int j = 0; j < 64; ++j) {
      ASSERT_NEAR(coef[j], 2000 * basis(j / 8, i / 8) * basis(j % 8, i % 8), 0.501);
      ASSERT_NEAR(samples[j], 2000 * basis(i / 8, j / 8) * basis(i % 8, j % 8), 0.501);
    }
  }
}

// With nothing but a DC, each sample is dc / 8. For 1028 that is 128.5, which the full transform
// turns into 128 and the DC form into 129. For -4 the 16-bit results are -1 and 0. The 8-bit
// results are also clamped, so 2044 stays at 255 where the 16-bit DC form gives 256. Note that 4
// gives 1 in the full 8-bit form but 0 in the 16-bit one.
TEST(Dct, FlatBlocksRoundHalvesDownInFullAndUpFromTheDcAlone) {
  struct flat {
    int16_t dc;
    int full_u8, dc_u8, full_s16, dc_s16;
  };
  for (const flat& block : {flat{1024, 128, 128, 128, 128},
                            {1028, 128, 129, 128, 129},
                            {1029, 129, 129, 129, 129},
                            {4, 1, 1, 0, 1},
                            {-5, 0, 0, -1, -1},
                            {-4, 0, 0, -1, 0},
                            {2043, 255, 255, 255, 255},
                            {2044, 255, 255, 255, 256}}) {
    SCOPED_TRACE(block.dc);
    const pxcr_coef_block coef{block.dc};
    const auto expect_all = [](const auto& samples, int value) {
      EXPECT_EQ(std::ranges::count(samples, value), 64);
    };
    byte_block bytes;
    pxcr_coef_block words;
    pxcr_idct8x8_u8(bytes.data(), coef.data(), 8);
    expect_all(bytes, block.full_u8);
    pxcr_idct8x8_dc_u8(bytes.data(), &block.dc, 8);
    expect_all(bytes, block.dc_u8);
    pxcr_idct8x8_s16(words.data(), coef.data());
    expect_all(words, block.full_s16);
    pxcr_idct8x8_dc_s16(words.data(), &block.dc);
    expect_all(words, block.dc_s16);
  }
}

TEST(Dct, CheckedFormsRefuseBadArguments) {
  byte_block bytes;
  bytes.fill(255);
  pxcr_coef_block coef{}, words{};
  EXPECT_EQ(pxcr_fdct8x8_u8_checked(coef.data(), bytes.data(), 0), PXCR_FAILED);
  EXPECT_EQ(pxcr_fdct8x8_u8_checked(nullptr, bytes.data(), 8), PXCR_FAILED);
  EXPECT_EQ(pxcr_fdct8x8_s16_checked(coef.data(), nullptr), PXCR_FAILED);
  EXPECT_EQ(pxcr_idct8x8_u8_checked(bytes.data(), coef.data(), 0), PXCR_OUT_OF_RANGE);
  // Null is reported ahead of the zero stride, which alone gives PXCR_OUT_OF_RANGE. The forward
  // forms answer PXCR_FAILED to either fault.
  EXPECT_EQ(pxcr_idct8x8_u8_checked(bytes.data(), nullptr, 0), PXCR_NULL_ARG);
  EXPECT_EQ(pxcr_idct8x8_s16_checked(nullptr, coef.data()), PXCR_NULL_ARG);

  EXPECT_EQ(pxcr_fdct8x8_u8_checked(coef.data(), bytes.data(), 8), PXCR_OK);
  EXPECT_EQ(pxcr_idct8x8_s16_checked(words.data(), coef.data()), PXCR_OK);
  // Cleared so that the last two calls must produce the values themselves. The words hold 255 from
  // the call above, a flat block whose DC is 8 * 255 = 2040, and the inverse then returns it to
  // 255.
  coef = {};
  bytes = {};
  EXPECT_EQ(pxcr_fdct8x8_s16_checked(coef.data(), words.data()), PXCR_OK);
  EXPECT_EQ(pxcr_idct8x8_u8_checked(bytes.data(), coef.data(), 8), PXCR_OK);
  EXPECT_EQ(coef, pxcr_coef_block{2040});
  EXPECT_EQ(bytes[63], 255);
}

TEST(Quantisation, EqualsThePlainRules) {
  int round = 0;
  for_each_random_block(INT16_MIN, INT16_MAX, [&](const pxcr_coef_block& coef) {
    // The divisors stay within 1 to 255 and shift by one place per block, so a given position
    // meets different divisors.
    const auto divisors = make_table<int16_t, 64>([&](int i) { return 1 + (round + i) % 255; });
    ++round;
    std::array<float, 64> reciprocals;
    std::array<double, 64> factors;
    pxcr_quant_table_reciprocals(reciprocals.data(), divisors.data());
    pxcr_dequant_table_widen(factors.data(), divisors.data());
    pxcr_coef_block quantised = coef, restored = coef;
    pxcr_quantize8x8(quantised.data(), reciprocals.data());
    pxcr_dequantize8x8(restored.data(), factors.data());
    EXPECT_EQ(quantised, (make_table<int16_t, 64>([&](int i) {
                // The reciprocal is rounded to float before the product is taken in double.
                // Keeping it in double throughout could move a quotient across a rounding
                // boundary.
                const double reciprocal = static_cast<float>(1.0 / divisors[i]);
                // The offset makes the sum positive, so that truncation works as a floor and
                // halves go up: -3 with divisor 2 gives -1.5 + 32768.5 = 32767, hence -1.
                return static_cast<int32_t>(coef[i] * reciprocal + 32768.5) - 32768;
              })));
    EXPECT_EQ(restored, (make_table<int16_t, 64>([&](int i) { return coef[i] * divisors[i]; })));
  });
}

// The divisors run from -1 to 255. A divisor of 0 gives infinite reciprocals, and so products that saturate
// or are not numbers.
TEST(Quantisation, TransformingAndQuantisingAtOnceEqualsTheStepsInTurn) {
  int round = 0;
  for_each_random_block(0, 255, [&](const pxcr_coef_block& samples) {
    const auto divisors = make_table<int16_t, 64>([&](int i) { return (round + i) % 257 - 1; });
    ++round;
    std::array<float, 64> reciprocals;
    pxcr_quant_table_reciprocals(reciprocals.data(), divisors.data());
    const auto bytes = make_table<uint8_t, 64>([&](int i) { return samples[i]; });
    pxcr_coef_block expected, quotients;
    pxcr_fdct8x8_u8(expected.data(), bytes.data(), 8);
    // The combined kernel also centres the samples by subtracting 128. In the separate steps this
    // is a change of the DC alone, by 8 * 128 = 1024, and it has to come before quantising.
    expected[0] -= 1024;
    pxcr_quantize8x8(expected.data(), reciprocals.data());
    // The combined kernel takes doubles. Widening the float reciprocals, rather than dividing
    // again, keeps both paths on identical factors.
    const auto wide = make_table<double, 64>([&](int i) { return reciprocals[i]; });
    pxcr_fdct8x8_u8_quantize(quotients.data(), bytes.data(), 8, wide.data());
    EXPECT_EQ(quotients, expected);
  });
}

// A divisor of 0 is the caller's fault, but must not make the conversion undefined (which UBSan reports).
TEST(Quantisation, TablesOutsideTheirRangeGiveDefinedResults) {
  for_each_isa([] {
    std::array<float, 64> reciprocals;
    pxcr_quant_table_reciprocals(reciprocals.data(), pxcr_coef_block{}.data());
    // With infinite reciprocals, 0 gives a NaN and ends as INT16_MIN, while 5 and -5 saturate to
    // the two ends.
    pxcr_coef_block block{0, 5, -5};
    pxcr_quantize8x8(block.data(), reciprocals.data());
    EXPECT_EQ(std::tuple(block[0], block[1], block[2]), std::tuple(INT16_MIN, INT16_MAX, INT16_MIN));

    // A NaN gives 0. The products of 1e10 and -1e10 give -1 and 0, the low 16 bits of INT32_MAX
    // and INT32_MIN. The last, -3 * 2.9 = -8.7, is truncated to -8.
    std::array<double, 64> factors{NAN, 1e10, -1e10, 2.9};
    block = {7, 1, 1, -3};
    pxcr_dequantize8x8(block.data(), factors.data());
    EXPECT_EQ(std::tuple(block[0], block[1], block[2], block[3]), std::tuple(0, -1, 0, -8));
  });
}

}  // namespace
