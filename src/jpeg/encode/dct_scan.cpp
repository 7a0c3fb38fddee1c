// The scan of a sequential DCT frame: from tiles of samples to quantised blocks, which are coded or counted.

#include <algorithm>
#include <span>
#include <utility>

#include "jpeg/encode/scans.h"
#include "jpeg/encode/tile.h"

namespace {

constexpr int MAX_MCU_BLOCKS = 6;
constexpr int MAX_TILE_BLOCKS = PXCR_MAX_CHANNELS * JPEG_ENC_TILE_WIDTH / 8;

struct mcu_block {
  int component;
  jpeg_enc_table_id table;
  int32_t x;  // within the component's share of the MCU
  int32_t y;
};

struct mcu_layout {
  int32_t width;
  int32_t height;
  int count = 0;
  std::array<mcu_block, MAX_MCU_BLOCKS> blocks{};  // in coding order
};

mcu_layout layout_of(const jpeg_encoder* encoder) {
  mcu_layout mcu{8 * encoder->h_samp, 8 * encoder->v_samp};
  for (int32_t y = 0; y < mcu.height; y += 8) {
    for (int32_t x = 0; x < mcu.width; x += 8) mcu.blocks[mcu.count++] = {0, JPEG_ENC_LUMINANCE, x, y};
  }
  for (int component = 1; component < encoder->ncomps; ++component) {
    mcu.blocks[mcu.count++] = {component, jpeg_enc_table_of(encoder, component), 0, 0};
  }
  return mcu;
}

// A quantiser's reciprocals, and the same widened, which spares the transform of 8-bit samples a conversion
// for each coefficient.
struct reciprocal_table {
  std::array<float, 64> single;
  std::array<double, 64> wide;
};

// The quantised DCT of the level-shifted samples.
void transform_block(pxcr_coef_block& block, const uint8_t* samples, const reciprocal_table& reciprocals) {
  pxcr_fdct8x8_u8_quantize(block.data(), samples, JPEG_ENC_TILE_WIDTH, reciprocals.wide.data());
}

void transform_block(pxcr_coef_block& block, const int16_t* samples, const reciprocal_table& reciprocals) {
  std::array<int16_t, 64> centred;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) centred[8 * y + x] = samples[y * JPEG_ENC_TILE_WIDTH + x] - 2048;
  }
  pxcr_fdct8x8_s16(block.data(), centred.data());
  pxcr_quantize8x8(block.data(), reciprocals.single.data());
}

// Calls visit(block, its place in the MCU) for the blocks of whole MCUs.
void for_each_block(const mcu_layout& mcu, auto blocks, auto visit) {
  for (auto next = blocks.begin(); next != blocks.end();) {
    for (int i = 0; i < mcu.count; ++i) visit(*next++, mcu.blocks[i]);
  }
}

template <typename Sample>
struct transform_state {
  jpeg_enc_tile<Sample> tile;
  std::array<pxcr_coef_block, MAX_TILE_BLOCKS> blocks;
  std::array<reciprocal_table, JPEG_ENC_TABLE_IDS> reciprocals;
  std::array<int16_t, PXCR_MAX_CHANNELS> previous_dc;
};

// The tile's blocks in coding order: quantised, with the DC difference as element 0. Each step runs over all
// of them before the next, so that no block waits for the one before it.
template <typename Sample>
std::span<const pxcr_coef_block> transform_tile(transform_state<Sample>& state, const mcu_layout& mcu,
                                                int32_t mcus) {
  const std::span<pxcr_coef_block> blocks(state.blocks.data(), mcus * mcu.count);
  pxcr_coef_block* next = blocks.data();
  for (int32_t column = 0; column < mcus; ++column) {
    for (const mcu_block& place : std::span(mcu.blocks.data(), mcu.count)) {
      const int32_t x = column * (place.component == 0 ? mcu.width : 8) + place.x;
      transform_block(*next++, &state.tile.planes[place.component][place.y][x],
                      state.reciprocals[place.table]);
    }
  }
  for_each_block(mcu, blocks, [&](pxcr_coef_block& block, const mcu_block& place) {
    block[0] -= std::exchange(state.previous_dc[place.component], block[0]);
  });
  return blocks;
}

// Calls consume(block, its table id) for every block of the frame.
template <typename Sample>
bool transform_samples(const jpeg_encoder* encoder, auto consume) {
  const auto state = heap_object_new<transform_state<Sample>>();
  if (!state) return false;
  for (int id = 0; id < JPEG_ENC_TABLE_IDS; ++id) {
    reciprocal_table& table = state->reciprocals[id];
    pxcr_quant_table_reciprocals(table.single.data(), encoder->quant[id].data());
    std::copy(table.single.begin(), table.single.end(), table.wide.begin());
  }
  const mcu_layout mcu = layout_of(encoder);
  const pxcr_image* image = encoder->image;
  for (int32_t y = 0; y < image->height && !encoder->out->failed; y += mcu.height) {
    for (int32_t x = 0; x < image->width; x += JPEG_ENC_TILE_WIDTH) {
      const int32_t mcus = jpeg_ceil_div(std::min(image->width - x, JPEG_ENC_TILE_WIDTH), mcu.width);
      jpeg_enc_fill_tile(state->tile, encoder, {x, y, mcus * mcu.width});
      for_each_block(
          mcu, transform_tile(*state, mcu, mcus),
          [&](const pxcr_coef_block& block, const mcu_block& place) { consume(block, place.table); });
    }
  }
  return true;
}

bool transform_frame(const jpeg_encoder* encoder, auto consume) {
  return encoder->flags & JPEG_ENC_WIDE ? transform_samples<int16_t>(encoder, consume)
                                        : transform_samples<uint8_t>(encoder, consume);
}

}  // namespace

// The blocks are not kept for the scan. Transforming them again costs about as much as faulting
// in the two bytes a sample that would hold them, and so the memory stays the same for any image.
bool jpeg_enc_dct_stats(const jpeg_encoder* encoder, jpeg_enc_statistics& statistics) {
  return transform_frame(encoder, [&](const pxcr_coef_block& block, jpeg_enc_table_id id) {
    jpeg_enc_count_block(statistics[id][JPEG_ENC_DC], statistics[id][JPEG_ENC_AC], block);
  });
}

bool jpeg_enc_dct_scan(const jpeg_encoder* encoder, jpeg_bitwriter* writer) {
  return transform_frame(encoder, [&](const pxcr_coef_block& block, jpeg_enc_table_id id) {
    jpeg_bitwriter_put_block(writer, block, encoder->dc_tables[id], encoder->ac_tables[id]);
  });
}
