/*
 * Builds rectangles of 32-bit pixels through one shared loop, fill_pixels, which asks a lambda for
 * the four bytes of each position and stores them. The byte orders are template arguments, so two
 * templates, reorder and prefix_alpha, cover the exported references bound to them below. Merging
 * planes runs the same loop with a lambda that reads separate planes.
 */
#include "imaging/pixel32.h"

#include <array>
#include <cstddef>

#include "imaging/isa.h"

namespace {

using pixel = std::array<uint8_t, 4>;

// Clearing the two low bits rounds down for negative strides too: 103 becomes 100, and -5 becomes
// -8.
constexpr ptrdiff_t whole_pixels(int32_t stride) { return stride & ~3; }

// Stores make(x, y) at every position.
PXCR_INLINE void fill_pixels(uint8_t* dst, int32_t width, int32_t height, int32_t stride, auto make) {
  for (ptrdiff_t y = 0; y < height; ++y) {
    uint8_t* row = dst + y * whole_pixels(stride);
    for (ptrdiff_t x = 0; x < width; ++x) {
      // All four bytes are read before the first is stored; without this copy, a reorder in place
      // would read bytes it had already overwritten.
      const pixel bytes = make(x, y);
      for (int i = 0; i < 4; ++i) row[4 * x + i] = bytes[i];
    }
  }
}

template <int... Order>
void reorder(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, int32_t dst_stride,
             int32_t src_stride) {
  const auto make = [=](ptrdiff_t x, ptrdiff_t y) {
    return pixel{src[y * whole_pixels(src_stride) + 4 * x + Order]...};
  };
  PXCR_VECTORISED(fill_pixels(dst, width, height, dst_stride, make));
}

// The return type cuts the constant to its low byte, so 0x180 gives 0x80.
uint8_t alpha_at(const uint8_t* plane, ptrdiff_t position, uint32_t constant) {
  return plane ? plane[position] : constant;
}

template <int SourceBytes, int... Order>
void prefix_alpha(uint8_t* dst, const uint8_t* src, const uint8_t* alpha_plane, uint32_t alpha, int32_t width,
                  int32_t height, int32_t dst_stride, int32_t src_stride, int32_t alpha_stride) {
  // Rows of three-byte pixels may have any length in bytes, so their stride must not be rounded.
  const ptrdiff_t src_step = SourceBytes == 4 ? whole_pixels(src_stride) : src_stride;
  fill_pixels(dst, width, height, dst_stride, [=](ptrdiff_t x, ptrdiff_t y) {
    return pixel{alpha_at(alpha_plane, y * alpha_stride + x, alpha),
                 src[y * src_step + SourceBytes * x + Order]...};
  });
}

}  // namespace

// constinit has the references bound before any dynamic initialiser runs, so start-up code
// elsewhere can call through them.
constinit pxcr_pixel32_reorder& pxcr_pixel32_swap_bytes13 = reorder<0, 3, 2, 1>;
constinit pxcr_pixel32_reorder& pxcr_pixel32_rotate_bytes = reorder<3, 0, 1, 2>;
constinit pxcr_pixel32_reorder& pxcr_pixel32_reverse_bytes = reorder<3, 2, 1, 0>;

constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_rgb24 = prefix_alpha<3, 0, 1, 2>;
constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_rgb24_reversed = prefix_alpha<3, 2, 1, 0>;
constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_low3 = prefix_alpha<4, 0, 1, 2>;
constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_low3_reversed = prefix_alpha<4, 2, 1, 0>;
constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_high3_reversed = prefix_alpha<4, 3, 2, 1>;
constinit pxcr_pixel32_add_alpha& pxcr_pixel32_alpha_replace = prefix_alpha<4, 1, 2, 3>;

void pxcr_pixel32_merge_planes(uint8_t* dst, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2,
                               const uint8_t* p3, uint32_t alpha, int32_t width, int32_t height,
                               int32_t dst_stride, int32_t plane_stride) {
  fill_pixels(dst, width, height, dst_stride, [=](ptrdiff_t x, ptrdiff_t y) {
    // One index serves all the planes, the alpha plane included, so they must share plane_stride.
    const ptrdiff_t at = y * plane_stride + x;
    return pixel{alpha_at(p3, at, alpha), p2[at], p1[at], p0[at]};
  });
}
