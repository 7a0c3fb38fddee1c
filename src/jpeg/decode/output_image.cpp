/*
 * Finds or allocates a frame's pixel buffer and labels its format; an image that the decoder
 * already points to is compared but never resized, so a second request must repeat the geometry of
 * the first.
 */
#include "jpeg/decode/output_image.h"

pxcr_image* jpeg_image_reuse_or_create(pxcr_image* image, pxcr_type type, int32_t channels, int32_t width,
                                       int32_t height, int32_t stride) {
  if (image) {
    const bool matches = image->data && image->type == type && image->channels == channels &&
                         image->width == width && image->height == height && image->stride == stride;
    return matches ? image : nullptr;
  }
  const int32_t size = pxcr_checked_size(stride, height);
  void* data = pxcr_calloc(size);
  image = data ? pxcr_image_wrap(type, channels, width, height, stride, data) : nullptr;
  if (!image) {
    pxcr_free(data);
    return nullptr;
  }
  // With the flag cleared, the buffer counts as the image's own and not as a caller's.
  image->flags &= ~PXCR_IMAGE_CALLER_DATA;
  pxcr_prefer_large_pages(data, size);
  return image;
}

bool jpeg_dec_obtain_image(jpeg_decoder& decoder, int32_t channels, int32_t stride) {
  pxcr_image* image = jpeg_image_reuse_or_create(decoder.image, jpeg_dec_sample_type(decoder), channels,
                                                 decoder.frame_width, decoder.frame_height, stride);
  // Ownership is taken only of an image made here. A caller's image that does not match leaves
  // own_image alone, and decoder.image becomes null.
  if (!decoder.image) decoder.own_image.reset(image);
  decoder.image = image;
  return image != nullptr;
}

void jpeg_dec_set_image_format(pxcr_image* image, pxcr_format format) {
  const bool known = (format >= PXCR_FORMAT_GREY && format <= PXCR_FORMAT_ABGR) ||
                     (format >= PXCR_FORMAT_RGBA && format <= PXCR_FORMAT_YCCK);
  if (image) image->format = known ? format : PXCR_FORMAT_AS_STORED;
}
