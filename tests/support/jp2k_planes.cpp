/*
 * Makes planes of integer samples and carries them across the border to images in both directions.
 * A rectangle and a depth byte first become a plane without samples; the generator and the image
 * reader then append samples row by row, so index y * width + x holds throughout. Packing goes the
 * other way and may take just a window of the planes.
 */
#include "support/jp2k_planes.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "support/pictures.h"

namespace {

// The depth byte holds the precision less one beside the sign flag, so 7 means 8 unsigned bits.
jp2k_plane empty_plane(const jpc_rect& rect, uint8_t depth) {
  return {rect, (depth & ~JP2K_DEPTH_SIGNED) + 1, (depth & JP2K_DEPTH_SIGNED) != 0};
}

pxcr_type narrowest_type(int precision) {
  if (precision == 1) return PXCR_TYPE_BIT;
  if (precision <= 8) return PXCR_TYPE_U8;
  return precision <= 16 ? PXCR_TYPE_U16 : PXCR_TYPE_S32;
}

// The decoder stores the low bits of a sample, whatever the sign of the image's type.
int32_t widened(int32_t element, const jp2k_plane& plane) {
  // Precision must be 1 to 32, or the shift is undefined. At 8 bits an element of 255 comes back
  // as -1 when signed and 255 when not.
  const int spare_bits = 32 - plane.precision;
  const uint32_t at_top = static_cast<uint32_t>(element) << spare_bits;
  return plane.is_signed ? static_cast<int32_t>(at_top) >> spare_bits
                         : static_cast<int32_t>(at_top >> spare_bits);
}

}  // namespace

jp2k_plane jp2k_test_plane(const jpc_rect& rect, uint8_t depth, unsigned seed) {
  jp2k_plane plane = empty_plane(rect, depth);
  const double levels = std::ldexp(1, plane.precision);
  // A zero seed counts as 1 for this engine, so without the + 1 seeds 0 and 1 would give the same
  // noise.
  std::minstd_rand noise(seed + 1);
  for (int y = 0; y < rect.height(); ++y) {
    for (int x = 0; x < rect.width(); ++x) {
      const double height =
          0.4 + 0.5 * std::sin(x / 7.0 + seed) * std::cos(y / 5.0) + noise() % 65536 / 327680.0;
      // Height runs from -0.1 to just under 1.1, so the clamp flattens peaks and valleys onto the
      // two end levels.
      const double level = std::clamp(std::floor(height * levels), 0.0, levels - 1);
      plane.samples.push_back(static_cast<int32_t>(plane.is_signed ? level - levels / 2 : level));
    }
  }
  return plane;
}

pxcr_image_ptr jp2k_image_of_planes(std::span<const jp2k_plane> planes, const jpc_rect& rect) {
  // The deepest plane decides the type for all channels. There must be at least one plane.
  const pxcr_type type = narrowest_type(std::ranges::max(planes, {}, &jp2k_plane::precision).precision);
  if (rect.empty()) return make_picture(type, planes.size(), 1, 1, [](int, int, int) { return 0; });
  return make_picture(type, planes.size(), rect.width(), rect.height(), [&](int x, int y, int c) {
    const jpc_rect& whole = planes[c].rect;
    // Both rectangles share one grid: a window starting 3 columns and 1 row into a plane 10 wide
    // begins at index 13.
    const int32_t sample =
        planes[c].samples.at((rect.y0 - whole.y0 + y) * whole.width() + rect.x0 - whole.x0 + x);
    // A signed one-bit sample is -1 or 0, and the mask stores -1 as 1.
    return type == PXCR_TYPE_BIT ? sample & 1 : sample;
  });
}

// Pixels are read from the image's own origin; `rect` gives the size and is kept as the position.
// An empty one reads no pixel.
jp2k_plane jp2k_plane_of_image(const pxcr_image* image, const jpc_rect& rect, uint8_t depth) {
  jp2k_plane plane = empty_plane(rect, depth);
  for (int y = 0; y < rect.height(); ++y) {
    for (int x = 0; x < rect.width(); ++x) plane.samples.push_back(widened(sample_at(image, x, y), plane));
  }
  return plane;
}
