// How a DCT frame and its scans are divided into blocks and MCUs (T.81 A.1 and A.2).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "jpeg/decode/decoder.h"

struct jpeg_frame_geometry {
  int32_t width = 0, height = 0;         // in pixels
  jpeg_per_component<int32_t> h{}, v{};  // sampling factors, all 1 or more
  int32_t hmax = 1, vmax = 1;
  int32_t blocks_x = 0, blocks_y = 0;  // at full resolution
  int32_t mcus_x = 0, mcus_y = 0;      // of an interleaved scan; planes are padded to whole MCUs
};

// Nothing for a sampling factor of 0.
std::optional<jpeg_frame_geometry> jpeg_dec_frame_geometry(const jpeg_decoder& decoder);

// The columns and rows of component c that cover the frame (T.81 A.1.1). Its blocks hold more: the padding of
// the last MCU, which belongs to no picture.
int32_t jpeg_dec_component_width(const jpeg_frame_geometry& frame, int c);
int32_t jpeg_dec_component_height(const jpeg_frame_geometry& frame, int c);

// The sampling of the first three components.
jpeg_rate jpeg_dec_chroma_rate(const jpeg_decoder& decoder);

constexpr int JPEG_MAX_COMPONENT_BLOCKS = 10;  // in one MCU
constexpr int JPEG_MAX_MCU_BLOCKS = JPEG_MAX_COMPONENTS * JPEG_MAX_COMPONENT_BLOCKS;

// One block of an MCU. In MCU (m, n) it is block (m * h + x, n * v + y) of its component.
struct jpeg_mcu_block {
  int32_t k;  // the scan position
  int32_t h, v;
  int32_t x, y;
};

struct jpeg_scan_geometry {
  jpeg_per_component<int> component{};  // by scan position
  int32_t mcus_x = 0, mcus_y = 0;
  int32_t block_count = 0;
  std::array<jpeg_mcu_block, JPEG_MAX_MCU_BLOCKS> blocks{};

  std::span<const jpeg_mcu_block> mcu() const { return std::span(blocks).first(block_count); }
};

// For the current scan. Nothing when it names a component that the frame lacks, or its MCU is too large.
std::optional<jpeg_scan_geometry> jpeg_dec_scan_geometry(const jpeg_decoder& decoder,
                                                         const jpeg_frame_geometry& frame);

// Counts the MCUs of a scan into restart intervals.
struct jpeg_restart_counter {
  int32_t interval;  // 0 for none
  int32_t left = interval;

  // Call before each MCU: whether a restart marker precedes it.
  bool due() {
    if (interval == 0 || left-- > 0) return false;
    left = interval - 1;
    return true;
  }
};
