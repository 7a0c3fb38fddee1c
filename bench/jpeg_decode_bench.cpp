/*
 * Times JPEG decoding against libjpeg-turbo and from Java, with all three reading the same file,
 * which the peer's encoder wrote beforehand.
 */
#include "harness.h"
#include "support/jpeg_decoding.h"
#include "support/peer_jpeg.h"
#include "support/pictures.h"

namespace {

// The returned lambda keeps a copy of the settings, as the temporaries passed in are gone when it
// runs.
auto decoding(const peer_jpeg_settings& settings) {
  return [=](int scale) -> bench_work {
    const byte_string file = peer_jpeg_encode(photograph(scale).get(), settings);
    return {.ours = [=] { bench_require(decode_jpeg(file) != nullptr); },
            .peer = [=] { peer_jpeg_decode(file); },
            .java = java_task("JpegDecodeJobs.decode", file)};
  };
}

const bench_job jobs[] = {
    {"JPEG decode, baseline 4:2:0", "libjpeg-turbo", 1.3, decoding({})},
    {"JPEG decode, baseline 4:4:4", "libjpeg-turbo", 1.3, decoding({.luma_h = 1, .luma_v = 1})},
    {"JPEG decode, progressive 4:2:0", "libjpeg-turbo", 1.1, decoding({.progressive = true})},
};

}  // namespace
