/*
 * Checks the caller's options and turns them into the configuration that the encoder works from.
 * The picture must be set beforehand, as component precisions, tile size and raw size are read
 * from it. One path builds the tile settings both at the start and for a change between tiles, and
 * it begins with no overrides, so these must be set after it. The norms come last, because their
 * level count is the largest among defaults and overrides. Refused options print a reason and give
 * false, while excessive rates only draw a warning.
 */
#include "jp2k/encode/config.h"

#include <algorithm>
#include <functional>

#include "jp2k/util.h"

namespace {

constexpr int32_t MAX_LAYERS = 16384;
// Doubling the highest flag and taking 1 away gives a mask of that flag and all the bits below it.
// Bits above are dropped silently, not refused.
constexpr uint8_t KNOWN_CODE_BLOCK_STYLES = 2 * JPC_STYLE_SEGMENTATION - 1;

// Far beyond any file, and low enough for sums of sizes to be safe.
constexpr int64_t SIZE_LIMIT = int64_t{1} << 52;

// Gives false so that a check can report and return in one expression. The reason goes through
// "%s", so a percent sign in it would print as it stands.
bool refuse(const char* reason) {
  jp2k_report("%s", reason);
  return false;
}

bool jpc_enc_is_bilevel(const jpc_siz_component& component) { return component.precision <= 1; }

// Each exponent is checked alone before the sum. An exponent at the area limit passes the first
// test but fails the last, since the other one adds at least the minimum.
bool jpc_enc_check_code_blocks(int width_exp, int height_exp) {
  const auto valid = [](int exp) {
    return exp >= JPC_MIN_CODE_BLOCK_EXP && exp <= JPC_MAX_CODE_BLOCK_AREA_EXP;
  };
  if (!valid(width_exp)) {
    jp2k_report("invalid code block width %d\n", width_exp);
    return false;
  }
  if (!valid(height_exp)) {
    jp2k_report("invalid code block height %d %d\n", width_exp, height_exp);
    return false;
  }
  return width_exp + height_exp <= JPC_MAX_CODE_BLOCK_AREA_EXP || refuse("code block size too large\n");
}

// Of each 16-bit exponent only the low byte counts.
bool configure_component(jpc_encoder_component_config& component, const jp2k_comp_params& params,
                         bool integer_mode, bool bilevel) {
  // Bilevel samples are coded without any wavelet decomposition, whatever level count was asked
  // for.
  const uint8_t levels = bilevel ? 0 : params.maxlvls;
  const uint8_t block_width = params.cbwexpn;
  const uint8_t block_height = params.cbhexpn;
  const jpc_precinct_exps precinct{static_cast<uint8_t>(params.prcwexpn),
                                   static_cast<uint8_t>(params.prchexpn)};

  // Above resolution 0 a precinct is halved into its bands.
  const auto valid_precinct = [&](int exp) {
    // The same exponents serve every resolution. With levels present, an exponent of 0 would leave
    // -1 for the halved precincts, so the least is 1.
    return exp >= (levels > 0 ? 1 : 0) && exp <= JPC_MAX_PRECINCT_EXP;
  };
  if (!valid_precinct(precinct.width)) return refuse("invalid precinct width\n");
  if (!valid_precinct(precinct.height)) return refuse("invalid precinct height\n");
  if (!jpc_enc_check_code_blocks(block_width, block_height)) return false;
  // The byte 255 is what -1 becomes, that is, no resolution levels less one. This test must
  // precede the next, which would call it too many.
  if (levels == UINT8_MAX) return refuse("must be at least one resolution level\n");
  if (levels > JPC_MAX_LEVELS) return refuse("too many resolution levels\n");
  if (params.ngbits > JPC_MAX_GUARD_BITS) return refuse("invalid number of guard bits\n");

  // Nothing is stored until all the checks have passed, so a refusal leaves the component as it
  // came.
  jpc_block_coding& coding = component.coding;
  const bool largest_precincts =
      precinct.width == JPC_MAX_PRECINCT_EXP && precinct.height == JPC_MAX_PRECINCT_EXP;
  // A decoder assumes the largest precincts when the flag is absent, so their sizes need not be
  // written.
  coding.style = largest_precincts ? 0 : JPC_STYLE_PRECINCTS;
  coding.levels = levels;
  // The coding holds exponents as offsets from the minimum, which the check above keeps from going
  // below 0.
  coding.xcb = block_width - JPC_MIN_CODE_BLOCK_EXP;
  coding.ycb = block_height - JPC_MIN_CODE_BLOCK_EXP;
  coding.code_block_style = params.cbstyle & KNOWN_CODE_BLOCK_STYLES;
  coding.transform = integer_mode ? JPC_WAVELET_53 : JPC_WAVELET_97;
  coding.precincts.fill(precinct);
  component.guard_bits = params.ngbits;
  return true;
}

// The colour transform works sample by sample across three components, and the import takes the
// first one's rectangle for all three, so their descriptors must be equal.
bool components_can_be_mixed(std::span<const jp2k_comp_descriptor> components) {
  return components.size() == 3 && components[0] == components[1] && components[0] == components[2];
}

bool configure_layers(heap_array<int32_t>& layer_rates, const jp2k_params& params) {
  if (!params.ilrates || params.nilrates <= 0) return true;
  // The last layer has no rate in the list, so 16383 rates already make the 16384 layers allowed.
  if (params.nilrates >= MAX_LAYERS) return refuse("too many layers\n");
  layer_rates = heap_array_new<int32_t>(params.nilrates);
  if (!layer_rates) return false;
  std::transform(params.ilrates, params.ilrates + params.nilrates, layer_rates.begin(),
                 [](double rate) { return pxcr_saturate<int32_t>(rate * JPC_FIXED_ONE); });
  // The order is tested after the conversion to fixed point, so rates that are too close are
  // refused: 0.5 and 0.5004 both become 512. As the rates rise strictly, only the first can need
  // the test for a negative value.
  const bool increasing = std::ranges::adjacent_find(layer_rates, std::greater_equal()) == layer_rates.end();
  return (increasing && layer_rates[0] >= 0) ||
         refuse("intermediate layer rates must increase monotonically\n");
}

bool configure_tiles(jpc_encoder_tile_config& tiles, const jp2k_picture& picture,
                     const jp2k_encoder_options& options) {
  const jp2k_params& params = options.params;
  if (params.prgorder > JPC_CPRL) return refuse("invalid progression order\n");
  tiles.integer_mode = params.wavemode != 0;
  tiles.progression = params.prgorder;
  if (params.enablemct && components_can_be_mixed(picture.components)) {
    tiles.mct = tiles.integer_mode ? JPC_MCT_RCT : JPC_MCT_ICT;
  }
  // The defaults lose their levels only if every component is bilevel. In a mixed picture a
  // bilevel component keeps them unless it has an override.
  const bool bilevel = std::ranges::all_of(picture.components, jpc_enc_is_bilevel);
  tiles.overrides = heap_array_new<std::optional<jpc_encoder_component_config>>(picture.components.size());
  return tiles.overrides &&
         configure_component(tiles.defaults, options.default_comp_params, tiles.integer_mode, bilevel) &&
         configure_layers(tiles.layer_rates, params);
}

// A level whose input is one sample each way has nothing to decompose.
void drop_idle_levels(jpc_block_coding& coding, const jp2k_size_params& size) {
  // For an extent of 8 and 5 levels, the fifth level's input is ceil(8/16) = 1 and the fourth's is
  // ceil(8/8) = 1, so both go. The third's is ceil(8/4) = 2, so 3 levels stay.
  const int64_t extent = std::max(size.xtsize, size.ytsize);
  while (coding.levels > 0 && jpc_ceil_shift(extent, coding.levels - 1) == 1) --coding.levels;
}

int64_t jpc_enc_raw_size(const jp2k_picture& picture) {
  int64_t bytes = 0;
  for (const jp2k_comp_descriptor& component : picture.components) {
    const jpc_rect rect = jp2k_component_rect(jpc_image_rect(picture.size), component);
    // Capping the sample count before the multiplication keeps the product within 64 bits for any
    // precision below 2048. Each component's bits are rounded down to bytes: 100 by 100 samples of
    // 12 bits give 15000.
    const int64_t samples = std::min(rect.width() * rect.height(), SIZE_LIMIT);
    bytes = std::min(bytes + samples * component.precision / 8, SIZE_LIMIT);
  }
  return bytes;
}

// The rate is a fraction of the raw size. Without a rate above 0 the byte count holds.
int64_t jpc_enc_byte_budget(int64_t raw_size, int32_t bytes, double rate, int64_t box_bytes) {
  // Above 1 the raw size is returned whole, without taking off the boxes.
  if (rate > 1) return raw_size;
  const int64_t target = rate > 0 ? static_cast<int64_t>(rate * static_cast<double>(raw_size)) : bytes;
  // With a raw size of 100000, a rate of 0.25 and 85 bytes of boxes, 24915 bytes remain. The floor
  // of 0 also keeps a small target from coming out as -1, which would mean no limit.
  return std::max<int64_t>(target - box_bytes, 0);
}

bool exceeds_overall_rate(const jpc_encoder_config& config, int32_t layer_rate) {
  // Compares budget / raw size with layer rate / 1024 by cross-multiplying, so a raw size of 0
  // causes no division. Doubles are used because the integer products could pass 64 bits. A budget
  // of 25000 in 100000 is exceeded by a layer rate of 512, or 0.5.
  return config.byte_budget != JPC_UNLIMITED && static_cast<double>(config.byte_budget) * JPC_FIXED_ONE <
                                                    static_cast<double>(config.raw_size) * layer_rate;
}

void warn_of_large_rates(const jpc_encoder_config& config) {
  if (config.byte_budget > config.raw_size) {
    jp2k_report("warning: specified rate is unreasonably large (%u > %u)\n",
                static_cast<unsigned>(config.byte_budget), static_cast<unsigned>(config.raw_size));
  }
  for (int32_t layer = 0; layer < config.tiles.layer_rates.size(); ++layer) {
    if (!exceeds_overall_rate(config, config.tiles.layer_rates[layer])) continue;
    jp2k_report("warning: intermediate layer %d rate is greater than overall rate\n", layer);
  }
}

}  // namespace

bool jpc_enc_config_create(jpc_encoder_config& config, const jp2k_encoder_options& options,
                           int64_t box_bytes) {
  if (!configure_tiles(config.tiles, config.picture, options)) return false;
  config.tiles.coding_style = options.params.cstyle & (JPC_STYLE_SOP | JPC_STYLE_EPH);
  drop_idle_levels(config.tiles.defaults.coding, config.picture.size);

  config.raw_size = jpc_enc_raw_size(config.picture);
  if (options.bytes > 0 || options.rate > 0) {
    config.byte_budget = jpc_enc_byte_budget(config.raw_size, options.bytes, options.rate, box_bytes);
  } else if (!config.tiles.integer_mode) {
    // Real mode always gets a limit. Reversible coding without a size or rate stays unlimited.
    config.byte_budget = config.raw_size;
  }
  warn_of_large_rates(config);
  return true;
}

bool jpc_encode_tile_params(jpc_encoder_config& config, const jp2k_encoder_options& options) {
  // Built aside and moved in at the end, so that a refusal leaves the current settings alone. The
  // move also replaces the measured norms with empty ones.
  jpc_encoder_tile_config tiles;
  if (!configure_tiles(tiles, config.picture, options)) return false;
  // The byte budget belongs to the whole code stream and is not worked out again here, so a stream
  // begun without one cannot change to real mode.
  if (!tiles.integer_mode && config.byte_budget == JPC_UNLIMITED) {
    return refuse("jpc_encode_tile_params: cannot use real mode for lossless coding\n");
  }
  for (const int32_t rate : tiles.layer_rates) {
    if (!exceeds_overall_rate(config, rate)) continue;
    jp2k_report("warning: intermediate layer rates must be less than overall rate\n");
  }
  config.tiles = std::move(tiles);
  return true;
}

bool jpc_enc_set_component_override(jpc_encoder_config& config, int32_t component,
                                    const jp2k_comp_params& params) {
  jpc_encoder_tile_config& tiles = config.tiles;
  const bool bilevel = jpc_enc_is_bilevel(config.picture.components[component]);
  // The slot is filled before the parameters are checked, so after a refusal it holds an
  // unfinished configuration and has to be cleared. The component number must be within the
  // picture.
  if (configure_component(tiles.overrides[component].emplace(), params, tiles.integer_mode, bilevel))
    return true;
  jp2k_report("component no %d parameters modification failed, using default\n", component);
  std::ranges::fill(tiles.overrides, std::nullopt);
  return false;
}

bool jpc_enc_measure_norms(jpc_encoder_tile_config& tiles) {
  int levels = tiles.defaults.coding.levels;
  for (const std::optional<jpc_encoder_component_config>& component : tiles.overrides) {
    if (component) levels = std::max<int>(levels, component->coding.levels);
  }
  const int transform = tiles.integer_mode ? JPC_WAVELET_53 : JPC_WAVELET_97;
  // A failed measurement is recorded as 0 levels, so that no incomplete norms count as measured.
  tiles.norms.levels = jpc_measure_synthesis_norms(&tiles.norms.norms, {transform, levels}) ? levels : 0;
  return tiles.norms.levels == levels;
}
