// The conformance streams of ITU-T T.803.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jp2k/geometry.h"
#include "support/checks.h"
#include "support/jp2k_source.h"
#include "support/peer_openjpeg.h"

namespace {

// A text line, then big-endian samples.
pxcr_image_ptr read_pgx(const std::filesystem::path& path, bool is_signed) {
  const byte_string file = read_file(path);
  const std::string line(file.begin(), std::ranges::find(file, '\n'));
  int depth = 0, width = 0, height = 0;
  // The suppressed set skips blanks and the optional sign, so that only depth, width and height
  // count towards the 3.
  EXPECT_EQ(std::sscanf(line.c_str(), "PG ML%*[ +-]%d %d %d", &depth, &width, &height), 3);
  const uint8_t* bytes = &file[line.size() + 1];
  return make_picture(PXCR_TYPE_S32, 1, width, height, [&](int x, int y, int) -> int32_t {
    const int i = y * width + x;
    if (depth > 8) return bytes[2 * i] << 8 | bytes[2 * i + 1];
    // The same byte 0xFF is -1 in a signed component and 255 in an unsigned one.
    return is_signed ? static_cast<int8_t>(bytes[i]) : bytes[i];
  });
}

// A byte image holds a signed component's samples in two's complement.
pxcr_image_ptr widened(const pxcr_image* image, bool is_signed) {
  // Brings a decoded component into the form that read_pgx gives. The byte 246 of a signed
  // component becomes -10, while samples of other types keep their value.
  return make_picture(PXCR_TYPE_S32, 1, image->width, image->height, [&](int x, int y, int) {
    const int32_t sample = sample_at(image, x, y);
    return is_signed && image->type == PXCR_TYPE_U8 ? static_cast<int8_t>(sample) : sample;
  });
}

// The class-1 limits of T.803 for one component.
struct error_limits {
  // The zeros matter: a component without limits of its own gets this default and must match its
  // reference exactly.
  int64_t peak = 0;
  double mean_square = 0;
};

// For example, p0_05 has three limits and one exact component: components 0 to 2 may differ within
// their limits, and component 3 may not differ at all.
struct conformance_stream {
  std::string name;
  int exact_components;                // that have a reference and no limits, as many as these give
  std::vector<error_limits> limits{};  // for the first components, the others being exact
};

class Conformance : public testing::TestWithParam<conformance_stream> {};

// Decodes the stream whole, with an image for each component, and measures the errors against the
// reference files. It then decodes the stream tile by tile, where each tile must equal its part of
// the whole decode exactly, so the limits need checking only once.
TEST_P(Conformance, MeetsItsLimitsWholeAndTileByTile) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  const auto& [name, exact_components, limits] = GetParam();
  const byte_string file = read_file(corpus_path("jpeg2000/" + name + ".j2k"));
  const jp2k_source whole(file, JP2K_MODE_COMPONENT);
  const std::vector<pxcr_image_ptr> images = whole.images();
  const size_t referenced = limits.size() + exact_components;
  // A stream may have more components than references. The surplus ones are still compared tile by
  // tile below.
  ASSERT_GE(images.size(), referenced);

  std::vector<jp2k_comp_params> components(images.size());
  // Asked for after the decode. The depth tells how to read the reference, and the steps place the
  // tiles.
  for (size_t c = 0; c < images.size(); ++c) jp2k_decode_comp_params(&components[c], whole.decoder, c);
  for (size_t c = 0; c < referenced; ++c) {
    const bool is_signed = components[c].depth & JP2K_DEPTH_SIGNED;
    const pxcr_image_ptr reference =
        read_pgx(corpus_path("jpeg2000/c1" + name + "_" + std::to_string(c) + ".pgx"), is_signed);
    const pxcr_image_ptr decoded = widened(images[c].get(), is_signed);
    // The loops below index both images by the size of the reference, so a mismatch has to stop
    // the test here.
    ASSERT_TRUE(pxcr_image_same_size(decoded.get(), reference.get()));
    int64_t peak = 0;
    double squares = 0;
    for (int y = 0; y < reference->height; ++y) {
      for (int x = 0; x < reference->width; ++x) {
        // Widened first, because the difference of two int32_t samples may not fit in an int32_t.
        const int64_t error =
            std::abs(int64_t{sample_at(decoded.get(), x, y)} - sample_at(reference.get(), x, y));
        peak = std::max(peak, error);
        squares += static_cast<double>(error * error);
      }
    }
    // The leading double makes the whole product a double, so width times height cannot overflow
    // an int.
    const double mean_square = squares / (double{1} * reference->width * reference->height);
    const error_limits limit = c < limits.size() ? limits[c] : error_limits{};
    EXPECT_LE(peak, limit.peak) << "component " << c;
    EXPECT_LE(mean_square, limit.mean_square) << "component " << c;
    // Puts the measured peak and mean square into the test report, even when they are within the
    // limits.
    RecordProperty("errors_" + std::to_string(c), std::to_string(peak) + " / " + std::to_string(mean_square));
  }

  const jp2k_size_params size = whole.size();
  const int tile_count = size.nxtiles * size.nytiles;
  const jp2k_source tiled(file, JP2K_MODE_COMPONENT | JP2K_MODE_TILE);
  // A stream of one tile skips the loop, since its tile is the whole picture.
  for (int tile = 0; tile_count > 1 && tile < tile_count; ++tile) {
    const std::vector<pxcr_image_ptr> parts = tiled.images(tile);
    ASSERT_EQ(parts.size(), images.size()) << "tile " << tile;
    for (size_t c = 0; c < parts.size(); ++c) {
      const int xstep = components[c].xstep, ystep = components[c].ystep;
      // Both rectangles are turned from the reference grid into the component's own samples. The
      // picture's origin is subtracted because it need not be 0: with a step of 2, a picture from
      // column 20 and a tile from column 60 give 30 - 10 = column 20 of the image.
      const jpc_rect picture = jpc_rect_subsample(jpc_image_rect(size), xstep, ystep);
      const jpc_rect rect = jpc_rect_subsample(jpc_tile_rect(size, tile), xstep, ystep);
      pxcr_image expected, actual;
      pxcr_image_set_sub(&expected, images[c].get(), rect.x0 - picture.x0, rect.y0 - picture.y0, rect.width(),
                         rect.height());
      // Only the tile's own area is compared, from the top left corner of its image, as a tile at
      // the edge may be smaller than the others.
      pxcr_image_set_sub(&actual, parts[c].get(), 0, 0, rect.width(), rect.height());
      ASSERT_TRUE(same_samples(&actual, &expected)) << "tile " << tile << ", component " << c;
    }
  }
}

// Peak absolute error and mean squared error, component by component: the class-1 limits of T.803.
INSTANTIATE_TEST_SUITE_P(Jp2kDecoder, Conformance,
                         testing::ValuesIn(std::vector<conformance_stream>{
                             {"p0_01", 1},
                             {"p0_02", 1},
                             {"p0_03", 1},
                             {"p0_04", 0, {{5, 0.776}, {4, 0.626}, {6, 1.070}}},
                             {"p0_05", 1, {{2, 0.319}, {2, 0.323}, {2, 0.317}}},
                             {"p0_06", 1, {{635, 11287}, {403, 6124}, {378, 3968}}},
                             {"p0_09", 1},
                             {"p0_10", 3},
                             {"p0_11", 1},
                             {"p0_12", 1},
                             {"p0_13", 4},
                             {"p0_14", 3},
                             {"p0_15", 1},
                             {"p0_16", 1},
                             {"p1_01", 1},
                             {"p1_02", 0, {{5, 0.765}, {4, 0.616}, {6, 1.051}}},
                             {"p1_03", 1, {{2, 0.311}, {2, 0.280}, {1, 0.267}}},
                             {"p1_04", 0, {{624, 3080}}},
                             {"p1_05", 0, {{40, 8.458}, {40, 9.716}, {40, 10.154}}},
                             {"p1_06", 0, {{2, 0.6}, {2, 0.6}, {2, 0.6}}},
                             {"p1_07", 2}}),
                         [](const auto& info) { return info.param.name; });

// Has no limits to apply: every component must equal OpenJPEG's output sample for sample.
TEST(Jp2kDecoder, ReadsTheConformanceFilesAsOpenJpegDoes) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  for (const std::string name : {"file3", "file4", "file8", "file9"}) {
    const byte_string file = read_file(corpus_path("jpeg2000/" + name + ".jp2"));
    const std::vector<pxcr_image_ptr> images = jp2k_source(file, JP2K_MODE_COMPONENT).images();
    const std::vector<openjpeg_component> expected = openjpeg_decode(file);
    // Without this, two decoders that both returned nothing would agree.
    ASSERT_FALSE(images.empty()) << name;
    ASSERT_EQ(images.size(), expected.size()) << name;
    for (size_t c = 0; c < images.size(); ++c)
      EXPECT_TRUE(same_samples(images[c].get(), openjpeg_picture({expected[c]}).get())) << name;
  }
}

}  // namespace
