// The decoder handle: the caller's settings, and what outlives a pass over the input.
#pragma once

#include <cstdint>

#include "jp2k/decode/box_reader.h"
#include "jp2k/decode/budget.h"
#include "jp2k/jp2k.h"
#include "jp2k/stream.h"

struct jpc_decoding_limits {
  int32_t maxlyrs = 16384;
  int32_t maxlvls = 33;  // the highest resolution: one more than the caller's number
  int32_t maxpkts = -1;

  bool operator==(const jpc_decoding_limits&) const = default;
};

struct jp2k_decoder {
  jpc_stream_ptr stream;
  int32_t mode = JP2K_MODE_COMPOSITE;
  jpc_decoding_limits limits{};
  jpc_decoding_rate rate{};

  // From the main header. The tables are null until a pass has read one.
  jp2k_size_params size{};
  heap_array<jp2k_comp_params> comp_params{};
  heap_array<jp2k_tile_record> tile_table{};
  bool tile_table_done = false;  // a pass has reached EOC, so the tiles' byte totals are complete
  // Some encoders state one tile-part fewer than they write. Once a pass has met that, the declared counts
  // are ignored: each tile waits for its last tile-part as counted ahead, or else for the end of the code
  // stream.
  bool ignore_part_counts = false;

  jp2k_params params{};  // of the tile that was set up last

  jp2k_box_list box_list{};
  int32_t next_box = 0;
};

inline bool jp2k_is_composite(const jp2k_decoder& handle) { return !(handle.mode & JP2K_MODE_COMPONENT); }
inline bool jp2k_is_tiled(const jp2k_decoder& handle) { return handle.mode & JP2K_MODE_TILE; }

constexpr int jp2k_precision(const jp2k_comp_params& component) {
  return (component.depth & ~JP2K_DEPTH_SIGNED) + 1;
}

// The samples that a component has within a rectangle of the reference grid.
constexpr jpc_rect jp2k_component_rect(const jp2k_comp_params& component, const jpc_rect& area) {
  return jpc_rect_subsample(area, component.xstep, component.ystep);
}

// The narrowest image type for the component's samples, signed or not.
constexpr pxcr_type jp2k_component_type(const jp2k_comp_params& component) {
  const int precision = jp2k_precision(component);
  if (precision == 1) return PXCR_TYPE_BIT;
  if (precision <= 8) return PXCR_TYPE_U8;
  return precision <= 16 ? PXCR_TYPE_S16 : PXCR_TYPE_S32;
}
