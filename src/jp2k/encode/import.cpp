// A tile is loaded in strips that stay in the cache from the import to the conversion to floats.
#include "jp2k/encode/import.h"

#include <algorithm>
#include <array>

#include "jp2k/engine/mct.h"

namespace {

// Of each component. Borrowing an image for less would show in the time.
constexpr int32_t STRIP_SAMPLES = 16384;

// The widest samples that cannot overflow in the reversible component transform, and in the fixed-point form.
constexpr int MAX_INTEGER_BITS = 28;
constexpr int MAX_REAL_BITS = 32 - JPC_FIXED_BITS;

struct component_source {
  const pxcr_image* image = nullptr;
  int32_t channel = 0;
  int64_t x0 = 0;  // the coordinates of the image's first sample
  int64_t y0 = 0;
  bool is_signed = false;
  uint32_t level_shift = 0;
  int range_bits = 0;  // a level-shifted sample is a signed number of this width
  int fraction_bits = 0;
};

component_source source_of(const jpc_encoding_tile& tile, const jpc_encoder_config& config,
                           const jp2k_encode_input& input, int32_t index) {
  const jp2k_comp_descriptor& descriptor = config.picture.components[index];
  const jpc_rect covered = jp2k_component_rect(
      input.mode & JP2K_MODE_TILE ? tile.rect : jpc_image_rect(config.picture.size), descriptor);
  const bool integer_mode = config.tiles.integer_mode;
  return {.image = jp2k_input_header(input, index),
          .channel = jp2k_input_channel(input, index),
          .x0 = covered.x0,
          .y0 = covered.y0,
          .is_signed = descriptor.is_signed,
          .level_shift = descriptor.is_signed ? 0 : 1u << (descriptor.precision - 1),
          .range_bits = std::min<int>(descriptor.precision, integer_mode ? MAX_INTEGER_BITS : MAX_REAL_BITS),
          .fraction_bits = integer_mode ? 0 : JPC_FIXED_BITS};
}

bool covers(const component_source& source, const jpc_rect& rect) {
  const pxcr_image* image = source.image;
  return image && jp2k_image_has_integer_channel(*image, source.channel) &&
         rect.x1 - source.x0 <= image->width && rect.y1 - source.y0 <= image->height;
}

// Stores sample(row, x) for the whole strip, and returns whether all were in range.
PXCR_INLINE bool store_strip(const jpc_sample_matrix& strip, const component_source& source, auto sample) {
  const uint32_t level_shift = source.level_shift;
  const uint32_t half_range = 1u << (source.range_bits - 1);
  const int fraction_bits = source.fraction_bits;
  const int32_t cols = strip.cols;
  uint32_t seen = 0;
  for (int32_t y = 0; y < strip.rows; ++y) {
    const uint8_t* row = pxcr_image_row(source.image, strip.y0 - source.y0 + y);
    int32_t* __restrict out = jpc_matrix_row(strip, y);
    for (ptrdiff_t x = 0; x < cols; ++x) {
      const uint32_t value = static_cast<uint32_t>(sample(row, x)) - level_shift;
      seen |= value + half_range;
      out[x] = static_cast<int32_t>(value << fraction_bits);
    }
  }
  return seen >> source.range_bits == 0;
}

int64_t first_element(const jpc_sample_matrix& strip, const component_source& source) {
  return (strip.x0 - source.x0) * source.image->channels + source.channel;
}

template <typename Element, int Channels>
bool import_interleaved(const jpc_sample_matrix& strip, const component_source& source) {
  const auto sample = [first = first_element(strip, source)](const uint8_t* row, ptrdiff_t x) {
    return reinterpret_cast<const Element*>(row)[first + x * Channels];
  };
  return PXCR_VECTORISED(store_strip(strip, source, sample));
}

template <typename Element>
bool import_elements(const jpc_sample_matrix& strip, const component_source& source) {
  switch (source.image->channels) {
    case 1: return import_interleaved<Element, 1>(strip, source);
    case 2: return import_interleaved<Element, 2>(strip, source);
    case 3: return import_interleaved<Element, 3>(strip, source);
    default: return import_interleaved<Element, 4>(strip, source);
  }
}

// In a signed component a set bit is -1.
bool import_bits(const jpc_sample_matrix& strip, const component_source& source) {
  const pxcr_image& image = *source.image;
  const int64_t first = image.bitoffset + first_element(strip, source);
  const int32_t one = source.is_signed ? -1 : 1;
  return store_strip(strip, source, [first, one, channels = image.channels](const uint8_t* row, ptrdiff_t x) {
    const int64_t bit = first + x * channels;
    return (row[bit >> 3] >> (7 - (bit & 7)) & 1) * one;
  });
}

// The component's sign decides how an element is read, not the image's type.
bool import_strip(const jpc_sample_matrix& strip, const component_source& source) {
  switch (pxcr_type_bits(source.image->type)) {
    case 1: return import_bits(strip, source);
    case 8: return (source.is_signed ? import_elements<int8_t> : import_elements<uint8_t>)(strip, source);
    case 16: return (source.is_signed ? import_elements<int16_t> : import_elements<uint16_t>)(strip, source);
    default: return import_elements<int32_t>(strip, source);
  }
}

struct strip_job {
  const jpc_sample_matrix& strip;
  component_source source;
  bool imported = false;
};

// A lent image is checked each time, since its owner may have changed it in between. Samples that are refused
// are no failure of the loan.
bool import_from_lent_image(const pxcr_image* image, void* job) {
  auto& [strip, source, imported] = *static_cast<strip_job*>(job);
  source.image = image;
  const jpc_rect rect{strip.x0, strip.y0, strip.x0 + strip.cols, strip.y0 + strip.rows};
  imported = covers(source, rect) && import_strip(strip, source);
  return true;
}

bool import_from_input(const jp2k_encode_input& input, int32_t component, strip_job job) {
  const jp2k_image_lender* lender = input.lender;
  if (!lender) return import_strip(job.strip, job.source);
  return lender->lend(lender->handle, jp2k_input_index(input, component), import_from_lent_image, &job) &&
         job.imported;
}

// Loads `Count` components of the same size, from `first` on.
template <int Count>
bool import_components(jpc_encoding_tile& tile, const jpc_encoder_config& config,
                       const jp2k_encode_input& input, int32_t first) {
  const jpc_rect rect = tile.components[first].rect;
  if (rect.empty()) return true;
  std::array<component_source, Count> sources;
  for (int i = 0; i < Count; ++i) {
    sources[i] = source_of(tile, config, input, first + i);
    if (!covers(sources[i], rect)) return false;
    if (!jpc_matrix_create(&tile.components[first + i].samples, rect.x0, rect.y0, rect.x1, rect.y1, false))
      return false;
  }

  const int64_t strip_rows = jpc_ceil_div(STRIP_SAMPLES, rect.width());
  std::array<jpc_sample_matrix, Count> strips;
  for (int64_t y = rect.y0; y < rect.y1; y += strip_rows) {
    for (int i = 0; i < Count; ++i) {
      strips[i] = jpc_matrix_view(tile.components[first + i].samples, rect.x0, y, rect.x1,
                                  std::min(y + strip_rows, rect.y1));
      if (!import_from_input(input, first + i, {strips[i], sources[i]})) return false;
    }
    if (!config.tiles.integer_mode) std::ranges::for_each(strips, jpc_matrix_to_float);
    if constexpr (Count == 3) {
      (config.tiles.mct == JPC_MCT_RCT ? jpc_mct_forward_rct : jpc_mct_forward_ict)(strips[0], strips[1],
                                                                                    strips[2]);
    }
  }
  return true;
}

}  // namespace

bool jpc_enc_import_samples(jpc_encoding_tile& tile, const jpc_encoder_config& config,
                            const jp2k_encode_input& input) {
  if (config.tiles.mct != JPC_MCT_NONE) return import_components<3>(tile, config, input, 0);
  for (int32_t index = 0; index < tile.components.size(); ++index) {
    if (!import_components<1>(tile, config, input, index)) return false;
  }
  return true;
}
