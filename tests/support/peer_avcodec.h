// FFmpeg's lossless JPEG and JPEG-LS codecs, on one thread, for 8-bit RGB, and its JPEG-LS for grey of 16
// bits. Whatever goes wrong throws.
#pragma once

#include <memory>

#include "imaging/imaging.h"
#include "support/files.h"

enum class avcodec_format { lossless_jpeg, jpeg_ls };

struct AVFrame;

// A picture as FFmpeg holds it, so that a benchmark need not time the copy from or to an image of ours.
using avcodec_picture = std::shared_ptr<AVFrame>;

avcodec_picture avcodec_picture_from(avcodec_format format, const pxcr_image* rgb);
pxcr_image_ptr avcodec_picture_to_rgb(const avcodec_picture& picture);

byte_string avcodec_encode(avcodec_format format, const avcodec_picture& picture);
avcodec_picture avcodec_decode(avcodec_format format, const byte_string& file);

// A one-channel U16 image. FFmpeg writes 16 bits, whatever the samples need, and no thresholds.
byte_string avcodec_encode_grey16(const pxcr_image* grey);
pxcr_image_ptr avcodec_decode_grey16(const byte_string& file);
