// What a progressive frame keeps from one scan to the next: every coefficient, still quantised.
#pragma once

#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/decode/decoder.h"
#include "jpeg/decode/geometry.h"
#include "jpeg/decode/output_plan.h"

struct jpeg_coded_block {
  pxcr_coef_block coef;
  uint64_t nonzero;  // bit z says whether the AC coefficient at zig-zag position z is no longer zero
};

// One component's blocks in raster order, padded to whole MCUs. All zero until a scan fills them.
struct jpeg_coef_plane {
  jpeg_coded_block* blocks = nullptr;
  int32_t blocks_x = 0;

  // As it stood at the component's latest scan: its slot may since have been given to another component.
  jpeg_quant_table quant{};
  int32_t scans = 0;
};

struct jpeg_progressive_work {
  jpeg_frame_geometry frame;
  jpeg_output_plan plan;
  heap_array<jpeg_coded_block> store{};  // behind all the planes
  jpeg_per_component<jpeg_coef_plane> planes{};
};
