// From the caller's images into a tile's sample matrices.
#pragma once

#include "jp2k/encode/input.h"
#include "jp2k/encode/tile.h"

// Gives every component of a planned tile its samples, ready for the wavelet: level-shifted, through the
// component transform, and in real mode fixed-point floats. False when memory runs out, an image is missing
// or too small, or a sample does not fit its precision or the encoder's arithmetic.
bool jpc_enc_import_samples(jpc_encoding_tile& tile, const jpc_encoder_config& config,
                            const jp2k_encode_input& input);
