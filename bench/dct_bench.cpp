#include <memory>
#include <vector>

#include "harness.h"
#include "support/pictures.h"
#include "support/plain_dct.h"

namespace {

// The photograph's samples, taken as one wide plane. A strip of blocks is transformed over and over, since a
// decoder's blocks never leave the cache either.
bench_work inverse_dct(int scale) {
  const std::shared_ptr<pxcr_image> plane = photograph(scale);
  std::vector<pxcr_coef_block> strip(plane->width / 8);
  for (size_t i = 0; i < strip.size(); ++i) {
    pxcr_fdct8x8_u8(strip[i].data(), pxcr_image_row(plane.get(), plane->height / 2) + 8 * i, plane->stride);
  }
  const auto transforming = [=](auto inverse) -> bench_task {
    return [=] {
      uint8_t* samples = pxcr_image_row(plane.get(), 0);
      for (int y = 0; y < plane->height; y += 8) {
        for (size_t i = 0; i < strip.size(); ++i) inverse(samples + 8 * i, strip[i].data(), plane->stride);
      }
    };
  };
  return {.ours = transforming(pxcr_idct8x8_u8), .peer = transforming(plain_idct_u8)};
}

const bench_job job("Inverse DCT, 3.4 million samples", "its scalar form", 0.3, inverse_dct);

}  // namespace
