/*
 * Writes decoded planes into the destination images. jpc_dec_tile_output groups the planes into
 * jobs, one per image, and runs each through store, directly or by way of the lender's callback.
 * store checks the room and picks the element type; then whole pixels are written at once if the
 * planes cover all channels at the same place, and single samples otherwise. Each sample is
 * clamped and shifted by stored_value on either path.
 */
#include "jp2k/decode/output.h"

#include <algorithm>
#include <array>

namespace {

// Samples are decoded as signed numbers; those of an unsigned component are then raised by half their range.
struct sample_range {
  int32_t lowest;
  int32_t highest;
  uint32_t level_shift;
};

// For 8 bits, half is 128: samples are held to -128..127, and an unsigned component is raised by
// 128 to 0..255. At 32 bits half is 2^31, which is why it is unsigned. The precision must be 1 to
// 32.
sample_range range_of(const jp2k_comp_params& component) {
  const uint32_t half = 1U << (jp2k_precision(component) - 1);
  return {static_cast<int32_t>(-half), static_cast<int32_t>(half - 1),
          component.depth & JP2K_DEPTH_SIGNED ? 0 : half};
}

// An element that is narrower than the component takes its low bits.
PXCR_INLINE uint32_t stored_value(int32_t sample, sample_range range) {
  // The clamp comes before the shift, so an unsigned 8-bit sample of 300 becomes 127 and then 255.
  // The sum is unsigned: -128 + 128 wraps to 0, and a negative signed sample keeps its two's
  // complement bits.
  return std::min(std::max(sample, range.lowest), range.highest) + range.level_shift;
}

// Planes that go to one image, in consecutive channels unless there is but one.
struct store_job {
  // The planes are borrowed from the caller of jpc_dec_tile_output, and one range serves them all.
  std::span<const jpc_output_plane> planes;
  bool composite;
  sample_range range;

  int32_t channel(const jpc_output_plane& plane) const { return composite ? plane.component : 0; }
};

// The matrix's own origin is its position in the image; the far edges are exclusive, as
// jp2k_image_has_room expects.
jpc_rect place_of(const jpc_output_plane& plane) {
  const jpc_sample_matrix& samples = plane.samples;
  return {samples.x0, samples.y0, samples.x0 + samples.cols, samples.y0 + samples.rows};
}

// Whole pixels, so that the stores are contiguous and vectorise.
template <typename Element, int Channels>
PXCR_INLINE void put_pixels(Element* __restrict row, std::array<const int32_t*, Channels> sources,
                            int32_t count, sample_range range) {
  for (ptrdiff_t x = 0; x < count; ++x) {
    for (int c = 0; c < Channels; ++c) row[x * Channels + c] = stored_value(sources[c][x], range);
  }
}

// Needs what fills_whole_pixels has checked: as many planes as channels, all with the first one's
// place. Plane c goes to channel c whatever its component number, so the planes must come in
// channel order.
template <typename Element, int Channels>
void store_pixels(const pxcr_image* image, const store_job& job) {
  const jpc_sample_matrix& first = job.planes[0].samples;
  for (int32_t y = 0; y < first.rows; ++y) {
    std::array<const int32_t*, Channels> sources;
    for (int c = 0; c < Channels; ++c) sources[c] = jpc_matrix_row(job.planes[c].samples, y);
    // Counted in elements, not bytes: a plane that starts at x0 = 64 in a 3-channel image begins
    // 192 elements into the row.
    Element* row = pxcr_image_row<Element>(image, first.y0 + y) + first.x0 * Channels;
    PXCR_VECTORISED(put_pixels<Element, Channels>(row, sources, first.cols, job.range));
  }
}

// One sample at a time, through put(row, index of the element in the row, value).
void store_samples(const pxcr_image* image, const store_job& job, auto put) {
  for (const jpc_output_plane& plane : job.planes) {
    const jpc_sample_matrix& samples = plane.samples;
    for (int32_t y = 0; y < samples.rows; ++y) {
      uint8_t* row = pxcr_image_row(image, samples.y0 + y);
      const int32_t* source = jpc_matrix_row(samples, y);
      // Channels are interleaved: pixel 5, channel 2 of 3 is element 17.
      for (int32_t x = 0; x < samples.cols; ++x)
        put(row, (samples.x0 + x) * image->channels + job.channel(plane), stored_value(source[x], job.range));
    }
  }
}

// Bits run from the highest in each byte, and the image may start inside one. With an offset of 3,
// element 10 is bit 13: byte 1, mask 0x04. The other bits of the byte are kept, as they may belong
// to neighbouring pixels.
void store_bits(const pxcr_image* image, const store_job& job) {
  store_samples(image, job, [offset = image->bitoffset](uint8_t* row, int64_t index, uint32_t value) {
    const int64_t bit = offset + index;
    const int mask = 0x80 >> (bit & 7);
    row[bit >> 3] = (row[bit >> 3] & ~mask) | (value & 1 ? mask : 0);
  });
}

// With fewer planes than channels, the channels left over must keep their contents, so whole
// pixels cannot be written.
bool fills_whole_pixels(const pxcr_image* image, const store_job& job) {
  const auto beside_first = [&](const jpc_output_plane& plane) {
    return place_of(plane) == place_of(job.planes[0]);
  };
  return std::ssize(job.planes) == image->channels && std::ranges::all_of(job.planes, beside_first);
}

template <typename Element>
void store_elements(const pxcr_image* image, const store_job& job) {
  // Indexed by the channel count less one, so that the inner loop of put_pixels has a length fixed
  // at compile time.
  constexpr std::array by_channels = {store_pixels<Element, 1>, store_pixels<Element, 2>,
                                      store_pixels<Element, 3>, store_pixels<Element, 4>};
  if (fills_whole_pixels(image, job)) return by_channels[image->channels - 1](image, job);
  // The assignment narrows the value to the element: 0x1FF stored in 8 bits leaves 0xFF.
  store_samples(image, job, [](uint8_t* row, int64_t index, uint32_t value) {
    reinterpret_cast<Element*>(row)[index] = value;
  });
}

// A lent image need not be what its header promised, so the room is checked here.
bool store(const pxcr_image* image, void* argument) {
  const store_job& job = *static_cast<const store_job*>(argument);
  const auto fits = [&](const jpc_output_plane& plane) {
    return jp2k_image_has_room(image, job.channel(plane), place_of(plane));
  };
  // All planes are checked before the first write, so a refused job leaves the image unchanged.
  if (!std::ranges::all_of(job.planes, fits)) return false;
  switch (image->type) {
    case PXCR_TYPE_BIT: store_bits(image, job); break;
    case PXCR_TYPE_U8: store_elements<uint8_t>(image, job); break;
    case PXCR_TYPE_S32: store_elements<uint32_t>(image, job); break;
    // Takes the 16-bit types; floating-point images have been refused by jp2k_image_has_room.
    default: store_elements<uint16_t>(image, job); break;
  }
  return true;
}

}  // namespace

int jpc_dec_tile_output(const jp2k_decoder& handle, const jp2k_output& output,
                        std::span<const jpc_output_plane> planes) {
  const bool composite = jp2k_is_composite(handle);
  // Three planes make one job in COMPOSITE mode and three otherwise. With no planes the step would
  // be 0, but the loop is then not entered.
  const size_t per_image = composite ? planes.size() : 1;
  for (size_t first = 0; first < planes.size(); first += per_image) {
    const int32_t component = planes[first].component;
    // The first plane's component gives the range for the whole job, so composite components must
    // be alike in depth.
    store_job job = {planes.subspan(first, per_image), composite, range_of(handle.comp_params[component])};
    const int32_t index = composite ? 0 : component;
    // The job is on the stack, so the lender must call store before lend returns and not keep the
    // pointer.
    const bool stored = output.lender ? output.lender->lend(output.lender->handle, index, store, &job)
                                      : store(output.images[index], &job);
    // Images stored before a failure keep their new samples.
    if (!stored) return -1;
  }
  return 0;
}
