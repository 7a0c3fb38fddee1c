// A JPEG 2000 decoder over a file in memory.
#pragma once

#include <utility>
#include <vector>

#include "jp2k/jp2k.h"
#include "support/memory_stream.h"

struct jp2k_source {
  memory_stream stream;
  jp2k_decoder* decoder = nullptr;  // null without memory
  int32_t mode;

  explicit jp2k_source(byte_string file, int32_t mode = JP2K_MODE_COMPOSITE,
                       decltype(jp2k_io_callbacks::seek) seek = memory_stream::seek)
      : stream{std::move(file)}, mode(mode) {
    const jp2k_io_callbacks callbacks = {&stream, memory_stream::read, nullptr, seek};
    if (jp2k_decode_init(&decoder, &callbacks) == 0) jp2k_decode_set_mode(decoder, mode);
  }
  jp2k_source(const jp2k_source&) = delete;
  ~jp2k_source() { jp2k_decode_free(decoder); }

  // All zeros when there is no header.
  jp2k_size_params size() const {
    jp2k_size_params size;
    if (decoder) jp2k_decode_size(&size, decoder);
    return size;
  }

  // The images that the decoder makes; none when it fails.
  std::vector<pxcr_image_ptr> images(int32_t tile = 0) const {
    pxcr_image** made = decoder ? jp2k_decode({}, decoder, tile) : nullptr;
    if (!made) return {};
    std::vector<pxcr_image_ptr> images(made, made + (mode & JP2K_MODE_COMPONENT ? size().csize : 1));
    jp2k_free(made);
    return images;
  }

  // The first of them, or null.
  pxcr_image_ptr image(int32_t tile = 0) const {
    std::vector<pxcr_image_ptr> all = images(tile);
    return all.empty() ? nullptr : std::move(all[0]);
  }

  bool decode_into(pxcr_image* image, int32_t tile = 0) const {
    return jp2k_decode({&image, 1}, decoder, tile);
  }
};
