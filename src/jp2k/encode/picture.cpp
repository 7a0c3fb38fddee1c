/*
 * Derives the complete picture from options that may be partly unset and from the first image,
 * then answers questions about its tiles. jp2k_encode_describe settles the component count,
 * describes each component and only then derives the grid, which divides by the first component's
 * steps. Each direction is worked out alone as an axis and written back to the size record once
 * both hold. The tile queries at the end rely on that finished record.
 */
#include "jp2k/encode/picture.h"

#include <algorithm>

#include "jp2k/util.h"

namespace {

// One direction of the grid. Sizes of 0 are still to be derived.
struct axis {
  // Wide fields keep sums and products of 32-bit options whole until derive_axis has checked their
  // range.
  int64_t end;
  int64_t origin;
  int64_t tile_size;
  int64_t tile_origin;
  int64_t tiles;
};

// Only -1 means unset for an origin. Other negative values pass through and are refused by
// derive_axis. At least one tile is assumed, so that the count can be a divisor.
axis make_axis(int32_t end, int32_t origin, int32_t tile_size, int32_t tile_origin, int32_t tiles) {
  constexpr int32_t NOT_SET = -1;
  return {end, origin == NOT_SET ? 0 : origin, tile_size, tile_origin == NOT_SET ? 0 : tile_origin,
          std::max(tiles, 1)};
}

// `samples` is the extent of the first image, which holds the whole picture or, in TILE mode, one tile.
bool derive_axis(axis& grid, int64_t samples, int64_t step, bool tile_mode) {
  if (std::min({grid.end, grid.origin, grid.tile_size, grid.tile_origin}) < 0) return false;
  if (tile_mode) {
    // The cap keeps the product with the tile count within 64 bits; a size that large fails the
    // INT32_MAX check below. An image 512 wide with step 1 and 3 tiles gives a tile size of 512
    // and, from tile origin 0, an end of 1536.
    if (grid.tile_size == 0 && grid.end == 0) grid.tile_size = std::min<int64_t>(step * samples, UINT32_MAX);
    if (grid.end == 0) grid.end = grid.tile_origin + grid.tile_size * grid.tiles;
  } else {
    // With origin 5, step 2 and 100 samples, the samples end at 3 + 100 = 103 and the derived end
    // is 206. A given end of 205 also rounds up to 103 and is accepted, while 204 is refused.
    const int64_t samples_end = jpc_ceil_div(grid.origin, step) + samples;
    if (grid.end == 0) grid.end = samples_end * step;
    if (jpc_ceil_div(grid.end, step) != samples_end) return false;
  }
  if (grid.end <= grid.origin || grid.end > INT32_MAX) return false;
  if (grid.tile_size == 0) grid.tile_size = jpc_ceil_div(grid.end - grid.tile_origin, grid.tiles);
  // Rounding the size up can leave fewer tiles than asked for: an extent of 9 in 4 tiles gives
  // size 3 and so 3 tiles. A tile origin at or beyond the end can make the size 0 or less; the
  // division is then skipped and first_tile_touches_image refuses the grid.
  if (grid.tile_size > 0) grid.tiles = jpc_ceil_div(grid.end - grid.tile_origin, grid.tile_size);
  return true;
}

// T.800 B.3
bool first_tile_touches_image(const axis& grid) {
  // An image origin of 100 with tiles of 64 from 0 fails, as the first tile would end at 64 and
  // hold nothing.
  return grid.tile_origin <= grid.origin && grid.tile_origin + grid.tile_size > grid.origin;
}

bool jp2k_encode_derive_grid(jp2k_size_params& size, const pxcr_image& image, const jpc_siz_component& first,
                             bool tile_mode) {
  axis x = make_axis(size.xsize, size.xosize, size.xtsize, size.xtosize, size.nxtiles);
  axis y = make_axis(size.ysize, size.yosize, size.ytsize, size.ytosize, size.nytiles);
  if (!derive_axis(x, image.width, first.x_sampling, tile_mode)) return false;
  if (!derive_axis(y, image.height, first.y_sampling, tile_mode)) return false;
  if (!first_tile_touches_image(x) || !first_tile_touches_image(y)) {
    jp2k_report("invalid tile grid offset (%u, %u)\n", static_cast<unsigned>(x.tile_origin),
                static_cast<unsigned>(y.tile_origin));
    return false;
  }
  // Nothing is cut here: the end is at most INT32_MAX, and the checks above bound the rest.
  const auto field = [](int64_t value) { return static_cast<int32_t>(value); };
  size = {field(x.end),       field(y.end),       field(x.origin),      field(y.origin),
          field(x.tile_size), field(y.tile_size), field(x.tile_origin), field(y.tile_origin),
          size.csize,         field(x.tiles),     field(y.tiles)};
  // The counts are still 64-bit here, so their product cannot overflow before it is compared.
  return x.tiles * y.tiles <= JPC_MAX_TILES;
}

uint8_t depth_of_type(pxcr_type type) {
  switch (type) {
    case PXCR_TYPE_S16: return JP2K_DEPTH_SIGNED | (16 - 1);
    // The most for which the wavelet's gain and two guard bits still leave a magnitude within 31 bits.
    case PXCR_TYPE_S32: return JP2K_DEPTH_SIGNED | (27 - 1);
    default: return pxcr_type_bits(type) - 1;
  }
}

bool describe_component(jp2k_comp_descriptor& component, const jp2k_comp_params& params,
                        const pxcr_image& image) {
  // Depth is held as bits less one, with the sign as a flag: 7 means 8 unsigned bits.
  const uint8_t depth = params.depth == JP2K_DEPTH_OF_IMAGE ? depth_of_type(image.type) : params.depth;
  component.precision = (depth & ~JP2K_DEPTH_SIGNED) + 1;
  component.is_signed = depth & JP2K_DEPTH_SIGNED;
  component.x_sampling = params.xstep;
  component.y_sampling = params.ystep;
  component.width = image.width;
  component.height = image.height;
  return params.xstep != 0 && params.ystep != 0 && component.precision < 32;
}

// 0 when the size record contradicts the image.
int32_t count_components(int32_t csize, const pxcr_image& first, int32_t mode) {
  if (mode & JP2K_MODE_COMPONENT) return csize;
  // A size of 0 or 1 counts as not given. For a three-channel image 0, 1 and 3 all yield 3, and 4
  // yields 0, which the caller refuses.
  return csize <= 1 || csize == first.channels ? first.channels : 0;
}

}  // namespace

bool jp2k_encode_check_steps(const jp2k_picture& picture) {
  const jp2k_comp_descriptor& first = picture.components[0];
  return std::ranges::all_of(picture.components, [&](const jp2k_comp_descriptor& component) {
    return component.x_sampling == first.x_sampling && component.y_sampling == first.y_sampling;
  });
}

bool jp2k_encode_describe(jp2k_picture& picture, const jp2k_encoder_options& options,
                          const jp2k_encode_input& input) {
  const bool separate_images = input.mode & JP2K_MODE_COMPONENT;
  const bool tile_mode = input.mode & JP2K_MODE_TILE;
  const pxcr_image* first = jp2k_input_header(input, 0);
  if (!first) return false;
  jp2k_size_params& size = picture.size = options.size;
  size.csize = count_components(size.csize, *first, input.mode);
  if (size.csize < 1 || size.csize > JPC_MAX_COMPONENTS) return false;

  picture.components = heap_array_new<jp2k_comp_descriptor>(size.csize);
  if (!picture.components) return false;
  for (int32_t index = 0; index < size.csize; ++index) {
    const pxcr_image* image = jp2k_input_header(input, index);
    if (!image || (separate_images && image->channels != 1)) return false;
    if (!describe_component(picture.components[index], jp2k_encode_comp_options(options, index), *image))
      return false;
  }
  // Channels of one image share its width and height, so unequal steps would place them on grids
  // of different extent.
  if (!separate_images && !jp2k_encode_check_steps(picture)) return false;
  if (!jp2k_encode_derive_grid(size, *first, picture.components[0], tile_mode)) return false;
  if (!tile_mode) return true;
  for (jp2k_comp_descriptor& component : picture.components) {
    // A call in TILE mode brings one tile, so the extent of a whole tile replaces that of the
    // image: 512 with step 2 gives 256.
    component.width = jpc_ceil_div(size.xtsize, component.x_sampling);
    component.height = jpc_ceil_div(size.ytsize, component.y_sampling);
  }
  return true;
}

bool jp2k_tile_has_samples(const jp2k_picture& picture, int32_t tile) {
  const jpc_rect rect = jpc_tile_rect(picture.size, tile);
  return std::ranges::any_of(picture.components, [&](const jp2k_comp_descriptor& component) {
    return !jp2k_component_rect(rect, component).empty();
  });
}

// Compares samples and not grid positions, so a tile followed only by tiles without samples counts
// as last too.
bool jp2k_encode_last_tile(const jp2k_picture& picture, int32_t tile) {
  const jpc_rect rect = jpc_tile_rect(picture.size, tile);
  return std::ranges::all_of(picture.components, [&](const jp2k_comp_descriptor& component) {
    const jpc_rect part = jp2k_component_rect(rect, component);
    const jpc_rect whole = jp2k_component_rect(jpc_image_rect(picture.size), component);
    return part.x1 == whole.x1 && part.y1 == whole.y1;
  });
}
