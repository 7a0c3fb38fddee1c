#pragma once

#include "png/encode/chunks.h"

// Filters and deflates the image, pass by pass, into IDAT chunks.
bool png_enc_write_rows(png_enc_run& run);
