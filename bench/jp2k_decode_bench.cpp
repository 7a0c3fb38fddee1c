#include <algorithm>
#include <memory>

#include "harness.h"
#include "jp2k/markers.h"
#include "support/jp2k_encoding.h"
#include "support/jp2k_source.h"
#include "support/jp2k_tile_parts.h"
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

// Many components in tiles of one sample, with a main header that lists `changes` progression changes that
// hold no packet: each reaches no resolution. Entering them must cost next to nothing, however many
// resolutions each tile has.
byte_string tiles_of_one_sample(int scale, int changes) {
  constexpr int COMPONENTS = 300;
  jp2k_settings settings = {.mode = JP2K_MODE_COMPONENT,
                            .size = jp2k_grid(COMPONENTS, {0, 0, 12 * scale, 12 * scale}, 1)};
  settings.coding.depth = 8;
  const byte_string jp2 = jp2k_encoded(jp2k_input_images(jp2k_test_planes(settings), settings), settings);
  // The code stream, which the file's last box holds.
  const uint8_t starts[] = {JPC_MARKER_SOC >> 8, JPC_MARKER_SOC & 0xFF, JPC_MARKER_SIZ >> 8};
  byte_string file(std::search(jp2.begin(), jp2.end(), std::begin(starts), std::end(starts)), jp2.end());
  bench_require(!file.empty());
  if (changes == 0) return file;

  // With more than 256 components, an entry is Rspoc, Cspoc (2), Lyepoc (2), Repoc, Cepoc (2), Ppoc.
  const uint8_t nothing[] = {0, 0, 0, 0, 1, 0, 0, 1, JPC_LRCP};
  byte_string segment = {JPC_MARKER_POC >> 8, JPC_MARKER_POC & 0xFF, 0, 0};
  for (int i = 0; i < changes; ++i) segment.insert(segment.end(), std::begin(nothing), std::end(nothing));
  segment[2] = (segment.size() - 2) >> 8, segment[3] = (segment.size() - 2) & 0xFF;
  size_t at = JPC_MARKER_SIZE;  // past SOC, to the first SOT
  while ((file[at] << 8 | file[at + 1]) != JPC_MARKER_SOT)
    at += JPC_MARKER_SIZE + (file[at + 2] << 8 | file[at + 3]);
  file.insert(file.begin() + at, segment.begin(), segment.end());
  return file;
}

bench_task decoding_components(const byte_string& file) {
  const auto source = std::make_shared<jp2k_source>(file, JP2K_MODE_COMPONENT);
  return [source] { bench_require(!source->images().empty()); };
}

const bench_job hollow_changes("JPEG 2000 decode, 2400 changes, no packet", "without them", 2.0,
                               [](int scale) {
                                 return bench_work{
                                     .ours = decoding_components(tiles_of_one_sample(scale, 2400)),
                                     .peer = decoding_components(tiles_of_one_sample(scale, 0))};
                               });

// 64 tiles of 128 x 128 precincts at the usual scale, each tile-part holding one empty packet, in which the
// last tile has a second tile-part that its count does not announce. Tiles that wait for a tile-part so must
// hold no more than their packets filled, which the MB columns show against the same tiles counted right.
bench_task decoding_tiles(int scale, const std::vector<tile_part>& parts) {
  const auto source = std::make_shared<jp2k_source>(tiles_of({128 * scale, 1, 0, true}, parts));
  return [source] { bench_require(source->image() != nullptr); };
}

const bench_job last_uncounted("JPEG 2000 decode, last tile-part uncounted", "counts right", 2.0,
                               [](int scale) {
                                 const tile_layouts layouts;
                                 return bench_work{.ours = decoding_tiles(scale, layouts.last_uncounted),
                                                   .peer = decoding_tiles(scale, layouts.one_each)};
                               });

}  // namespace
