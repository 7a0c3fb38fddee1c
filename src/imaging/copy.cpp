/*
 * Copies pixel data unchanged, as whole images or as runs of bits that may start anywhere in a
 * byte. A bit run is split by the destination's byte boundaries: partial bytes are merged under a
 * mask, whole bytes are moved or assembled from two source bytes. The forward and backward entry
 * points share these steps and differ in their order, which decides the overlap they tolerate. The
 * image copy picks bit runs, one block or separate rows.
 */
#include "imaging/copy.h"

#include <algorithm>
#include <cstring>

#include "imaging/memory.h"

namespace {

// A run of bits, cut where the destination's bytes are: a head that ends its first byte, whole bytes, and a
// tail. Positions count bits from `src` and `dst`; they are negative for a run that is given by its end.
struct bit_run {
  const uint8_t* src;
  uint8_t* dst;
  int64_t src_start;
  int64_t dst_start;
  int32_t count;
  // With dst_start 3 and count 20, head is 5, bytes is 1 and tail is 7.
  int32_t head = std::min<int32_t>(count, -dst_start & 7);
  int32_t bytes = (count - head) / 8;
  int32_t tail = (count - head) % 8;
};

// Copies `count` bits, from bit `index` of the run on, that lie within one destination byte.
void copy_partial_byte(const bit_run& run, int32_t index, int32_t count) {
  // An empty head or tail must not touch memory, as its byte may lie past the run.
  if (count == 0) return;
  // For a negative position, the shift rounds down and the mask stays positive: -3 is bit 5 of
  // byte -1.
  const int64_t from = run.src_start + index;
  const int64_t to = run.dst_start + index;
  const int src_bit = from & 7;
  const int dst_bit = to & 7;

  unsigned window = run.src[from >> 3] << 8;
  // The second byte is read only when the bits reach into it.
  if (src_bit + count > 8) window |= run.src[(from >> 3) + 1];
  const unsigned bits = window << src_bit >> (8 + dst_bit);
  // Five bits at dst_bit 3 give 0xF8 >> 3 = 0x1F.
  const unsigned mask = (0xFF00 >> count & 0xFF) >> dst_bit;
  uint8_t& byte = run.dst[to >> 3];
  byte = (byte & ~mask) | (bits & mask);
}

template <bool Backward>
void copy_whole_bytes(const bit_run& run) {
  const int32_t count = run.bytes;
  const uint8_t* src = run.src + ((run.src_start + run.head) >> 3);
  uint8_t* dst = run.dst + ((run.dst_start + run.head) >> 3);
  const int shift = (run.src_start + run.head) & 7;
  if (shift == 0) {
    pxcr_memmove(dst, src, count);
    return;
  }
  for (int32_t step = 0; step < count; ++step) {
    const int32_t i = Backward ? count - 1 - step : step;
    dst[i] = src[i] << shift | src[i + 1] >> (8 - shift);
  }
}

}  // namespace

void pxcr_bits_copy(const uint8_t* src, uint8_t* dst, int32_t count, int32_t src_bit, int32_t dst_bit) {
  if (count <= 0) return;
  const bit_run run{src, dst, src_bit, dst_bit, count};
  copy_partial_byte(run, 0, run.head);
  copy_whole_bytes<false>(run);
  copy_partial_byte(run, count - run.tail, run.tail);
}

void pxcr_bits_copy_backward(const uint8_t* src_end, uint8_t* dst_end, int32_t count, int32_t src_end_bit,
                             int32_t dst_end_bit) {
  if (count <= 0) return;
  const bit_run run{src_end, dst_end, src_end_bit - count, dst_end_bit - count, count};
  // Tail first, so that source bits are read before a later destination overwrites them.
  copy_partial_byte(run, count - run.tail, run.tail);
  copy_whole_bytes<true>(run);
  copy_partial_byte(run, 0, run.head);
}

void pxcr_bytes_copy(const void* src, void* dst, int32_t count) { pxcr_memmove(dst, src, count); }

pxcr_status pxcr_image_copy(pxcr_image* dst, const pxcr_image* src) {
  if (!dst || !src) return PXCR_NULL_ARG;
  if (dst->type != src->type || dst->channels != src->channels || !pxcr_image_same_size(dst, src)) {
    return PXCR_FAILED;
  }
  const int32_t row_size = pxcr_packed_row_size(src->type, src->channels, src->width);
  if (row_size < 0) return PXCR_FAILED;

  const int32_t samples = src->width * src->channels;
  // Whole-byte copies would overwrite destination bits outside the row here.
  if (src->type == PXCR_TYPE_BIT && (samples % 8 != 0 || src->bitoffset != 0 || dst->bitoffset != 0)) {
    for (int32_t y = 0; y < src->height; ++y) {
      pxcr_bits_copy(pxcr_image_row(src, y), pxcr_image_row(dst, y), samples, src->bitoffset, dst->bitoffset);
    }
  } else if (src->stride == row_size && dst->stride == row_size) {
    // The product is taken in size_t, as it may exceed 32 bits.
    std::memcpy(dst->data, src->data, static_cast<size_t>(row_size) * src->height);
  } else {
    for (int32_t y = 0; y < src->height; ++y) {
      std::memcpy(pxcr_image_row(dst, y), pxcr_image_row(src, y), row_size);
    }
  }
  return PXCR_OK;
}
