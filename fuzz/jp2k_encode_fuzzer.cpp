// Arbitrary settings and pictures give a refusal or a file that decodes: exactly where nothing limits it, and
// within its byte count where the headers fit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "support/jp2k_encoding.h"

namespace {

// Aborting is what makes the fuzzer record an input as a failure.
void require(bool holds) {
  if (!holds) std::abort();
}

// Mostly from the range, and now and then any byte.
uint8_t pick(FuzzedDataProvider& input, int low, int high) {
  // A first byte of 255 lets the next one through unchanged, so callers must cope with values
  // outside the range. Otherwise the byte is folded in: 10 for the range 0 to 7 gives 2.
  const uint8_t choice = input.ConsumeIntegral<uint8_t>();
  return choice == UINT8_MAX ? input.ConsumeIntegral<uint8_t>() : low + choice % (high - low + 1);
}

void pick_coding(FuzzedDataProvider& input, jp2k_comp_params& coding) {
  coding.maxlvls = pick(input, 0, 7);
  coding.cbwexpn = pick(input, 2, 6);
  coding.cbhexpn = pick(input, 2, 6);
  coding.cbstyle = pick(input, 0, 63);
  // Counting down from 16 makes small input bytes mean large precincts: a byte of 0 picks 1 and so
  // gives 15.
  coding.prcwexpn = 16 - pick(input, 1, 15);
  coding.prchexpn = 16 - pick(input, 1, 15);
  coding.ngbits = pick(input, 2, 7);
}

// All that may change between tiles.
void pick_tile_settings(FuzzedDataProvider& input, jp2k_settings& settings) {
  settings.params = {pick(input, 0, 1), !input.ConsumeBool(), pick(input, 0, 7), pick(input, 0, 4)};
  // The remainder caps the layers at 7 when `pick` lets an arbitrary byte through.
  settings.layer_rates.resize(pick(input, 0, 3) % 8);
  double rate = 0;
  // Rates accumulate from layer to layer: picks of 20 and 50 give 0.1 and then 0.35.
  for (double& layer_rate : settings.layer_rates) layer_rate = rate += pick(input, 1, 100) / 200.0;
  pick_coding(input, settings.coding);
  // Only overrides that exist already are changed, so they must be in place before this is called.
  for (auto& [index, coding] : settings.overrides) pick_coding(input, coding);
}

void pick_samples(FuzzedDataProvider& input, jp2k_comp_params& coding) {
  coding.depth = input.ConsumeIntegralInRange(0, 30) | (input.ConsumeBool() ? JP2K_DEPTH_SIGNED : 0);
  // An arbitrary byte from `pick` may be 0, which is raised to 1.
  coding.xstep = std::max<uint8_t>(pick(input, 1, 3), 1);
  coding.ystep = std::max<uint8_t>(pick(input, 1, 3), 1);
}

jp2k_settings pick_settings(FuzzedDataProvider& input) {
  jp2k_settings settings{input.ConsumeIntegralInRange(0, 3)};
  const int64_t x0 = pick(input, 0, 7), y0 = pick(input, 0, 7);
  const jpc_rect picture{x0, y0, x0 + input.ConsumeIntegralInRange(1, 48),
                         y0 + input.ConsumeIntegralInRange(1, 48)};
  const int32_t components = input.ConsumeIntegralInRange(1, 4);
  settings.size =
      jp2k_grid(components, picture, input.ConsumeBool() ? input.ConsumeIntegralInRange(5, 32) : 0);
  settings.bytes = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, 5000) : 0;
  pick_samples(input, settings.coding);
  for (int32_t c = 0; c < components; ++c) {
    if (!input.ConsumeBool()) continue;
    // The override starts as a copy of the common coding, samples included; its depth and steps
    // may differ only in component mode.
    jp2k_comp_params& coding = settings.overrides[c] = settings.coding;
    if (settings.mode & JP2K_MODE_COMPONENT) pick_samples(input, coding);
  }
  pick_tile_settings(input, settings);
  return settings;
}

// The input's remaining bytes become the top bits of the first samples.
std::vector<jp2k_plane> pick_planes(FuzzedDataProvider& input, const jp2k_settings& settings) {
  std::vector<jp2k_plane> planes = jp2k_test_planes(settings);
  for (jp2k_plane& plane : planes) {
    for (int32_t& sample : plane.samples) {
      // Once the input runs out, the remaining samples keep their values from the test planes.
      if (input.remaining_bytes() == 0) return planes;
      // Repeating the byte fills all 32 bits before the shift: 0xAB at a precision of 12 becomes
      // 0xABA.
      sample = input.ConsumeIntegral<uint8_t>() * 0x01010101u >> (32 - plane.precision);
      // Moves the range to be centred on zero: at 8 bits, 0 to 255 becomes -128 to 127.
      if (plane.is_signed) sample -= 1 << (plane.precision - 1);
    }
  }
  return planes;
}

// `later`, unless null, takes over from the second tile on. Empty after a refusal.
byte_string encode(const std::vector<jp2k_plane>& planes, const jp2k_settings& settings,
                   const jp2k_settings* later) {
  jp2k_encoding encoding;
  require(encoding.apply(settings));
  // Outside tile mode a single call takes the whole image, so `later` never comes into play there.
  const int32_t calls = settings.mode & JP2K_MODE_TILE ? settings.size.nxtiles * settings.size.nytiles : 1;
  for (int32_t tile = 0; tile < calls; ++tile) {
    if (later && tile == 1) require(encoding.apply(*later));
    if (!encoding.encode(jp2k_input_images(planes, settings, tile), tile)) return {};
  }
  return encoding.stream.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  jp2k_settings settings = pick_settings(input);
  // A copy, so that the grid, byte count and sample formats stay the same and only the tile
  // settings can differ.
  jp2k_settings later = settings;
  const bool changes = input.ConsumeBool();
  if (changes) pick_tile_settings(input, later);
  const std::vector<jp2k_plane> planes = pick_planes(input, settings);
  // A component may have no samples at all on a small picture with wide steps; such cases are
  // passed over.
  if (std::ranges::any_of(planes, [](const jp2k_plane& plane) { return plane.rect.empty(); })) return 0;

  const byte_string file = encode(planes, settings, changes ? &later : nullptr);
  if (file.empty()) return 0;
  const std::vector<jp2k_plane> decoded = jp2k_decoded_planes(file);
  require(decoded.size() == planes.size());
  // With wavemode 0 the samples are not compared, only the number of planes above.
  if (settings.bytes == 0) require(settings.params.wavemode == 0 || decoded == planes);
  if (settings.bytes > 0 && !changes && std::ssize(file) > settings.bytes) {
    // A file over its limit is accepted only if the headers force it. Encoding again with a limit
    // of 1 byte shows how small the file can get: for a limit of 100 and a file of 180, that
    // result must still exceed 100. A refusal gives size 0 and so aborts as well.
    const int32_t limit = std::exchange(settings.bytes, 1);
    require(std::ssize(encode(planes, settings, nullptr)) > limit);
  }
  return 0;
}
