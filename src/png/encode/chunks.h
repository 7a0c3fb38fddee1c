// Writes the chunks around the image data.
#pragma once

#include "png/codec_state.h"
#include "png/encode/output.h"
#include "png/zlib_streams.h"

// One encode.
struct png_enc_run {
  const png_enc_state& state;
  const pxcr_image* image;
  png_header header;
  png_enc_output out;
  png_deflater zstream{};  // serves the compressed chunks and the image data in turn
};

// For a queued record of PNG_KIND_USER.
png_queued_user_head png_user_head_of(const png_chunk_record& record);

// Whether the queued records make a valid file with this header: what cannot is refused before anything is
// written.
bool png_enc_chunks_fit(const png_chunk_list& chunks, const png_header& header);

// From IHDR on, and up to IEND. False when deflate fails; a failed write shows in the output.
bool png_enc_write_chunks_before_data(png_enc_run& run);
bool png_enc_write_chunks_after_data(png_enc_run& run);
