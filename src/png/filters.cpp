// Filtering knows all its neighbours beforehand, so it is a plain loop over bytes. Undoing it needs the pixel
// to the left first: there a vector holds one pixel, of whatever size, and the time goes with the length of
// the chain from one pixel to the next.

#include "png/filters.h"

#include <cstring>

namespace {

// The standard's three distances come down to where 3c - a - b lies between a and b, which gives the same
// choice, ties included, in half the steps.
template <typename T>
PXCR_INLINE T paeth(T left, T above, T upper_left) {
  const T threshold = 3 * upper_left - above - left;
  const T low = left < above ? left : above;
  const T high = left < above ? above : left;
  const T unless_high = threshold < high ? upper_left : low;
  return low < threshold ? unless_high : high;
}

// For a 16-bit number or a vector of them.
template <png_filter Filter, typename T>
PXCR_INLINE T predict(T left, T above, T upper_left) {
  if constexpr (Filter == PNG_NO_FILTER) return T{};
  if constexpr (Filter == PNG_SUB) return left;
  if constexpr (Filter == PNG_UP) return above;
  if constexpr (Filter == PNG_AVERAGE) return (left + above) >> 1;
  if constexpr (Filter == PNG_PAETH) return paeth(left, above, upper_left);
}

using pixel_bytes = pxcr_lanes<uint8_t, PNG_ROW_MARGIN>;
using pixel_lanes = pxcr_lanes<int16_t, PNG_ROW_MARGIN>;

PXCR_INLINE pixel_lanes load_pixel(const uint8_t* src) {
  pixel_bytes bytes;
  std::memcpy(&bytes, src, sizeof bytes);
  return __builtin_convertvector(bytes, pixel_lanes);
}

PXCR_INLINE void store_pixel(uint8_t* dst, pixel_lanes pixel) {
  const auto bytes = __builtin_convertvector(pixel, pixel_bytes);
  std::memcpy(dst, &bytes, sizeof bytes);
}

// The lanes beyond a pixel compute nonsense, which the next pixel overwrites or the margin takes.
template <png_filter Filter>
PXCR_INLINE void unfilter(uint8_t* row, const uint8_t* residuals, const uint8_t* prev_row, int64_t count,
                          int32_t step) {
  pixel_lanes left{};
  pixel_lanes upper_left{};
  for (int64_t i = 0; i < count; i += step) {
    const pixel_lanes above = load_pixel(prev_row + i);
    left = (load_pixel(residuals + i) + predict<Filter>(left, above, upper_left)) & 255;
    store_pixel(row + i, left);
    upper_left = above;
  }
}

template <png_filter Filter>
void unfilter_row(const png_row_pair& rows, const uint8_t* residuals) {
  PXCR_VECTORISED(unfilter<Filter>(rows.row, residuals, rows.prev_row, rows.row_bytes, rows.bytes_per_pixel));
}

template <png_filter Filter>
PXCR_INLINE void filter(uint8_t* __restrict residuals, const uint8_t* row, const uint8_t* prev_row,
                        int64_t count, int32_t step) {
  for (int64_t i = 0; i < count; ++i) {
    residuals[i] = row[i] - predict<Filter, int16_t>(row[i - step], prev_row[i], prev_row[i - step]);
  }
}

template <png_filter Filter>
void filter_row(const png_row_pair& rows, uint8_t* residuals) {
  PXCR_VECTORISED(filter<Filter>(residuals, rows.row, rows.prev_row, rows.row_bytes, rows.bytes_per_pixel));
}

constexpr std::array row_filters = {filter_row<PNG_NO_FILTER>, filter_row<PNG_SUB>, filter_row<PNG_UP>,
                                    filter_row<PNG_AVERAGE>, filter_row<PNG_PAETH>};

}  // namespace

png_row_pair png_row_pair_new(const png_header& header) {
  const int64_t pitch = png_row_bytes(header, header.width) + 2 * PNG_ROW_MARGIN;
  png_row_pair rows{.storage = heap_array_zeroed<uint8_t>(2, pitch)};
  if (!rows.storage) return rows;
  rows.row = &rows.storage[PNG_ROW_MARGIN];
  rows.prev_row = rows.row + pitch;
  rows.bytes_per_pixel = png_row_bytes(header, 1);
  return rows;
}

void png_start_pass(png_row_pair& rows, int32_t row_bytes) {
  // Before the first pass the rows are still clear, and untouched they cost no memory.
  if (rows.row_bytes > 0) std::memset(rows.prev_row, 0, row_bytes);
  rows.row_bytes = row_bytes;
}

bool png_dec_unfilter_row(const png_row_pair& rows, const uint8_t* filtered) {
  const uint8_t* residuals = filtered + 1;
  switch (filtered[0]) {
    case PNG_NO_FILTER: std::memcpy(rows.row, residuals, rows.row_bytes); return true;
    case PNG_SUB: unfilter_row<PNG_SUB>(rows, residuals); return true;
    case PNG_UP: pxcr_vec_add_u8_mod(rows.row, residuals, rows.prev_row, rows.row_bytes); return true;
    case PNG_AVERAGE: unfilter_row<PNG_AVERAGE>(rows, residuals); return true;
    case PNG_PAETH: unfilter_row<PNG_PAETH>(rows, residuals); return true;
    default: return false;
  }
}

const uint8_t* png_enc_choose_filter(const png_row_pair& rows, uint8_t* scratch, uint8_t* other_scratch) {
  uint8_t* candidate = scratch;
  uint8_t* selected = other_scratch;
  double least = std::numeric_limits<double>::infinity();
  for (uint8_t type = PNG_NO_FILTER; type <= PNG_PAETH; ++type) {
    // Average is measured without its first pixel, and so is never chosen for a row of one.
    const int32_t unmeasured = type == PNG_AVERAGE ? rows.bytes_per_pixel : 0;
    if (unmeasured == rows.row_bytes) continue;
    candidate[0] = type;
    row_filters[type](rows, candidate + 1);
    double measure = 0;
    pxcr_vec_sumabs_s8(&measure, reinterpret_cast<const int8_t*>(candidate + 1 + unmeasured),
                       rows.row_bytes - unmeasured);
    if (measure < least) {
      least = measure;
      std::swap(candidate, selected);
    }
  }
  return selected;
}
