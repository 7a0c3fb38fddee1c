// Lossless and JPEG-LS frames cannot be coded yet.

#include "jpeg/encode/scans.h"

bool jpeg_enc_lossless_stats(const jpeg_encoder*, jpeg_frequencies&) { return false; }
bool jpeg_enc_lossless_scan(const jpeg_encoder*, jpeg_bitwriter*) { return false; }
bool jpegls_enc_scan(const jpeg_encoder*) { return false; }
