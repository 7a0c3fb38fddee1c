#include <memory>

#include "harness.h"
#include "support/jp2k_source.h"
#include "support/peer_openjpeg.h"
#include "support/pictures.h"

namespace {

// The image is the caller's and is made beforehand; in TILE mode that of one tile serves for all.
bench_work decoding(int scale, const openjpeg_settings& settings) {
  const byte_string file = openjpeg_encode(photograph(scale).get(), settings);
  const int32_t mode = settings.tile_side > 0 ? JP2K_MODE_TILE : JP2K_MODE_COMPOSITE;
  const auto source = std::make_shared<jp2k_source>(file, mode);
  const std::shared_ptr<pxcr_image> image = source->image();
  const auto ours = [source, image] {
    const jp2k_size_params size = source->size();
    for (int32_t tile = 0; tile < size.nxtiles * size.nytiles; ++tile)
      bench_require(source->decode_into(image.get(), tile));
  };
  return {.ours = ours,
          .peer = [file] { bench_require(openjpeg_decode_only(file)); },
          .java = java_task("Jp2kDecodeJobs.decode", file, {mode})};
}

const bench_job lossless("JPEG 2000 decode, lossless", "OpenJPEG", 1.0,
                         [](int scale) { return decoding(scale, {}); });

const bench_job lossy("JPEG 2000 decode, 9/7 at 20:1", "OpenJPEG", 1.0,
                      [](int scale) { return decoding(scale, {.irreversible = true, .ratios = {20}}); });

const bench_job tiled("JPEG 2000 decode, 20:1, tile by tile", "OpenJPEG", 0, [](int scale) {
  return decoding(scale, {.irreversible = true, .ratios = {20}, .tile_side = 256});
});

}  // namespace
