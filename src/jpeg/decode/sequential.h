// What a sequential DCT frame keeps from one scan to the next.
#pragma once

#include "jpeg/decode/decoder.h"
#include "jpeg/decode/output_stage.h"

struct jpeg_sequential_work {
  jpeg_output_stage output;
  jpeg_per_component<bool> coded{};
};
