/*
 * Makes, re-aims and frees image headers, working out sizes, flags and addresses without reading a
 * sample. Creation checks the packed row size, allocates a buffer and wraps it as if it were the
 * caller's, then clears the caller-data bit so that deletion frees it. Both kinds of region view
 * take the address of their first pixel from locate and share the source's samples, so those
 * samples must outlive the view. The row table is built on demand and belongs to the header, not
 * to the data.
 */
#include "imaging/image.h"

#include <algorithm>

#include "imaging/memory.h"

namespace {

// The row table has two words before the first row address and one after the last.
constexpr int ROW_TABLE_HEAD = 2;
constexpr int ROW_TABLE_TAIL = 1;

uint32_t layout_flags(const pxcr_image& image) {
  // Compared in bits, so a 1-bit row of 10 pixels in a 2-byte stride (10 against 16) counts as not
  // contiguous even though it is packed. A negative stride never matches.
  const int64_t row_bits = int64_t{image.width} * image.channels * pxcr_type_bits(image.type);
  const uint32_t flags = (reinterpret_cast<uintptr_t>(image.data) & 0xFF) | (image.width & 15) << 8 |
                         (image.height & 15) << 12 | (image.stride & 15) << 16;
  return int64_t{image.stride} * 8 == row_bits ? flags : flags | PXCR_IMAGE_NOT_CONTIGUOUS;
}

// The C runtime recycles smaller buffers; one of this size it maps afresh every time.
constexpr int32_t ALWAYS_MAPPED_SIZE = 32 << 20;

pxcr_image* create_with(void* (*allocate)(int32_t), pxcr_type type, int32_t channels, int32_t width,
                        int32_t height) {
  const int32_t stride = pxcr_packed_row_size(type, channels, width);
  // A refused row size arrives here as -1.
  if (stride < 0 || height <= 0) return nullptr;
  const int32_t size = pxcr_checked_size(stride, height);
  void* data = allocate(size);
  if (!data) return nullptr;
  if (size >= ALWAYS_MAPPED_SIZE) pxcr_prefer_large_pages(data, size);
  pxcr_image* image = pxcr_image_wrap(type, channels, width, height, stride, data);
  // The geometry has passed by now, so only the header's own allocation can fail; the buffer has
  // no owner yet and would leak.
  if (!image) {
    pxcr_free(data);
    return nullptr;
  }
  // The wrap marked the data as the caller's; with the bit left set, pxcr_image_delete would never
  // free this buffer.
  image->flags &= ~PXCR_IMAGE_CALLER_DATA;
  return image;
}

// The bit is 0 to 7, counted from the most significant, and is 0 for whole-byte types.
struct pixel_address {
  uint8_t* byte;
  int32_t bit;
};

// The pixel may lie outside the image, on any side.
pixel_address locate(const pxcr_image& image, int64_t x, int64_t y) {
  if (!image.data) return {nullptr, 0};
  // The shift rounds down and the mask stays positive, so pixels left of the row work too: bit -3
  // gives byte -1, bit 5.
  int64_t bit = x * image.channels * pxcr_type_bits(image.type);
  if (image.type == PXCR_TYPE_BIT) bit += image.bitoffset;
  return {static_cast<uint8_t*>(image.data) + (y * image.stride + (bit >> 3)), static_cast<int32_t>(bit & 7)};
}

}  // namespace

// Part of a byte is rounded up: 10 pixels of 3 channels at 1 bit are 30 bits, hence 4 bytes.
int32_t pxcr_packed_row_size(pxcr_type type, int32_t channels, int32_t width) {
  if (width <= 0 || channels < 1 || channels > PXCR_MAX_CHANNELS || !pxcr_type_is_valid(type)) return -1;
  const int32_t samples = pxcr_checked_size(width, channels);
  if (samples < 0) return -1;
  return pxcr_checked_size((int64_t{samples} * pxcr_type_bits(type) + 7) / 8);
}

// Members not listed in the assignment, such as row_table and bitoffset, return to their defaults,
// so a reused header must give up its row table before it comes here.
pxcr_image* pxcr_image_fill_header(pxcr_image* header, pxcr_type type, int32_t channels, int32_t width,
                                   int32_t height, int32_t stride, void* data) {
  if (!header) return nullptr;
  *header = {type, channels, width, height, stride, header->flags, data};
  // This must come first, as it proves the type valid before pxcr_element_size uses it as an array
  // index.
  if (height <= 0 || pxcr_packed_row_size(type, channels, width) < 0) return nullptr;
  // A 32-bit image with stride 10 is refused; zero and negative multiples pass, which flipped
  // views rely on.
  if (stride % pxcr_element_size(type) != 0) return nullptr;
  header->flags = layout_flags(*header) | PXCR_IMAGE_CALLER_DATA;
  return header;
}

pxcr_image* pxcr_image_wrap(pxcr_type type, int32_t channels, int32_t width, int32_t height, int32_t stride,
                            void* data) {
  // Filled on the stack first, so that a refused geometry allocates nothing.
  pxcr_image header;
  if (stride <= 0 || !pxcr_image_fill_header(&header, type, channels, width, height, stride, data)) {
    return nullptr;
  }
  return heap_object_new<pxcr_image>(header).release();
}

pxcr_image* pxcr_image_create(pxcr_type type, int32_t channels, int32_t width, int32_t height) {
  return create_with(pxcr_malloc, type, channels, width, height);
}

pxcr_image* pxcr_image_create_zeroed(pxcr_type type, int32_t channels, int32_t width, int32_t height) {
  return create_with(pxcr_calloc, type, channels, width, height);
}

void pxcr_image_delete(pxcr_image* image) {
  if (!image) return;
  if (!(image->flags & PXCR_IMAGE_CALLER_DATA)) pxcr_free(image->data);
  // The table is reached through the header, so it has to go before the header does.
  pxcr_image_free_row_table(image);
  pxcr_free(image);
}

pxcr_image* pxcr_image_create_sub(const pxcr_image* source, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
  if (!source || !pxcr_type_is_valid(source->type)) return nullptr;
  const int32_t left = std::max(x, 0);
  const int32_t top = std::max(y, 0);
  // Summed in 64 bits so that x + width cannot overflow. With x = -5 and width 20, columns 0 to 14
  // remain.
  const int64_t right = std::min<int64_t>(int64_t{x} + width, source->width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, source->height);
  if (right <= left || bottom <= top) return nullptr;

  const pixel_address start = locate(*source, left, top);
  // The wrap takes positive strides only, so a flipped source yields null here.
  pxcr_image* region =
      pxcr_image_wrap(source->type, source->channels, right - left, bottom - top, source->stride, start.byte);
  if (region) region->bitoffset = start.bit;
  return region;
}

pxcr_image* pxcr_image_set_sub(pxcr_image* header, const pxcr_image* source, int32_t x, int32_t y,
                               int32_t width, int32_t height) {
  if (!source || !pxcr_type_is_valid(source->type)) return nullptr;
  const bool flipped = height < 0;
  // These two values have no positive counterpart in 32 bits, so they cannot be negated.
  if (flipped && (height == INT32_MIN || source->stride == INT32_MIN)) return nullptr;
  const int32_t rows = flipped ? -height : height;
  const int32_t stride = flipped ? -source->stride : source->stride;

  // A flipped view starts at its last row and walks back: y = 10 with height -4 starts at row 13
  // and ends at row 10.
  const pixel_address start = locate(*source, x, flipped ? int64_t{y} + rows - 1 : y);
  if (!pxcr_image_fill_header(header, source->type, source->channels, width, rows, stride, start.byte)) {
    return nullptr;
  }
  header->bitoffset = start.bit;
  return header;
}

void** pxcr_image_row_table(pxcr_image* image) {
  if (!image) return nullptr;
  // An existing table is returned as it is, so it must be freed after a change to data, stride or
  // height to be rebuilt.
  if (image->row_table || !image->data) return image->row_table;

  const int64_t words = int64_t{image->height} + ROW_TABLE_HEAD + ROW_TABLE_TAIL;
  auto* block = static_cast<void**>(pxcr_malloc(pxcr_checked_size(words, sizeof(void*))));
  if (!block) return nullptr;

  // The words on either side of the rows both point at the one before them, so a walk can find its ends.
  void** rows = block + ROW_TABLE_HEAD;
  rows[-2] = nullptr;
  rows[-1] = rows[image->height] = rows - 1;
  for (int32_t y = 0; y < image->height; ++y) rows[y] = pxcr_image_row(image, y);
  return image->row_table = rows;
}

void pxcr_image_free_row_table(pxcr_image* image) {
  if (!image || !image->row_table) return;
  // The stored pointer is that of row 0; the allocation began two words earlier.
  pxcr_free(image->row_table - ROW_TABLE_HEAD);
  image->row_table = nullptr;
}

pxcr_status pxcr_image_set_paddings(pxcr_image* image, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom) {
  if (!image) return PXCR_FAILED;
  const std::array margins = {static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                              static_cast<uint8_t>(right), static_cast<uint8_t>(bottom)};
  // The bytes are added as int, so the sums do not wrap. Margins of 60 and 40 on a width of 100
  // are refused.
  if (margins[0] + margins[2] >= image->width || margins[1] + margins[3] >= image->height) {
    return PXCR_OUT_OF_RANGE;
  }
  image->paddings = margins;
  return PXCR_OK;
}

pxcr_status pxcr_image_set_format(pxcr_image* image, pxcr_format format) {
  if (!image) return PXCR_FAILED;
  image->format = format;
  return PXCR_OK;
}
