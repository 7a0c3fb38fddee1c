/*
 * Sets up, resets and advances the sample lines and contexts that a coder works on. Creation
 * points each component at two padded rows of one shared buffer, then ends in a reset, which reads
 * the parameters and so must follow them. After that, jpegls_begin_line has to run before each
 * line is filled; it swaps the two rows instead of copying.
 */
#include "jpeg/ls/state.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t MARGINS = 2;

// Stated thresholds need not be in order. Where two regions then overlap, the higher one holds.
jpegls_region_bounds region_bounds_of(const jpegls_parameters& parameters) {
  // Lowered from the top down into rising order, because jpegls_region counts the bounds that a
  // magnitude reaches. T1 3, T2 7, T3 5 with NEAR 0 give 1, 3, 5, 5, so a gradient of 5 falls in
  // region 4.
  const auto fourth = static_cast<uint16_t>(parameters.t3);
  const auto third = std::min<uint16_t>(parameters.t2, fourth);
  const auto second = std::min<uint16_t>(parameters.t1, third);
  const auto first = std::min<uint16_t>(parameters.near + 1, second);
  return {first, second, third, fourth};
}

void jpegls_init_contexts(jpegls_state& state) {
  const uint32_t a = std::max(2, (state.parameters.range + 32) / 64);
  // Regular coding reads k before the first update, so it must fit A from the start: a range of
  // 256 gives A 4 and k 2.
  state.contexts.fill({.a = a, .k = static_cast<int16_t>(jpegls_golomb_parameter(1, a))});
  state.interruption_contexts.fill({.a = a});
}

}  // namespace

heap_object<jpegls_state> jpegls_state_create(const jpegls_parameters& parameters, int32_t width,
                                              int32_t component_count) {
  heap_object<jpegls_state> state = heap_object_new<jpegls_state>();
  if (!state) return nullptr;
  const int32_t pitch = width + MARGINS;
  state->line_storage = heap_array_new<uint16_t>(component_count, 2, pitch);
  state->number_storage = heap_array_new<int16_t>(component_count, width);
  state->predictions = heap_array_new<uint16_t>(width);
  if (!state->line_storage || !state->number_storage || !state->predictions) return nullptr;

  state->parameters = parameters;
  state->region_bounds = region_bounds_of(parameters);
  state->width = width;
  for (int32_t c = 0; c < component_count; ++c) {
    jpegls_lines& lines = state->components[c];
    // The 1 leaves room for index -1, the margin before the line.
    lines.above = &state->line_storage[2 * c * pitch + 1];
    lines.current = lines.above + pitch;
    lines.context_numbers = &state->number_storage[c * width];
  }
  jpegls_state_reset(*state);
  return state;
}

void jpegls_state_reset(jpegls_state& state) {
  jpegls_init_contexts(state);
  std::fill(state.line_storage.begin(), state.line_storage.end(), 0);
  for (jpegls_lines& lines : state.components) lines.run = {};
}

void jpegls_begin_line(jpegls_lines& lines, int32_t width) {
  std::swap(lines.above, lines.current);
  // Both margins copy from the new line above, so the swap comes first. above[-1] keeps what it
  // was given as the current line's margin.
  lines.above[width] = lines.above[width - 1];
  lines.current[-1] = lines.above[0];
}
