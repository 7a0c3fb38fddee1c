/*
 * Codes blocks of signed samples bit plane by bit plane and decodes them again, whole or cut after
 * any pass. encode shifts the samples up by the coder's fraction bits, decode_passes rebuilds
 * segments from the recorded pass ends, and known_down_to or squared_error judges the result
 * against the original samples. An encoder gets its budgets from jpc_t1_enc_start_tile before its
 * first block and may then code several, so the order of blocks matters where a budget is set.
 */
#include <cmath>
#include <random>

#include "jp2k/engine/t1_decoder.h"
#include "jp2k/engine/t1_distortion.h"
#include "jp2k/engine/t1_encoder.h"
#include "matrices.h"
#include "support/checks.h"

namespace {

// Without a budget every pass is coded. AMPLE is a real budget, but one that the blocks here do
// not fill, so it stops nothing either.
constexpr int64_t NO_BUDGET = -1;
constexpr int64_t AMPLE = 1 << 30;

// Magnitudes of very different sizes side by side, with empty stretches, as in a high-pass band.
sample_list coefficients(int cols, int rows, int planes, unsigned seed) {
  // A fixed seed gives the same block on every run, which lets separate encodings be compared.
  std::mt19937 random(seed);
  sample_list samples(cols * rows);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int32_t magnitude = random() >> (32 - planes) >> random() % planes;
    // In every 72 samples the last 24 stay zero.
    if (i / 24 % 3 != 2) samples[i] = random() & 1 ? magnitude : -magnitude;
  }
  // One sample takes the full magnitude, so the block has exactly the given number of bit planes.
  // The tests count on this when they expect 3 * planes - 2 passes.
  samples[seed % samples.size()] = (1 << planes) - 1;
  return samples;
}

heap_object<jpc_t1_encoder> encoder_for(int64_t first_budget, int64_t last_budget,
                                        bool shortest_cuts = false) {
  auto encoder = heap_object_new<jpc_t1_encoder>();
  jpc_t1_enc_start_tile(encoder.get(), first_budget, last_budget, shortest_cuts);
  return encoder;
}

jpc_coded_block encode(jpc_t1_encoder& encoder, sample_list samples, int cols,
                       const jpc_t1_band_params& band) {
  // The shift happens in place, on this function's own copy, so callers can still compare with
  // their unshifted samples.
  jpc_matrix_shift_left(matrix_over(samples, cols), JPC_T1_FRACTION_BITS);
  jpc_coded_block coded;
  EXPECT_EQ(jpc_t1_encode_code_block(&encoder, &coded, matrix_over(samples, cols), band), 0);
  return coded;
}

sample_list decode(const jpc_t1_block_data& data, int cols, int rows) {
  // One decoder serves every call, so nothing left from an earlier block may show in a later one.
  // The samples start at 77 to reveal any that the decoder leaves unwritten, zeros included.
  static jpc_t1_decoder decoder;
  sample_list samples(cols * rows, 77);
  EXPECT_EQ(jpc_t1_dec_code_block(&decoder, matrix_over(samples, cols), data), 0);
  return samples;
}

// Decodes the first passes from just the bytes that they are said to need.
sample_list decode_passes(const jpc_coded_block& coded, int count, int cols, int rows,
                          const jpc_t1_band_params& band) {
  std::vector<jpc_t1_segment> segments;
  for (int first = 0, pass = 0; pass < count; ++pass) {
    // A segment closes at a terminated pass or at the last pass wanted, which need not be
    // terminated. If pass 3 is terminated and six passes are wanted, the segments hold passes 0 to
    // 3 and 4 to 5.
    if (!coded.passes[pass].terminated && pass + 1 < count) continue;
    segments.push_back(
        {{&coded.bytes[coded.passes[first].start], &coded.bytes[coded.passes[pass].end]}, pass + 1 - first});
    first = pass + 1;
  }
  return decode({segments, coded.bit_planes, band.orientation, band.style}, cols, rows);
}

// Whether each sample is the middle of its original's interval at this plane or the one above.
bool known_down_to(const sample_list& decoded, const sample_list& original, int plane, bool whole_plane) {
  // Clears the bits below the plane and adds half a step: 45 at plane 3 keeps 40 and becomes 44. A
  // magnitude with nothing left stays 0, and at plane 0 the value is exact.
  const auto middle = [](int32_t value, int plane) {
    const uint32_t kept = jpc_magnitude(value) >> plane << plane;
    return jpc_with_sign(kept ? kept | (1u << plane) >> 1 : 0, value);
  };
  // Within an unfinished plane some samples have not had their bit yet, so the middle for the
  // plane above is accepted as well.
  return std::ranges::equal(decoded, original, [&](int32_t got, int32_t value) {
    return got == middle(value, plane) || (!whole_plane && got == middle(value, plane + 1));
  });
}

double squared_error(const sample_list& a, const sample_list& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::pow(a[i] - b[i], 2);
  return sum;
}

// The coefficients of T.800 J.10.1, in bytes from which OpenJPEG reads the same.
TEST(Tier1, DecodesKnownBlocks) {
  const uint8_t low[] = {0x01, 0x8F, 0x0D, 0xC8, 0x75, 0x7F};
  const uint8_t high[] = {0x0F, 0xB1, 0x76};
  // The top plane has a cleanup pass alone and each later one three passes: 3 * 6 - 2 = 16 here
  // and 3 * 3 - 2 = 7 below.
  const jpc_t1_segment low_segment[] = {{low, 16}};
  const jpc_t1_segment high_segment[] = {{high, 7}};
  EXPECT_EQ(decode({low_segment, 6, JPC_BAND_LL}, 1, 5), (sample_list{-26, -22, -30, -32, -19}));
  EXPECT_EQ(decode({high_segment, 3, JPC_BAND_LH}, 1, 4), (sample_list{1, 5, 1, 0}));
}

// The shortest cuts rest on the decoder's 1-bits past the end of the data: each pass must still decode from
// them, and they may never be longer than the cuts that hold whatever follows.
TEST(Tier1, EveryCutOfEveryStyleDecodesToTheBitsCodedSoFar) {
  const struct {
    int cols, rows, planes;
  } shapes[] = {{1, 1, 6}, {3, 2, 25}, {17, 7, 9}, {33, 12, 7}, {64, 64, 5}, {1024, 3, 2}, {4, 1024, 2}};
  const auto encoder = encoder_for(NO_BUDGET, NO_BUDGET);
  const auto shortening = encoder_for(NO_BUDGET, NO_BUDGET, true);
  int64_t saved = 0;
  for (int style = 0; style < 64; ++style) {
    for (const auto [cols, rows, planes] : shapes) {
      // The three shapes of over 1000 samples run only for the eight styles divisible by 9, to
      // save time.
      if (cols * rows > 1000 && style % 9) continue;
      SCOPED_TRACE(testing::Message() << "style " << style << ", " << cols << " x " << rows);
      const jpc_t1_band_params band = {.orientation = (style + cols) % 4, .style = style};
      const sample_list samples = coefficients(cols, rows, planes, style);
      const jpc_coded_block coded = encode(*encoder, samples, cols, band);
      const jpc_coded_block shortened = encode(*shortening, samples, cols, band);
      ASSERT_EQ(coded.passes.size(), 3 * planes - 2);
      // Shortening may move the ends recorded for the passes, but not change a coded byte.
      ASSERT_TRUE(std::ranges::equal(coded.bytes, shortened.bytes));
      for (int pass = 0; pass < coded.passes.size(); ++pass) {
        // Pass 0 finishes the top plane, and passes 1 to 3 work on the next one. Passes divisible
        // by 3 are the cleanups, after which every sample is known to that plane.
        const int plane = planes - 1 - jpc_t1_planes_above(pass);
        for (const jpc_coded_block* block : {&coded, &shortened}) {
          ASSERT_TRUE(
              known_down_to(decode_passes(*block, pass + 1, cols, rows, band), samples, plane, pass % 3 == 0))
              << "pass " << pass << (block == &coded ? "" : ", shortest cuts");
        }
        ASSERT_LE(shortened.passes[pass].end, coded.passes[pass].end) << "pass " << pass;
        saved += coded.passes[pass].end - shortened.passes[pass].end;
      }
    }
  }
  // Without this, an encoder that ignored the option would pass as well.
  EXPECT_GT(saved, 0);
}

TEST(Tier1, EveryInstructionSetWritesAndReadsTheSameBytes) {
  const sample_list samples = coefficients(45, 30, 9, 1);
  const jpc_t1_band_params band = {.style = JPC_STYLE_BYPASS};
  const jpc_coded_block first = encode(*encoder_for(AMPLE, AMPLE), samples, 45, band);
  for_each_isa([&] {
    // A new encoder each time starts with an unspent budget, so only the instruction set differs.
    EXPECT_TRUE(std::ranges::equal(encode(*encoder_for(AMPLE, AMPLE), samples, 45, band).bytes, first.bytes));
    EXPECT_EQ(decode_passes(first, first.passes.size(), 45, 30, band), samples);
  });
}

TEST(Tier1, DistortionIsTheWeightedErrorThatEachPassRemoves) {
  EXPECT_EQ(jpc_t1_distortion.sig_reduction[127], 3792);
  EXPECT_EQ(jpc_t1_distortion.ref_reduction[63], -240);
  EXPECT_EQ(jpc_t1_distortion_plane0.sig_reduction[127], 4032);
  EXPECT_EQ(jpc_t1_distortion_plane0.ref_reduction[127], 992);

  const sample_list samples = coefficients(64, 64, 9, 2);
  // The error when nothing is decoded, from which each prefix of passes takes its part.
  const double energy = squared_error(samples, sample_list(samples.size()));
  // The weights and the step count in units of 1024, so they scale an error by 2 x 3 x 0.5 = 3 and
  // its square by 9, the factor expected below.
  const jpc_t1_band_params band = {
      .style = JPC_STYLE_BYPASS, .mct_weight = 2048, .weight = 3072, .absolute_step = 512};
  const jpc_coded_block coded = encode(*encoder_for(AMPLE, NO_BUDGET), samples, 64, band);
  for (int pass = 0; pass < coded.passes.size(); ++pass) {
    const double removed = energy - squared_error(samples, decode_passes(coded, pass + 1, 64, 64, band));
    EXPECT_NEAR(coded.passes[pass].cumulative_distortion / (9 * removed), 1, 0.02) << "pass " << pass;
  }
}

TEST(Tier1, AFullBudgetStopsFlatBlocksEarlyAndTheirLastPassStillDecodes) {
  const auto encoder = encoder_for(100, 100);
  const sample_list samples = coefficients(32, 32, 8, 3);
  // The heavy weight makes every pass worth its bytes, so all 3 * 8 - 2 = 22 are coded. This must
  // come first: the same encoder then meets the same samples at the default weight with its budget
  // already taken up.
  EXPECT_EQ(encode(*encoder, samples, 32, {.weight = 100 * 1024}).passes.size(), 22);

  const jpc_coded_block stopped = encode(*encoder, samples, 32, {});
  const int count = stopped.passes.size();
  ASSERT_LT(count, 22);
  ASSERT_EQ(jpc_t1_pass_type(count - 1), JPC_PASS_REFINEMENT);
  const jpc_coded_block whole = encode(*encoder_for(NO_BUDGET, NO_BUDGET), samples, 32, {});
  // Compared by what they decode to, as the stopped block may end in other bytes than the whole
  // one has at that pass.
  EXPECT_EQ(decode_passes(stopped, count, 32, 32, {}), decode_passes(whole, count, 32, 32, {}));
}

TEST(Tier1, NoiseDecodesWithinItsBitPlanesAndSurplusPassesAreIgnored) {
  std::mt19937 random(4);
  for (int style = 0; style < 64; ++style) {
    std::vector<uint8_t> noise(style * 5);
    // At least a quarter of the bytes are 0xFF, which both the MQ coder and raw bits treat
    // specially. Style 0 has no bytes at all.
    for (uint8_t& byte : noise) byte = random() % 4 ? random() : 0xFF;
    std::vector<jpc_t1_segment> segments;
    // At most 31 planes are decoded, which take 3 * 31 - 2 = 91 passes, so 120 always leaves a
    // surplus. All segments read the same noise.
    for (int pass = 0; pass < 120; pass += segments.back().pass_count) {
      segments.push_back({noise, jpc_t1_segment_max_passes(pass, 0, 120, style & JPC_STYLE_BYPASS,
                                                           style & JPC_STYLE_TERMINATE_ALL)});
    }
    const int planes = style / 2;
    for (const int32_t sample : decode({segments, planes, style % 4, style}, 19, 10)) {
      // With no planes this demands that every sample is 0.
      ASSERT_EQ(jpc_magnitude(sample) >> planes, 0);
    }
  }
}

// A block may hold 4096 samples, and 65 x 64 is 4160. INT32_MIN has a magnitude of 2^31, one bit
// too many, and 32 planes are likewise one more than the decoder takes.
TEST(Tier1, RefusesWhatItCannotCode) {
  const auto encoder = encoder_for(NO_BUDGET, NO_BUDGET);
  const auto decoder = heap_object_new<jpc_t1_decoder>();
  sample_list large(65 * 64);
  sample_list lowest = {INT32_MIN};
  jpc_coded_block coded;
  EXPECT_EQ(jpc_t1_encode_code_block(encoder.get(), &coded, matrix_over(large, 65), {}), -1);
  EXPECT_EQ(jpc_t1_encode_code_block(encoder.get(), &coded, matrix_over(lowest, 1), {}), -1);
  EXPECT_EQ(jpc_t1_dec_code_block(decoder.get(), matrix_over(large, 65), {}), -1);
  EXPECT_EQ(jpc_t1_dec_code_block(decoder.get(), matrix_over(lowest, 1), {{}, 32}), -1);
}

}  // namespace
