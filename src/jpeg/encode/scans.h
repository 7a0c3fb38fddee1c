// The coders of the entropy-coded data, and the passes that count their symbols beforehand.
//
// Each is false when memory runs out. It may stop early once the output has failed.
#pragma once

#include <array>

#include "jpeg/encode/bitwriter.h"
#include "jpeg/encode/encoder.h"
#include "jpeg/encode/optimal_table.h"

// By table id and class.
using jpeg_enc_statistics =
    std::array<std::array<jpeg_frequencies, JPEG_ENC_TABLE_CLASSES>, JPEG_ENC_TABLE_IDS>;

bool jpeg_enc_dct_stats(const jpeg_encoder* encoder, jpeg_enc_statistics& statistics);
bool jpeg_enc_dct_scan(const jpeg_encoder* encoder, jpeg_bitwriter* writer);

bool jpeg_enc_lossless_stats(const jpeg_encoder* encoder, jpeg_frequencies& frequencies);
bool jpeg_enc_lossless_scan(const jpeg_encoder* encoder, jpeg_bitwriter* writer);

bool jpegls_enc_scan(const jpeg_encoder* encoder);
// Whether a JPEG-LS scan has a restart interval of one line, which its frame header must announce.
bool jpegls_enc_restarts_each_line(const jpeg_encoder* encoder);
