// The `jpeg` program of libjpeg-tools, for one or three channels. Whatever it refuses, or warns about,
// throws.
#pragma once

#include <string>

#include "imaging/imaging.h"
#include "support/files.h"

// The option "-c" keeps either from converting between RGB and YCbCr.
byte_string jpeg_program_encode(const pxcr_image* image, int depth, const std::string& options);
pxcr_image_ptr jpeg_program_decode(const byte_string& file, const std::string& options = "");
