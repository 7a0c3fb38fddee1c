/*
 * Times baseline JPEG encoding of the photograph against libjpeg-turbo and from Java, with and
 * without optimised tables. All three get the same quality and the same choice of tables, so the
 * times compare like with like.
 */
#include <memory>

#include "harness.h"
#include "support/jpeg_encoding.h"
#include "support/peer_jpeg.h"
#include "support/pictures.h"

namespace {

constexpr int QUALITY = 85;

auto encoding(bool optimise) {
  return [=](int scale) -> bench_work {
    const std::shared_ptr<pxcr_image> image = photograph(scale);
    const uint8_t* rgb = pxcr_image_row(image.get(), 0);
    return {
        .ours =
            [=] {
              // An empty result counts as a failure, so a refused encode cannot pass for a fast
              // one.
              bench_require(!encode_jpeg(image.get(), {.quality = QUALITY, .optimise = optimise}).empty());
            },
        .peer = [=] { peer_jpeg_encode(image.get(), {.quality = QUALITY, .optimise = optimise}); },
        .java = java_task("JpegEncodeJobs.encode", {rgb, rgb + image->height * image->stride},
                          {image->width, image->height, JPEG_MODE_DCT, QUALITY, optimise})};
  };
}

const bench_job jobs[] = {
    {"JPEG encode, baseline 4:2:0", "libjpeg-turbo", 1.5, encoding(false)},
    {"JPEG encode, optimised tables", "libjpeg-turbo", 0, encoding(true)},
};

}  // namespace
