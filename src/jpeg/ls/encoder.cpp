// The scan of a JPEG-LS frame (T.87): lossless, with all components interleaved line by line.

#include "jpeg/encode/channel_order.h"
#include "jpeg/encode/scans.h"
#include "jpeg/ls/line_encoder.h"
#include "jpeg/markers.h"

namespace {

// T.87 stops the run index at 31, and this codec goes on to 32 (ls/model.h), so from there the two read a
// scan differently. The index passes 31 only in a run of 32768 samples within one line, and from 0 only
// after 65820 samples of one run, more than a line can hold. So a restart, which sets the index back to 0,
// before every line of more than 32767 samples keeps the scan within what both read alike.
constexpr int32_t LONGEST_LINE_WITHOUT_RESTARTS = 32767;

// Bits of a sample above the precision are dropped.
template <typename Sample>
void load_line(uint16_t* line, const pxcr_image* image, int32_t y, int32_t channel, uint16_t mask) {
  const Sample* samples = pxcr_image_row<Sample>(image, y) + channel;
  const ptrdiff_t step = image->channels;
  for (ptrdiff_t x = 0; x < image->width; ++x) line[x] = samples[x * step] & mask;
}

// Hands the complete bytes to the output, and starts the buffer again.
void hand_over(jpegls_writer& writer, uint8_t* buffer, jpeg_enc_output* out) {
  jpeg_enc_put_bytes(out, buffer, static_cast<int32_t>(writer.out - buffer));
  writer.out = buffer;
}

// Ends the interval's bits on a byte and starts the next interval afresh (T.87 D.2).
void restart(jpegls_state& state, jpegls_writer& writer, uint8_t* buffer, jpeg_enc_output* out,
             int32_t interval) {
  jpegls_enc_flush(writer);
  hand_over(writer, buffer, out);
  jpeg_enc_put_marker(out, JPEG_RST0 + interval % 8);
  jpegls_state_reset(state);
}

}  // namespace

// Without markers there is no DRI segment to announce them, and entropy-coded data alone has none.
bool jpegls_enc_restarts_each_line(const jpeg_encoder* encoder) {
  return encoder->image->width > LONGEST_LINE_WITHOUT_RESTARTS && !(encoder->flags & JPEG_ENC_NO_MARKERS);
}

bool jpegls_enc_scan(const jpeg_encoder* encoder) {
  const pxcr_image* image = encoder->image;
  const jpegls_parameters parameters = jpegls_derive_parameters(encoder->precision, {}, 0);
  const heap_object<jpegls_state> state = jpegls_state_create(parameters, image->width, encoder->ncomps);
  const heap_array<uint8_t> buffer = heap_array_new<uint8_t>(jpegls_enc_line_room(image->width));
  if (!state || !buffer) return false;

  // Stored files of 16-bit samples hold four channels as the image did, whatever its format.
  const bool wide = encoder->flags & JPEG_ENC_WIDE;
  const jpeg_channel_order order = wide ? JPEG_STORED_ORDER : jpeg_enc_channel_order(image);
  const auto load = wide ? load_line<uint16_t> : load_line<uint8_t>;
  const bool restarts = jpegls_enc_restarts_each_line(encoder);
  jpegls_writer writer{buffer.data()};
  for (int32_t y = 0; y < image->height && !encoder->out->failed; ++y) {
    if (restarts && y > 0) restart(*state, writer, buffer.data(), encoder->out, y - 1);
    for (int32_t c = 0; c < encoder->ncomps; ++c) {
      jpegls_lines& lines = state->components[c];
      jpegls_begin_line(lines, image->width);
      load(lines.current, image, y, order[c], parameters.maxval);
      jpegls_enc_line(*state, writer, c);
      hand_over(writer, buffer.data(), encoder->out);
    }
  }
  jpegls_enc_flush(writer);
  hand_over(writer, buffer.data(), encoder->out);
  return true;
}
