/*
 * Times lossless JPEG and JPEG-LS in both directions against libavcodec and from Java. The mode
 * alone selects the format for every contestant: `peer_format` translates it for the peer, while
 * our encoder and the Java job take it as it is.
 */
#include "harness.h"
#include "support/jpeg_decoding.h"
#include "support/jpeg_encoding.h"
#include "support/peer_avcodec.h"
#include "support/pictures.h"

namespace {

// Any mode other than JPEG_MODE_LS maps to lossless JPEG, so a further mode would need its own
// case here.
avcodec_format peer_format(jpeg_mode mode) {
  return mode == JPEG_MODE_LS ? avcodec_format::jpeg_ls : avcodec_format::lossless_jpeg;
}

// Both decode our file, since FFmpeg's own lossless JPEG has a colour transform that is not part of T.81.
auto decoding(jpeg_mode mode) {
  return [=](int scale) -> bench_work {
    const byte_string file = encode_jpeg(photograph(scale).get(), {.mode = mode});
    return {.ours = [=] { bench_require(decode_jpeg(file) != nullptr); },
            .peer = [=] { avcodec_decode(peer_format(mode), file); },
            .java = java_task("JpegDecodeJobs.decode", file)};
  };
}

auto encoding(jpeg_mode mode) {
  return [=](int scale) -> bench_work {
    const std::shared_ptr<pxcr_image> image = photograph(scale);
    const uint8_t* rgb = pxcr_image_row(image.get(), 0);
    // The peer's picture is converted once, ahead of the race, so the conversion is not charged to
    // its encoding time.
    const avcodec_picture picture = avcodec_picture_from(peer_format(mode), image.get());
    // Quality is left at its default here, which is the value the Java job is given explicitly.
    return {.ours = [=] { bench_require(!encode_jpeg(image.get(), {.mode = mode}).empty()); },
            .peer = [=] { avcodec_encode(peer_format(mode), picture); },
            .java = java_task("JpegEncodeJobs.encode", {rgb, rgb + image->height * image->stride},
                              {image->width, image->height, mode, jpeg_settings{}.quality, false})};
  };
}

const bench_job jobs[] = {
    {"JPEG decode, lossless RGB", "libavcodec", 0.8, decoding(JPEG_MODE_LOSSLESS)},
    {"JPEG encode, lossless RGB", "libavcodec", 0, encoding(JPEG_MODE_LOSSLESS)},
    {"JPEG-LS decode, RGB by lines", "libavcodec", 0.7, decoding(JPEG_MODE_LS)},
    {"JPEG-LS encode, RGB", "libavcodec", 0.7, encoding(JPEG_MODE_LS)},
};

}  // namespace
