/*
 * Times PNG decoding and encoding of the photograph against libpng and from Java. Our decoder
 * pulls its input through a read callback over a span, and our encoder writes to a fresh memory
 * stream each turn.
 */
#include <memory>

#include "harness.h"
#include "support/png_files.h"

namespace {

// Reads the file where it lies, as the peer does.
int32_t read_in_place(void* buffer, int32_t, int32_t count, void* io) {
  auto& rest = *static_cast<std::span<const uint8_t>*>(io);
  // At the end fewer bytes are delivered: with 5 left and 8 asked for, this returns 5, and 0 from
  // then on.
  const size_t delivered = std::min<size_t>(count, rest.size());
  std::memcpy(buffer, rest.data(), delivered);
  rest = rest.subspan(delivered);
  return static_cast<int32_t>(delivered);
}

// The span is taken by value, so the callback advances a private copy and each turn starts at the
// file's first byte.
void decode(std::span<const uint8_t> file) {
  const png_stream_ptr stream(png_stream_create(read_in_place, nullptr, nullptr, &file));
  bench_require(pxcr_image_ptr(png_dec_decode(nullptr, stream.get())) != nullptr);
}

bench_work decoding(int scale) {
  const byte_string file = peer_png_write(photograph(scale).get(), {});
  return {.ours = [=] { decode(file); },
          .peer = [=] { peer_png_read(file); },
          .java = java_task("PngJobs.decode", file)};
}

void encode(const pxcr_image* image) {
  memory_stream file;
  bench_require(encode_png(file, image, PNG_NOT_INTERLACED, [](png_codec_state*) {}) == PNG_OK);
}

bench_work encoding(int scale) {
  const std::shared_ptr<pxcr_image> image = photograph(scale);
  // The row at index `height` marks the end of the last row, so the range spans the whole raster.
  const byte_string samples(pxcr_image_row(image.get(), 0), pxcr_image_row(image.get(), image->height));
  return {.ours = [=] { encode(image.get()); },
          .peer = [=] { peer_png_write(image.get(), {}); },
          .java = java_task("PngJobs.encode", samples, {image->width, image->height})};
}

const bench_job decode_job("PNG decode", "libpng", 0.9, decoding);
const bench_job encode_job("PNG encode", "libpng", 1.0, encoding);

}  // namespace
