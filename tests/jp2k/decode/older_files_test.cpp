// Irreversible files that the encoder wrote before it took the standard's 9/7 constants. They carry the old
// comment, and must go on decoding to exactly the samples that they gave then, which the PNM files beside
// them hold.
#include <filesystem>
#include <string>

#include "support/checks.h"
#include "support/jp2k_planes.h"

namespace {

const std::filesystem::path fixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";

TEST(OlderFiles, DecodeToTheSamplesTheyAlwaysGave) {
  // 8-bit RGB with the ICT at full budget, the same with two layers, 12-bit grey at a rate, 16-bit grey.
  for (const std::string name : {"rgb8_ict.ppm", "rgb8_layers.ppm", "grey12.pgm", "grey16.pgm"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path expected = fixtures / name;
    const std::vector<jp2k_plane> planes =
        jp2k_decoded_planes(read_file(std::filesystem::path(expected).replace_extension(".jp2")));
    ASSERT_FALSE(planes.empty());
    EXPECT_TRUE(same_samples(jp2k_image_of_planes(planes, planes[0].rect).get(), read_pnm(expected).get()));
  }
}

}  // namespace
