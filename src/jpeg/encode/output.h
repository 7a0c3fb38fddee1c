// Where an encode's bytes go: the stream buffer, and the knowledge that its stream has stopped taking them.
#pragma once

#include <cstdint>

#include "jpeg/stream.h"

constexpr int32_t JPEG_ENC_BUFFER_SIZE = 8096;

struct jpeg_enc_output {
  jpeg_stream_buf stream{};
  // Once set, bytes are dropped and the stream is left alone, so a coder need look only now and then.
  bool failed = false;
};

void jpeg_enc_put_bytes(jpeg_enc_output* out, const uint8_t* bytes, int32_t count);
void jpeg_enc_put_byte(jpeg_enc_output* out, uint8_t byte);
void jpeg_enc_put_u16(jpeg_enc_output* out, uint16_t value);
void jpeg_enc_put_marker(jpeg_enc_output* out, uint8_t code);

// Offers the pending bytes to the stream until it has taken them all, or takes none.
void jpeg_enc_drain(jpeg_enc_output* out);
