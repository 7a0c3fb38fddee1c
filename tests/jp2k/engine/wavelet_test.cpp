/*
 * Holds the wavelet transforms to small worked examples, to exact round trips and to a plain
 * scalar model of the 9/7 filter, then checks the list of bands and their weights. The transforms
 * work in place and leave the low-pass samples before the high-pass ones; which samples are low
 * depends on the parity of their absolute position, so the shapes vary the origin as well as the
 * size. The 9/7 cells carry floats as bits and must match the model exactly, so the model has to
 * keep the same order of steps and of roundings.
 */
#include <array>
#include <bit>
#include <random>

#include "jp2k/engine/wavelet_tree.h"
#include "matrices.h"
#include "support/checks.h"

namespace {

sample_list noise(int count, int bits) {
  std::mt19937 random(count);
  sample_list samples(count);
  for (int32_t& sample : samples) sample = static_cast<int32_t>(random()) >> (32 - bits);
  return samples;
}

// The 9/7 transform of one signal, sample by sample, with the constants as the bits that files depend on:
// the standard's, then this library's first ones.
void plain_97(int32_t* cells, int length, int step, int64_t start, bool forward, int constants) {
  // A lone sample passes unchanged, and the mirroring below needs at least two.
  if (length < 2) return;
  const uint32_t analysis[2][6] = {{0xBFCB0673, 0xBD5901AE, 0x3F620676, 0x3EE31355, 0x3F5019C3, 0x3F1D7658},
                                   {0xBFCB0000, 0xBD580000, 0x3F620676, 0x3EE31355, 0x3F5019C3, 0x3F1D7658}};
  const uint32_t synthesis[2][6] = {{0xBEE31355, 0xBF620676, 0x3D5901AE, 0x3FCB0673, 0x3F9D7658, 0x3FD019C3},
                                    {0xBEE30000, 0xBF620000, 0x3D580000, 0x3FCB0000, 0x3F9D6000, 0x3FD00000}};
  // Returning a double makes each step compute in double and round to float once, when stored. A
  // rounding in between could change the last bit.
  const auto constant = [&](int64_t i) -> double {
    return std::bit_cast<float>(forward ? analysis[constants][i] : synthesis[constants][i]);
  };
  // Counts the even positions. A signal of 4 from position 1 has two, 2 and 4, so place sends its
  // samples to cells 2, 0, 3 and 1.
  const int64_t lows = (start + length + 1) / 2 - (start + 1) / 2;
  const auto place = [&](int i) { return i / 2 + (start + i) % 2 * lows; };

  std::vector<float> x(length);
  for (int i = 0; i < length; ++i) {
    x[i] = std::bit_cast<float>(cells[(forward ? i : place(i)) * step]);
    if (!forward) x[i] = x[i] * constant(4 + (start + i) % 2);
  }
  for (int lift = 0; lift < 4; ++lift) {
    // The lifts alternate between odd and even positions. Analysis starts with the odd ones and
    // synthesis with the even ones, so that each undoes the other in reverse order.
    for (int i = (start + lift + forward) % 2; i < length; i += 2) {
      // At either end the missing neighbour is replaced by the one on the other side.
      x[i] = x[i] + (double{x[i > 0 ? i - 1 : 1]} + x[i + 1 < length ? i + 1 : i - 1]) * constant(lift);
    }
  }
  for (int i = 0; i < length; ++i) {
    if (forward) x[i] = x[i] * constant(4 + (start + i) % 2);
    cells[(forward ? place(i) : i) * step] = std::bit_cast<int32_t>(x[i]);
  }
}

void for_each_shape(const std::function<void(int cols, int rows, int64_t x0, int64_t y0)>& check) {
  for_each_isa([&] {
    for (const int cols : {1, 2, 3, 8, 37, 130}) {
      for (const int rows : {1, 2, 3, 6, 21}) {
        for (const int origin : {0, 1, 2, 3}) {
          SCOPED_TRACE(testing::Message() << cols << " x " << rows << ", origin " << origin);
          // The four origins pair both parities of x with both of y. The x origin lies 512 below
          // 2^32, so even 130 columns end just under the limit of 32-bit coordinates.
          check(cols, rows, 0xFFFFFE00 + origin % 2, 6 + origin / 2);
        }
      }
    }
  });
}

TEST(Wavelet, ReversibleAnalysisFollowsTheParityOfTheOrigin) {
  const struct {
    sample_list samples;
    int origin;
    sample_list coefficients;
  } cases[] = {{{10, 20, 30, 40}, 0, {10, 33, 0, 10}},
               {{10, 20, 30, 40}, 1, {18, 40, -10, 0}},
               {{-3}, 1, {-6}},
               {{-3}, 2, {-3}}};
  // From origin 0 the highs are 20 - (10 + 30) / 2 = 0 and 40 - 30 = 10, and the lows 10 and 30 +
  // ((0 + 10 + 2) >> 2) = 33. A lone sample doubles at an odd position and stays as it is at an
  // even one. Rows and columns must agree.
  for (const auto& [samples, origin, coefficients] : cases) {
    sample_list row = samples;
    sample_list column = samples;
    jpc_wavelet_tree_forward({JPC_WAVELET_53, 1}, matrix_over(row, row.size(), origin, 0));
    jpc_wavelet_tree_forward({JPC_WAVELET_53, 1}, matrix_over(column, 1, 0, origin));
    EXPECT_EQ(row, coefficients);
    EXPECT_EQ(column, coefficients);
  }
}

TEST(Wavelet, ReversibleTransformRestoresAnyShapeThroughAllLevels) {
  for_each_shape([](int cols, int rows, int64_t x0, int64_t y0) {
    const sample_list original = noise(cols * rows, 20);
    sample_list samples = original;
    const jpc_sample_matrix matrix = matrix_over(samples, cols, x0, y0);
    // So many levels go on long after the largest shape has shrunk to single samples or empty
    // bands.
    ASSERT_EQ(jpc_wavelet_tree_forward({JPC_WAVELET_53, JPC_MAX_LEVELS}, matrix), 0);
    ASSERT_EQ(jpc_wavelet_tree_inverse({JPC_WAVELET_53, JPC_MAX_LEVELS}, matrix), 0);
    ASSERT_EQ(samples, original);
  });
}

TEST(Wavelet, IrreversibleTransformGivesThePlainFormsBits) {
  for (const int constants : {JPC_97_STANDARD, JPC_97_EARLY}) {
    SCOPED_TRACE(constants == JPC_97_STANDARD ? "standard constants" : "early constants");
    for_each_shape([constants](int cols, int rows, int64_t x0, int64_t y0) {
      sample_list samples = noise(cols * rows, 20);
      const jpc_sample_matrix matrix = matrix_over(samples, cols, x0, y0);
      jpc_matrix_to_float(matrix);
      sample_list expected = samples;

      // Analysis takes the columns first and synthesis the rows first. With rounded floats the
      // other order would give other bits.
      for (int x = 0; x < cols; ++x) plain_97(&expected[x], rows, cols, y0, true, constants);
      for (int y = 0; y < rows; ++y) plain_97(&expected[y * cols], cols, 1, x0, true, constants);
      jpc_wavelet_tree_forward({JPC_WAVELET_97, 1, constants}, matrix);
      ASSERT_EQ(samples, expected);

      for (int y = 0; y < rows; ++y) plain_97(&expected[y * cols], cols, 1, x0, false, constants);
      for (int x = 0; x < cols; ++x) plain_97(&expected[x], rows, cols, y0, false, constants);
      jpc_wavelet_tree_inverse({JPC_WAVELET_97, 1, constants}, matrix);
      ASSERT_EQ(samples, expected);
    });
  }
}

TEST(Wavelet, ListsBandsFromTheCoarsestWithTheirPlaces) {
  std::array<jpc_subband_info, JPC_MAX_SUBBANDS> bands;
  // Two levels give 3 * 2 + 1 = 7 bands. The places count from the matrix's own origin at x = 1,
  // so the finest HL, after one low column, lies at 2. That column has the odd position 1 and
  // turns high at the next level, which leaves LL and LH there empty, yet still listed.
  ASSERT_EQ(jpc_wavelet_tree_list_bands({JPC_WAVELET_53, 2}, 1, 0, 4, 6, bands), 7);
  const std::array<int64_t, 7> expected[] = {{1, 0, 1, 0, JPC_BAND_LL, 1, 0}, {0, 0, 1, 2, JPC_BAND_HL, 1, 0},
                                             {1, 0, 1, 0, JPC_BAND_LH, 1, 2}, {0, 0, 1, 1, JPC_BAND_HH, 1, 2},
                                             {0, 0, 2, 3, JPC_BAND_HL, 2, 0}, {1, 0, 2, 3, JPC_BAND_LH, 1, 3},
                                             {0, 0, 2, 3, JPC_BAND_HH, 2, 3}};
  for (int i = 0; i < 7; ++i) {
    const jpc_subband_info& b = bands[i];
    EXPECT_EQ((std::array<int64_t, 7>{b.x0, b.y0, b.x1, b.y1, b.orientation, b.loc_x0, b.loc_y0}),
              expected[i])
        << i;
  }
}

sample_list weights(jpc_wavelet_tree tree, int64_t cols, int64_t rows,
                    jpc_band_weighting weighting = JPC_LONE_SAMPLES_BY_GAIN) {
  std::array<jpc_subband_info, JPC_MAX_SUBBANDS> bands;
  sample_list result(jpc_wavelet_tree_list_weighted_bands(tree, 0, 0, cols, rows, bands, weighting));
  for (size_t i = 0; i < result.size(); ++i) result[i] = bands[i].weight;
  return result;
}

TEST(Wavelet, WeighsBandsByTheirSynthesisNorms) {
  // A weight of 1024 stands for 1: without any level the samples are the band.
  EXPECT_EQ(weights({JPC_WAVELET_97, 0}, 32, 32), sample_list{1024});
  EXPECT_EQ(weights({JPC_WAVELET_53, 1}, 32, 32), (sample_list{1535, 1063, 1063, 736}));
  // Two columns split into one low and one high sample, which weigh 1 and 2 across instead of by
  // the norms. So 1254, about 1024 times the square root of 1.5, doubles to 2508, and 868 to 1736.
  EXPECT_EQ(weights({JPC_WAVELET_53, 1}, 2, 32), (sample_list{1254, 2508, 868, 1736}));
  // Weighed by the norms, a sliver's bands weigh as those of a whole tile.
  EXPECT_EQ(weights({JPC_WAVELET_53, 1}, 2, 32, JPC_LONE_SAMPLES_BY_NORM),
            (sample_list{1535, 1063, 1063, 736}));
  EXPECT_EQ(weights({JPC_WAVELET_97, 2}, 3, 1, JPC_LONE_SAMPLES_BY_NORM),
            (sample_list{4214, 4082, 4082, 3954, 2071, 2071, 2130}));
  EXPECT_EQ(weights({JPC_WAVELET_53, 2}, 32, 32), (sample_list{2816, 1630, 1630, 943, 1063, 1063, 736}));
  EXPECT_EQ(weights({JPC_WAVELET_97, 2}, 32, 32), (sample_list{4214, 4082, 4082, 3954, 2071, 2071, 2130}));

  // Deep levels double the weight each, until it saturates.
  const sample_list deep = weights({JPC_WAVELET_97, JPC_MAX_LEVELS}, UINT32_MAX, UINT32_MAX);
  // Three bands further on is the same kind of band one level finer, hence half the weight.
  for (int band = 3 * 14; band < 3 * 20; band += 3) EXPECT_NEAR(1.0 * deep[band] / deep[band + 3], 2, 0.01);
  EXPECT_EQ(deep[3 * 5], INT32_MAX);
}

}  // namespace
