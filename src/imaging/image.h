// The image header: where the samples of a raster lie and how they are laid out. Nothing here looks at them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

enum pxcr_type : int32_t {
  PXCR_TYPE_BIT = 0,  // packed, most significant bit first
  PXCR_TYPE_U8 = 1,
  PXCR_TYPE_S16 = 2,
  PXCR_TYPE_S32 = 3,
  PXCR_TYPE_F32 = 4,
  PXCR_TYPE_F64 = 5,
  PXCR_TYPE_U16 = 6,
};

// The colour layout. The imaging library only stores it; the codecs give it meaning.
enum pxcr_format : int32_t {
  PXCR_FORMAT_AUTO = -1,  // in a request only: let the codec choose
  PXCR_FORMAT_AS_STORED = 0,
  PXCR_FORMAT_PALETTE = 1,
  PXCR_FORMAT_GREY = 2,
  PXCR_FORMAT_RGB = 3,
  PXCR_FORMAT_BGR = 4,
  PXCR_FORMAT_ARGB = 5,
  PXCR_FORMAT_ABGR = 6,
  PXCR_FORMAT_GREY_ALPHA = 9,
  PXCR_FORMAT_RGBA = 10,
  PXCR_FORMAT_CMYK = 11,
  PXCR_FORMAT_YCBCR = 12,
  PXCR_FORMAT_YCBCR_ALPHA = 13,
  PXCR_FORMAT_YCCK = 14,
};

enum pxcr_status : int32_t {
  PXCR_OK = 0,
  PXCR_FAILED = 1,  // images that do not match, an unsupported type, a count below 1, no memory
  PXCR_NULL_ARG = 2,
  PXCR_OUT_OF_RANGE = 3,
};

constexpr int32_t PXCR_MAX_CHANNELS = 4;

constexpr uint32_t PXCR_IMAGE_NOT_CONTIGUOUS = 0x100000;  // the rows are not one run of samples
constexpr uint32_t PXCR_IMAGE_CALLER_DATA = 0x200000;     // deleting the image leaves the data alone

struct pxcr_image {
  pxcr_type type = PXCR_TYPE_BIT;
  int32_t channels = 0;  // 1 to 4, interleaved
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // in bytes; negative in a flipped view
  // Java callers see this word, so its layout is fixed. Bits 0-7: the low bits of the data address; 8-11,
  // 12-15 and 16-19: width, height and stride modulo 16; above them the two PXCR_IMAGE_ bits.
  uint32_t flags = 0;
  void* data = nullptr;  // row 0; null in a header that only describes geometry
  void** row_table = nullptr;
  std::array<uint8_t, 4> paddings{};  // left, top, right, bottom; stored, never used
  int32_t bitoffset = 0;              // PXCR_TYPE_BIT: position of each row's first pixel in its byte
  pxcr_format format = PXCR_FORMAT_AS_STORED;
};

constexpr bool pxcr_type_is_valid(pxcr_type type) { return type >= PXCR_TYPE_BIT && type <= PXCR_TYPE_U16; }

// For a valid type.
constexpr int32_t pxcr_type_bits(pxcr_type type) { return std::array{1, 8, 16, 32, 32, 64, 16}[type]; }

// The size of the elements that a row of a valid type is stored in: 1-bit rows are stored in bytes.
constexpr int32_t pxcr_element_size(pxcr_type type) { return (pxcr_type_bits(type) + 7) / 8; }

// The bytes of a row without padding; -1 for a bad argument, or when its samples or bytes exceed 2^31 - 1.
int32_t pxcr_packed_row_size(pxcr_type type, int32_t channels, int32_t width);

// Whether rows of that many bytes lie clear of one another at this stride, or are all the same row.
constexpr bool pxcr_stride_holds(int64_t stride, int64_t row_bytes) {
  return stride == 0 || stride >= row_bytes || -stride >= row_bytes;
}

// Describes the caller's data in the caller's header. Null when the geometry is refused; the header is then
// overwritten all the same, except for its flags.
pxcr_image* pxcr_image_fill_header(pxcr_image* header, pxcr_type type, int32_t channels, int32_t width,
                                   int32_t height, int32_t stride, void* data);

// A new header over the caller's data, which may be null. The stride must be positive.
pxcr_image* pxcr_image_wrap(pxcr_type type, int32_t channels, int32_t width, int32_t height, int32_t stride,
                            void* data);

// A new image with a packed buffer of its own, which is not cleared.
pxcr_image* pxcr_image_create(pxcr_type type, int32_t channels, int32_t width, int32_t height);

// The same, with every byte 0.
pxcr_image* pxcr_image_create_zeroed(pxcr_type type, int32_t channels, int32_t width, int32_t height);

void pxcr_image_delete(pxcr_image* image);

struct pxcr_image_deleter {
  void operator()(pxcr_image* image) const { pxcr_image_delete(image); }
};
using pxcr_image_ptr = std::unique_ptr<pxcr_image, pxcr_image_deleter>;

// A new header over a region, clipped to the source; null when nothing is left of it.
pxcr_image* pxcr_image_create_sub(const pxcr_image* source, int32_t x, int32_t y, int32_t width,
                                  int32_t height);

// Turns `header` into a view of a region, without clipping. A negative height flips the view.
pxcr_image* pxcr_image_set_sub(pxcr_image* header, const pxcr_image* source, int32_t x, int32_t y,
                               int32_t width, int32_t height);

// The addresses of the rows, built on first use and kept with the header; null without data or memory.
void** pxcr_image_row_table(pxcr_image* image);
void pxcr_image_free_row_table(pxcr_image* image);

// Each margin is taken modulo 256; together they must leave a pixel.
pxcr_status pxcr_image_set_paddings(pxcr_image* image, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom);
pxcr_status pxcr_image_set_format(pxcr_image* image, pxcr_format format);

inline pxcr_type pxcr_image_get_type(const pxcr_image* image) { return image->type; }
inline int32_t pxcr_image_get_channels(const pxcr_image* image) { return image->channels; }
inline int32_t pxcr_image_get_width(const pxcr_image* image) { return image->width; }
inline int32_t pxcr_image_get_height(const pxcr_image* image) { return image->height; }
inline int32_t pxcr_image_get_stride(const pxcr_image* image) { return image->stride; }
inline uint32_t pxcr_image_get_flags(const pxcr_image* image) { return image->flags; }
inline void* pxcr_image_get_data(const pxcr_image* image) { return image->data; }
inline int32_t pxcr_image_get_bitoffset(const pxcr_image* image) { return image->bitoffset; }
inline pxcr_format pxcr_image_get_format(const pxcr_image* image) { return image->format; }
inline uint32_t pxcr_image_data_misalign8(const pxcr_image* image) { return image->flags & 7; }
inline uint32_t pxcr_image_rows_not_contiguous(const pxcr_image* image) {
  return image->flags & PXCR_IMAGE_NOT_CONTIGUOUS;
}

template <typename Sample = uint8_t>
Sample* pxcr_image_row(const pxcr_image* image, int32_t y) {
  return reinterpret_cast<Sample*>(static_cast<uint8_t*>(image->data) + ptrdiff_t{y} * image->stride);
}

inline bool pxcr_image_same_size(const pxcr_image* a, const pxcr_image* b) {
  return a->width == b->width && a->height == b->height;
}
