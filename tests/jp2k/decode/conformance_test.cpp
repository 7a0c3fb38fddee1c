// The conformance streams of ITU-T T.803.
#include <cstdio>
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
  EXPECT_EQ(std::sscanf(line.c_str(), "PG ML%*[ +-]%d %d %d", &depth, &width, &height), 3);
  const uint8_t* bytes = &file[line.size() + 1];
  return make_picture(PXCR_TYPE_S32, 1, width, height, [&](int x, int y, int) -> int32_t {
    const int i = y * width + x;
    if (depth > 8) return bytes[2 * i] << 8 | bytes[2 * i + 1];
    return is_signed ? static_cast<int8_t>(bytes[i]) : bytes[i];
  });
}

// A byte image holds a signed component's samples in two's complement.
pxcr_image_ptr widened(const pxcr_image* image, bool is_signed) {
  return make_picture(PXCR_TYPE_S32, 1, image->width, image->height, [&](int x, int y, int) {
    const int32_t sample = sample_at(image, x, y);
    return is_signed && image->type == PXCR_TYPE_U8 ? static_cast<int8_t>(sample) : sample;
  });
}

constexpr double EXACT = INFINITY;

struct conformance_stream {
  std::string name;
  std::vector<double> least_psnr;  // for each component that has a reference
};

class Conformance : public testing::TestWithParam<conformance_stream> {};

TEST_P(Conformance, MeetsItsReferenceWholeAndTileByTile) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  const auto& [name, least_psnr] = GetParam();
  const byte_string file = read_file(corpus_path("jpeg2000/" + name + ".j2k"));
  const jp2k_source whole(file, JP2K_MODE_COMPONENT);
  const std::vector<pxcr_image_ptr> images = whole.images();
  ASSERT_GE(images.size(), least_psnr.size());

  std::vector<jp2k_comp_params> components(images.size());
  for (size_t c = 0; c < images.size(); ++c) jp2k_decode_comp_params(&components[c], whole.decoder, c);
  for (size_t c = 0; c < least_psnr.size(); ++c) {
    const bool is_signed = components[c].depth & JP2K_DEPTH_SIGNED;
    const pxcr_image_ptr reference =
        read_pgx(corpus_path("jpeg2000/c1" + name + "_" + std::to_string(c) + ".pgx"), is_signed);
    ASSERT_TRUE(pxcr_image_same_size(images[c].get(), reference.get()));
    const int depth = (components[c].depth & ~JP2K_DEPTH_SIGNED) + 1;
    const double reached = psnr(widened(images[c].get(), is_signed).get(), reference.get(), depth);
    EXPECT_GE(reached, least_psnr[c]) << "component " << c;
    RecordProperty("psnr_" + std::to_string(c), std::to_string(reached));
  }

  const jp2k_size_params size = whole.size();
  const int tile_count = size.nxtiles * size.nytiles;
  const jp2k_source tiled(file, JP2K_MODE_COMPONENT | JP2K_MODE_TILE);
  for (int tile = 0; tile_count > 1 && tile < tile_count; ++tile) {
    const std::vector<pxcr_image_ptr> parts = tiled.images(tile);
    ASSERT_EQ(parts.size(), images.size()) << "tile " << tile;
    for (size_t c = 0; c < parts.size(); ++c) {
      const int xstep = components[c].xstep, ystep = components[c].ystep;
      const jpc_rect picture = jpc_rect_subsample(jpc_image_rect(size), xstep, ystep);
      const jpc_rect rect = jpc_rect_subsample(jpc_tile_rect(size, tile), xstep, ystep);
      pxcr_image expected, actual;
      pxcr_image_set_sub(&expected, images[c].get(), rect.x0 - picture.x0, rect.y0 - picture.y0, rect.width(),
                         rect.height());
      pxcr_image_set_sub(&actual, parts[c].get(), 0, 0, rect.width(), rect.height());
      ASSERT_TRUE(same_samples(&actual, &expected)) << "tile " << tile << ", component " << c;
    }
  }
}

// The steps of p0_06 and p1_04 are very coarse, and coefficients are rebuilt without half a step at bit-plane
// 0. That costs these two the 40 dB that the others reach.
INSTANTIATE_TEST_SUITE_P(Jp2kDecoder, Conformance,
                         testing::ValuesIn(std::vector<conformance_stream>{
                             {"p0_01", {EXACT}},
                             {"p0_02", {EXACT}},
                             {"p0_03", {EXACT}},
                             {"p0_04", {40, 40, 40}},
                             {"p0_05", {40, 40, 40, EXACT}},
                             {"p0_06", {31, 34, 36, EXACT}},
                             {"p0_09", {40}},
                             {"p0_10", {EXACT, EXACT, EXACT}},
                             {"p0_11", {EXACT}},
                             {"p0_12", {EXACT}},
                             {"p0_13", {EXACT, EXACT, EXACT, EXACT}},
                             {"p0_14", {EXACT, EXACT, EXACT}},
                             {"p0_15", {EXACT}},
                             {"p0_16", {EXACT}},
                             {"p1_01", {EXACT}},
                             {"p1_02", {40, 40, 40}},
                             {"p1_03", {40, 40, 40, EXACT}},
                             {"p1_04", {37}},
                             {"p1_05", {40, 40, 40}},
                             {"p1_06", {40, 40, 40}},
                             {"p1_07", {EXACT, EXACT}}}),
                         [](const auto& info) { return info.param.name; });

TEST(Jp2kDecoder, ReadsTheConformanceFilesAsOpenJpegDoes) {
  SKIP_WITHOUT_CORPUS("jpeg2000");
  for (const std::string name : {"file3", "file4", "file8", "file9"}) {
    const byte_string file = read_file(corpus_path("jpeg2000/" + name + ".jp2"));
    const std::vector<pxcr_image_ptr> images = jp2k_source(file, JP2K_MODE_COMPONENT).images();
    const std::vector<openjpeg_component> expected = openjpeg_decode(file);
    ASSERT_FALSE(images.empty()) << name;
    ASSERT_EQ(images.size(), expected.size()) << name;
    for (size_t c = 0; c < images.size(); ++c)
      EXPECT_TRUE(same_samples(images[c].get(), openjpeg_picture({expected[c]}).get())) << name;
  }
}

}  // namespace
