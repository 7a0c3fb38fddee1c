// Irreversible files of every depth, as this decoder and OpenJPEG's read them.
#include <cmath>
#include <string>

#include "checks.h"

namespace {

constexpr jp2k_params irreversible{.enablemct = 1, .wavemode = 0};

// Both decoders' pictures of a file, in the planes' form.
struct both_decodings {
  pxcr_image_ptr ours;
  pxcr_image_ptr peers;
};

both_decodings decode_both(const byte_string& file) {
  const std::vector<jp2k_plane> planes = jp2k_decoded_planes(file);
  return {planes.empty() ? nullptr : jp2k_image_of_planes(planes, planes[0].rect),
          openjpeg_picture(openjpeg_decode(file))};
}

// The largest and the mean difference from the original, over all samples.
struct errors {
  int64_t peak = 0;
  double mean = 0;
};

errors errors_of(const pxcr_image* decoded, const pxcr_image* original) {
  errors found;
  const int row_samples = original->width * original->channels;
  for (int y = 0; y < original->height; ++y) {
    for (int i = 0; i < row_samples; ++i) {
      const int64_t error = int64_t{sample_at(decoded, i, y)} - sample_at(original, i, y);
      found.peak = std::max(found.peak, std::abs(error));
      found.mean += static_cast<double>(error) / row_samples / original->height;
    }
  }
  return found;
}

jp2k_settings settings_of(int depth, int levels = 5) {
  jp2k_settings settings{.params = irreversible};
  settings.coding.depth = static_cast<uint8_t>(depth - 1);
  settings.coding.maxlvls = levels;
  return settings;
}

pxcr_type type_of(int depth) { return depth > 8 ? PXCR_TYPE_U16 : PXCR_TYPE_U8; }

// A tenth of an 8-bit level, at the depth.
double tenth_of_a_level(int depth) { return std::ldexp(0.1, depth - 8); }

// At full budget a flat picture stays flat, for grey and through the colour transform, near both ends of the
// range and between them: within a tenth of an 8-bit level, or the one unit that the LL band's step of two
// units may cost, which at 8 bits is more.
TEST(EncodeIrreversible, FlatPicturesStayFlatInBothDecoders) {
  for (const int depth : {8, 12, 16}) {
    const int top = (1 << depth) - 1;
    for (const int levels : {0, 1, 5}) {
      for (const double level : {0.0, 0.0153, 1.0 / 3, 0.5, 0.61, 1.0}) {
        const auto value = static_cast<int32_t>(level * top);
        for (const int channels : {1, 3}) {
          SCOPED_TRACE(testing::Message() << depth << " bits, " << levels << " levels, " << value << ", "
                                          << channels << " channels");
          const pxcr_image_ptr picture = make_picture(type_of(depth), channels, 64, 48, [&](int, int, int c) {
            return channels == 1 ? value : (value + c * top / 3) % (top + 1);
          });
          const both_decodings decoded = decode_both(jp2k_encoded(picture.get(), settings_of(depth, levels)));
          ASSERT_TRUE(decoded.ours && decoded.peers);
          const double tolerance = std::max(tenth_of_a_level(depth), 1.0);
          EXPECT_LE(errors_of(decoded.ours.get(), picture.get()).peak, tolerance);
          EXPECT_LE(errors_of(decoded.peers.get(), picture.get()).peak, tolerance);
        }
      }
    }
  }
}

// OpenJPEG reads the photograph as well as this decoder does, at full budget and at 20:1, and both keep its
// brightness, also at 16 bits with values of 12. At 16 bits and full budget both come within about a unit of
// the source, where OpenJPEG's own rounding costs it 0.4 dB (it loses 1.2 dB on its own files there): its
// mean squared error is then compared, to within a quarter of a squared unit.
TEST(EncodeIrreversible, OpenJpegReadsThePhotographAsWellAsWeDo) {
  const struct {
    int depth;       // of the samples
    int values = 0;  // their bits, if fewer
    double rate = 0;
  } cases[] = {{8}, {8, 0, 0.05}, {12}, {12, 0, 0.05}, {16}, {16, 0, 0.05}, {16, 12}};
  for (const auto& [depth, values, rate] : cases) {
    SCOPED_TRACE(testing::Message() << depth << " bits, values of " << values << ", rate " << rate);
    const pxcr_image_ptr picture = photograph_piece(type_of(depth), 3, 160, 120, values ? values : depth);
    jp2k_settings settings = settings_of(depth);
    settings.rate = rate;
    const both_decodings decoded = decode_both(jp2k_encoded(picture.get(), settings));
    ASSERT_TRUE(decoded.ours && decoded.peers);
    const double ours = psnr(decoded.ours.get(), picture.get(), depth);
    const double peers = psnr(decoded.peers.get(), picture.get(), depth);
    if (depth == 16 && rate == 0) {
      const auto mean_square = [](double decibels) {
        return std::pow(65535.0, 2) / std::pow(10, decibels / 10);
      };
      EXPECT_LE(mean_square(peers), mean_square(ours) + 0.25);
    } else {
      EXPECT_GE(peers, ours - 0.3);
    }
    EXPECT_GE(ours, rate ? 40 : 45);
    if (rate == 0) {
      EXPECT_LE(std::abs(errors_of(decoded.ours.get(), picture.get()).mean), tenth_of_a_level(depth));
      EXPECT_LE(std::abs(errors_of(decoded.peers.get(), picture.get()).mean), tenth_of_a_level(depth));
    }
  }
}

}  // namespace
