/*
 * Times JPEG 2000 encoding of the photograph against OpenJPEG and from Java, whole and in tiles. A
 * single function turns a ratio and a tile side into equivalent settings for all three
 * contestants, and each job only supplies those two numbers.
 */
#include "harness.h"
#include "support/jp2k_encoding.h"
#include "support/peer_openjpeg.h"
#include "support/pictures.h"

namespace {

// A ratio of 0 is lossless, any other irreversible.
bench_work encode_photograph(int scale, int ratio, int tile_side) {
  const std::shared_ptr<pxcr_image> picture = photograph(scale);
  // A ratio of 20 gives a rate of 0.05 with wavemode 0; a ratio of 0 gives a rate of 0 with
  // wavemode 1.
  const jp2k_settings settings{.size = {.xtsize = tile_side, .ytsize = tile_side},
                               .params = {.enablemct = 1, .wavemode = ratio == 0},
                               .rate = ratio ? 1.0 / ratio : 0};
  openjpeg_settings peer_settings{.irreversible = ratio != 0, .tile_side = tile_side};
  if (ratio) peer_settings.ratios = {static_cast<float>(ratio)};
  // Used only to copy the samples for Java, which is told the width and height but no stride.
  const uint8_t* samples = pxcr_image_row(picture.get(), 0);
  return {.ours = [=] { bench_require(!jp2k_encoded(picture.get(), settings).empty()); },
          .peer = [=] { openjpeg_encode(picture.get(), peer_settings); },
          .java = java_task("Jp2kEncodeJobs.encode", {samples, samples + picture->height * picture->stride},
                            {picture->width, picture->height, ratio, tile_side})};
}

const bench_job jobs[] = {
    {"JPEG 2000 encode, lossless", "OpenJPEG", 1.0, [](int scale) { return encode_photograph(scale, 0, 0); }},
    {"JPEG 2000 encode, 9/7 at 20:1", "OpenJPEG", 0.8,
     [](int scale) { return encode_photograph(scale, 20, 0); }},
    {"JPEG 2000 encode, 9/7 at 20:1, tiles of 256", "OpenJPEG", 0,
     [](int scale) { return encode_photograph(scale, 20, 256); }},
    {"JPEG 2000 encode, 9/7 at 20:1, tiles of 16", "OpenJPEG", 0,
     [](int scale) { return encode_photograph(scale, 20, 16); }},
};

}  // namespace
