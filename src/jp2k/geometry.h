// Where tiles, resolutions, precincts and code blocks lie (ISO/IEC 15444-1 Annex B).
//
// Coordinates run from 0 to 2^32 - 1 and are held in 64 bits, so that no rounding and no shift by up to 32
// levels overflows.
#pragma once

#include <algorithm>
#include <cstdint>

#include "jp2k/jp2k.h"

// [x0, x1) x [y0, y1)
struct jpc_rect {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t x1 = 0;
  int64_t y1 = 0;

  constexpr int64_t width() const { return x1 - x0; }
  constexpr int64_t height() const { return y1 - y0; }
  constexpr bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const jpc_rect&) const = default;
};

constexpr jpc_rect jpc_rect_intersect(const jpc_rect& a, const jpc_rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

constexpr int64_t jpc_ceil_div(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }
constexpr int64_t jpc_ceil_shift(int64_t value, int shift) { return -(-value >> shift); }

// The samples that a component with these separations has within a rectangle of the reference grid.
constexpr jpc_rect jpc_rect_subsample(const jpc_rect& rect, int64_t xstep, int64_t ystep) {
  return {jpc_ceil_div(rect.x0, xstep), jpc_ceil_div(rect.y0, ystep), jpc_ceil_div(rect.x1, xstep),
          jpc_ceil_div(rect.y1, ystep)};
}

// The fields of a size record are the code stream's unsigned numbers.
constexpr int64_t jpc_grid_value(int32_t field) { return static_cast<uint32_t>(field); }

constexpr jpc_rect jpc_image_rect(const jp2k_size_params& size) {
  return {jpc_grid_value(size.xosize), jpc_grid_value(size.yosize), jpc_grid_value(size.xsize),
          jpc_grid_value(size.ysize)};
}

constexpr jpc_rect jpc_tile_rect(const jp2k_size_params& size, int32_t tile) {
  const int64_t width = jpc_grid_value(size.xtsize);
  const int64_t height = jpc_grid_value(size.ytsize);
  const int64_t x = jpc_grid_value(size.xtosize) + tile % size.nxtiles * width;
  const int64_t y = jpc_grid_value(size.ytosize) + tile / size.nxtiles * height;
  return jpc_rect_intersect({x, y, x + width, y + height}, jpc_image_rect(size));
}

// The size of a cell, as powers of two.
struct jpc_exponents {
  int width = 0;
  int height = 0;
};

// The cells that meet a rectangle, of a grid anchored at (0, 0). They are numbered in raster order.
struct jpc_cell_grid {
  jpc_exponents cell;
  int64_t first_column = 0;
  int64_t first_row = 0;
  int64_t across = 0;
  int64_t down = 0;

  // Cannot overflow for a rectangle whose samples fit in memory.
  constexpr int64_t count() const { return across * down; }
};

constexpr jpc_cell_grid jpc_cell_grid_over(const jpc_rect& rect, jpc_exponents cell) {
  if (rect.empty()) return {cell};
  const int64_t column = rect.x0 >> cell.width;
  const int64_t row = rect.y0 >> cell.height;
  return {cell, column, row, jpc_ceil_shift(rect.x1, cell.width) - column,
          jpc_ceil_shift(rect.y1, cell.height) - row};
}

// A whole cell, not clipped.
constexpr jpc_rect jpc_cell_rect(const jpc_cell_grid& grid, int64_t index) {
  const int64_t column = grid.first_column + index % grid.across;
  const int64_t row = grid.first_row + index / grid.across;
  return {column << grid.cell.width, row << grid.cell.height, (column + 1) << grid.cell.width,
          (row + 1) << grid.cell.height};
}

constexpr int jpc_resolution_band_count(int resolution) { return resolution == 0 ? 1 : 3; }

// Bands are numbered from the LL band on, then HL, LH and HH of each resolution in turn.
constexpr int jpc_resolution_first_band(int resolution) { return resolution == 0 ? 0 : 3 * resolution - 2; }

struct jpc_resolution_layout {
  jpc_cell_grid precincts;  // none in an empty resolution
  jpc_exponents group;      // a precinct as its bands see it
  jpc_exponents block;      // code blocks are never larger than that
  int levels_above = 0;     // the resolution is the tile component halved this often
};

// Above resolution 0 the precinct exponents must be at least 1.
constexpr jpc_resolution_layout jpc_lay_out_resolution(const jpc_rect& tile_component, int resolution_count,
                                                       int resolution, jpc_exponents precinct,
                                                       jpc_exponents block) {
  const int levels = resolution_count - 1 - resolution;
  const jpc_rect rect = jpc_rect_subsample(tile_component, int64_t{1} << levels, int64_t{1} << levels);
  const int halved = resolution == 0 ? 0 : 1;
  const jpc_exponents group = {precinct.width - halved, precinct.height - halved};
  return {jpc_cell_grid_over(rect, precinct),
          group,
          {std::min(block.width, group.width), std::min(block.height, group.height)},
          levels};
}

// The code blocks that one precinct has in one band; none where it misses the band.
struct jpc_precinct_layout {
  jpc_rect rect;  // in the band's coordinates
  jpc_cell_grid blocks;
};

constexpr jpc_precinct_layout jpc_lay_out_precinct(const jpc_resolution_layout& resolution,
                                                   const jpc_rect& band, int64_t precinct) {
  jpc_cell_grid groups = resolution.precincts;
  groups.cell = resolution.group;
  const jpc_rect rect = jpc_rect_intersect(jpc_cell_rect(groups, precinct), band);
  return {rect, jpc_cell_grid_over(rect, resolution.block)};
}

constexpr jpc_rect jpc_code_block_rect(const jpc_precinct_layout& precinct, int64_t block) {
  return jpc_rect_intersect(jpc_cell_rect(precinct.blocks, block), precinct.rect);
}
