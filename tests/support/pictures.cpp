/*
 * Makes, reads, writes and compares integer pictures. The functions sample_at and set_sample hide
 * the sample type behind int32_t; the photograph functions, write_pnm and psnr read through the
 * former. Their index i counts samples along a row, not pixels, so channel c of pixel x is x *
 * channels + c.
 */
#include "support/pictures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

int32_t sample_at(const pxcr_image* image, int i, int y) {
  switch (image->type) {
    case PXCR_TYPE_BIT:
      // The first sample is the highest bit, after bitoffset bits are passed over. With a
      // bitoffset of 3, sample 6 is bit 9 of the row: byte 1, shifted right by 6.
      return pxcr_image_row(image, y)[(image->bitoffset + i) / 8] >> (7 - (image->bitoffset + i) % 8) & 1;
    case PXCR_TYPE_U8: return pxcr_image_row<uint8_t>(image, y)[i];
    case PXCR_TYPE_S16: return pxcr_image_row<int16_t>(image, y)[i];
    case PXCR_TYPE_U16: return pxcr_image_row<uint16_t>(image, y)[i];
    case PXCR_TYPE_S32: return pxcr_image_row<int32_t>(image, y)[i];
    default: throw std::invalid_argument("not an integer image");
  }
}

void set_sample(pxcr_image* image, int i, int y, int32_t value) {
  switch (image->type) {
    case PXCR_TYPE_BIT: {
      uint8_t& byte = pxcr_image_row(image, y)[(image->bitoffset + i) / 8];
      const int mask = 0x80 >> (image->bitoffset + i) % 8;
      byte = value ? byte | mask : byte & ~mask;
      break;
    }
    case PXCR_TYPE_U8: pxcr_image_row<uint8_t>(image, y)[i] = value; break;
    // Signed samples go through the unsigned type with the same bits: -1 is stored as FFFF and
    // sample_at reads it as -1 again.
    case PXCR_TYPE_S16:
    case PXCR_TYPE_U16: pxcr_image_row<uint16_t>(image, y)[i] = value; break;
    case PXCR_TYPE_S32: pxcr_image_row<int32_t>(image, y)[i] = value; break;
    default: throw std::invalid_argument("not an integer image");
  }
}

pxcr_image_ptr noise_picture(pxcr_type type, int channels, int width, int height, int depth, unsigned seed) {
  std::mt19937 random(seed);
  // Keeps the top bits of each 32-bit draw: a depth of 8 shifts by 24 and leaves 0 to 255.
  return make_picture(type, channels, width, height, [&](int, int, int) { return random() >> (32 - depth); });
}

std::filesystem::path photograph_file(const std::string& name) {
  return std::filesystem::path("/usr/share/libjxl-testdata/jxl/flower") / name;
}

pxcr_image_ptr photograph(int scale) {
  pxcr_image_ptr one = read_pnm(photograph_file("flower.pnm"));
  if (scale == 1) return one;
  // A larger scale repeats the photograph side by side and does not enlarge it: the column after
  // its last one shows column 0 again.
  return make_picture(PXCR_TYPE_U8, 3, one->width * scale, one->height * scale, [&](int x, int y, int c) {
    return sample_at(one.get(), x % one->width * 3 + c, y % one->height);
  });
}

pxcr_image_ptr photograph_piece(pxcr_type type, int channels, int width, int height, int depth) {
  const pxcr_image_ptr whole = photograph();
  const int left = (whole->width - width) / 2;
  const int top = (whole->height - height) / 2;
  return make_picture(type, channels, width, height, [&](int x, int y, int c) {
    // Maps 0 to 255 onto the full range of the depth: at 12 bits, 128 becomes 128 * 4095 / 255 =
    // 2055. The 64-bit factor keeps great depths from overflowing. A fourth channel repeats the
    // first.
    return sample_at(whole.get(), (left + x) * 3 + c % 3, top + y) * ((int64_t{1} << depth) - 1) / 255;
  });
}

pxcr_image_ptr read_pnm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const auto number = [&] {
    std::string comment;
    while ((file >> std::ws).peek() == '#') std::getline(file, comment);
    int value = 0;
    file >> value;
    return value;
  };
  std::string magic;
  file >> magic;
  const int width = number();
  const int height = number();
  const bool wide = number() > 255;
  // Drops exactly one byte of white space after the header, since the first sample may itself look
  // like white space.
  file.get();

  pxcr_image_ptr image(
      pxcr_image_create(wide ? PXCR_TYPE_U16 : PXCR_TYPE_U8, magic == "P6" ? 3 : 1, width, height));
  // A file that could not be opened ends here as well, with its magic still empty.
  if ((magic != "P5" && magic != "P6") || !image ||
      !file.read(static_cast<char*>(image->data), int64_t{image->stride} * height)) {
    throw std::runtime_error("cannot read " + path.string());
  }
  uint8_t* bytes = pxcr_image_row(image.get(), 0);
  for (int i = 0; wide && i < image->stride * height; i += 2) {
    // PNM puts the high byte first; this rewrites each pair in the machine's own order.
    const uint16_t sample = bytes[i] << 8 | bytes[i + 1];
    std::memcpy(bytes + i, &sample, 2);
  }
  return image;
}

void write_pnm(const std::filesystem::path& path, const pxcr_image* image, int depth) {
  const std::string header = (image->channels == 3 ? "P6\n" : "P5\n") + std::to_string(image->width) + " " +
                             std::to_string(image->height) + "\n" + std::to_string((1 << depth) - 1) + "\n";
  byte_string bytes(header.begin(), header.end());
  for (int y = 0; y < image->height; ++y) {
    for (int i = 0; i < image->width * image->channels; ++i) {
      // The high byte goes first, and push_back keeps the low 8 bits: at a depth of 12, ABC
      // becomes 0A BC.
      if (depth > 8) bytes.push_back(sample_at(image, i, y) >> 8);
      bytes.push_back(sample_at(image, i, y));
    }
  }
  write_file(path, bytes);
}

double psnr(const pxcr_image* a, const pxcr_image* b, int depth) {
  if (!a || !b || a->channels != b->channels || !pxcr_image_same_size(a, b)) {
    throw std::invalid_argument("the images do not match in size");
  }
  double squares = 0;
  for (int y = 0; y < a->height; ++y) {
    for (int i = 0; i < a->width * a->channels; ++i) {
      // Converted before subtracting, as the difference of two 32-bit samples may not fit in an
      // int32_t.
      const double difference = static_cast<double>(sample_at(a, i, y)) - sample_at(b, i, y);
      squares += difference * difference;
    }
  }
  const double peak = std::ldexp(1, depth) - 1;
  // Equal images divide by 0 and give infinity. At a depth of 8, an error of 1 in every sample
  // gives 10 * log10(255 * 255), about 48.1 dB.
  return 10 * std::log10(peak * peak * a->width * a->height * a->channels / squares);
}
