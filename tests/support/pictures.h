// Images to test with, of the integer types.
#pragma once

#include <cstdint>
#include <filesystem>

#include "imaging/imaging.h"
#include "support/files.h"

// Sample i of row y, counting all channels.
int32_t sample_at(const pxcr_image* image, int i, int y);
void set_sample(pxcr_image* image, int i, int y, int32_t value);

// A new packed image whose sample c of pixel (x, y) is rule(x, y, c).
pxcr_image_ptr make_picture(pxcr_type type, int channels, int width, int height, auto rule) {
  pxcr_image_ptr image(pxcr_image_create_zeroed(type, channels, width, height));
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width * channels; ++i)
      set_sample(image.get(), i, y, rule(i / channels, y, i % channels));
  }
  return image;
}

// Uniform samples from 0 to 2^depth - 1, the same for the same arguments.
pxcr_image_ptr noise_picture(pxcr_type type, int channels, int width, int height, int depth,
                             unsigned seed = 1);

// A file of the "flower" folder of Debian's libjxl-testdata, which holds the photograph in many forms.
std::filesystem::path photograph_file(const std::string& name);

// The photograph: 2268 x 1512, 8-bit RGB. A scale above 1 repeats it that often in each direction.
pxcr_image_ptr photograph(int scale = 1);

// A detailed piece of the photograph, its samples stretched to `depth` bits. Beyond three, channels repeat.
pxcr_image_ptr photograph_piece(pxcr_type type, int channels, int width, int height, int depth = 8);

// Binary PGM and PPM. Reading gives PXCR_TYPE_U8 up to a maximum of 255, and PXCR_TYPE_U16 above.
pxcr_image_ptr read_pnm(const std::filesystem::path& path);
void write_pnm(const std::filesystem::path& path, const pxcr_image* image, int depth = 8);

// In decibels, for images of the same channels and size; infinite when they are equal.
double psnr(const pxcr_image* a, const pxcr_image* b, int depth = 8);
