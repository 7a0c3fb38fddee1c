// All that a JPEG-LS coder carries from one line to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/imaging.h"
#include "jpeg/ls/model.h"
#include "jpeg/ls/parameters.h"

// One component's line and the line above it. Samples of every depth are held in 16 bits, so one set of
// coders serves all. Each line has a margin sample before it and one after it.
struct jpegls_lines {
  uint16_t* above = nullptr;
  uint16_t* current = nullptr;
  int16_t* context_numbers = nullptr;  // room for what the coder works out ahead of the current line
  jpegls_run_index run;
};

struct jpegls_state {
  jpegls_parameters parameters{};
  jpegls_region_bounds region_bounds{};
  int32_t width = 0;
  std::array<jpegls_context, JPEGLS_REGULAR_CONTEXTS> contexts{};
  std::array<jpegls_interruption_context, 2> interruption_contexts{};
  std::array<jpegls_lines, PXCR_MAX_CHANNELS> components{};

  heap_array<uint16_t> line_storage{};
  heap_array<int16_t> number_storage{};
  heap_array<uint16_t> predictions{};  // room for those of one line, which only the encoder knows in advance

  // Decoding only: the bit position, in the reader's bits, where the first code that no encoder writes ends.
  size_t fault_end = SIZE_MAX;
};

// The state at the start of a scan of 1 to 4 components; null without memory.
heap_object<jpegls_state> jpegls_state_create(const jpegls_parameters& parameters, int32_t width,
                                              int32_t component_count);

// Forgets all that has been coded, as at a restart marker.
void jpegls_state_reset(jpegls_state& state);

// Makes the current line the line above, and sets the margins by T.87's edge rules (A.2.1).
void jpegls_begin_line(jpegls_lines& lines, int32_t width);
