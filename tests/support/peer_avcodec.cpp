/*
 * Runs single pictures through FFmpeg's codecs. An image is copied into an AVFrame, encoded to one
 * packet and returned as bytes; decoding goes back from bytes to a frame, which is then copied
 * into an image. FFmpeg objects are held by shared pointers that call its own release functions,
 * so a throw from a failed step leaks nothing. The 16-bit grey pair wraps the same encode and
 * decode steps with a different pixel format.
 */
#include "support/peer_avcodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <stdexcept>

#include "support/pictures.h"

namespace {

void require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("libavcodec failed");
}

// FFmpeg's release functions take the address of a pointer in order to clear it, so the deleter
// passes the address of its own copy. Null throws before anything is owned.
template <typename T>
std::shared_ptr<T> owned(T* object, void (*release)(T**)) {
  require(object);
  return {object, [release](T* held) { release(&held); }};
}

std::shared_ptr<AVCodecContext> new_context(const AVCodec* codec) {
  require(codec);
  auto context = owned(avcodec_alloc_context3(codec), avcodec_free_context);
  // Must be set before the codec is opened. Frame threading would delay output, and the single
  // receive call after a send would then find nothing ready.
  context->thread_count = 1;
  return context;
}

// `channel` counts in RGB order for both layouts: red of pixel 5 is byte 15 of an RGB24 row and
// byte 17 of a BGR24 row. Rows are `linesize` bytes apart, which can be more than 3 * width.
uint8_t& sample_of(const AVFrame& frame, int x, int y, int channel) {
  return frame
      .data[0][y * frame.linesize[0] + 3 * x + (frame.format == AV_PIX_FMT_BGR24 ? 2 - channel : channel)];
}

}  // namespace

avcodec_picture avcodec_picture_from(avcodec_format format, const pxcr_image* rgb) {
  avcodec_picture frame = owned(av_frame_alloc(), av_frame_free);
  frame->format = format == avcodec_format::jpeg_ls ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_BGR24;
  frame->width = rgb->width;
  frame->height = rgb->height;
  // Format, width and height must be set first, since they determine the size of the buffer.
  // Alignment 0 lets FFmpeg choose.
  require(av_frame_get_buffer(frame.get(), 0) == 0);
  for (int y = 0; y < rgb->height; ++y) {
    for (int i = 0; i < 3 * rgb->width; ++i) sample_of(*frame, i / 3, y, i % 3) = pxcr_image_row(rgb, y)[i];
  }
  return frame;
}

pxcr_image_ptr avcodec_picture_to_rgb(const avcodec_picture& picture) {
  require(picture->format == AV_PIX_FMT_RGB24 || picture->format == AV_PIX_FMT_BGR24);
  return make_picture(PXCR_TYPE_U8, 3, picture->width, picture->height,
                      [&](int x, int y, int channel) { return sample_of(*picture, x, y, channel); });
}

// The pixel format comes from the picture, which is how 16-bit grey passes through here as well.
byte_string avcodec_encode(avcodec_format format, const avcodec_picture& picture) {
  const AVCodec* codec =
      avcodec_find_encoder(format == avcodec_format::jpeg_ls ? AV_CODEC_ID_JPEGLS : AV_CODEC_ID_LJPEG);
  const auto context = new_context(codec);
  context->width = picture->width;
  context->height = picture->height;
  context->pix_fmt = static_cast<AVPixelFormat>(picture->format);
  // A video encoder does not open without a time base, though its value has no bearing on a single
  // picture.
  context->time_base = {1, 1};
  const auto packet = owned(av_packet_alloc(), av_packet_free);
  require(avcodec_open2(context.get(), codec, nullptr) == 0);
  require(avcodec_send_frame(context.get(), picture.get()) == 0);
  require(avcodec_receive_packet(context.get(), packet.get()) == 0);
  // The bytes are copied out because the packet is released on return.
  return {packet->data, packet->data + packet->size};
}

byte_string avcodec_encode_grey16(const pxcr_image* grey) {
  avcodec_picture frame = owned(av_frame_alloc(), av_frame_free);
  frame->format = AV_PIX_FMT_GRAY16LE;
  frame->width = grey->width;
  frame->height = grey->height;
  require(av_frame_get_buffer(frame.get(), 0) == 0);
  for (int y = 0; y < grey->height; ++y) {
    // `linesize` counts bytes, so it is added before the cast to 16-bit samples. Rows are copied
    // one at a time because of their padding.
    auto* row = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
    std::copy_n(pxcr_image_row<uint16_t>(grey, y), grey->width, row);
  }
  return avcodec_encode(avcodec_format::jpeg_ls, frame);
}

pxcr_image_ptr avcodec_decode_grey16(const byte_string& file) {
  const avcodec_picture picture = avcodec_decode(avcodec_format::jpeg_ls, file);
  // A stream that decodes to another format, such as 8-bit grey, throws here instead of being
  // misread below.
  require(picture->format == AV_PIX_FMT_GRAY16LE);
  return make_picture(PXCR_TYPE_U16, 1, picture->width, picture->height, [&](int x, int y, int) {
    return reinterpret_cast<const uint16_t*>(picture->data[0] + y * picture->linesize[0])[x];
  });
}

avcodec_picture avcodec_decode(avcodec_format format, const byte_string& file) {
  // Lossless JPEG has an encoder of its own in FFmpeg, but the MJPEG decoder reads it.
  const AVCodec* codec =
      avcodec_find_decoder(format == avcodec_format::jpeg_ls ? AV_CODEC_ID_JPEGLS : AV_CODEC_ID_MJPEG);
  const auto context = new_context(codec);
  const auto packet = owned(av_packet_alloc(), av_packet_free);
  // Decoders may read a little past the end of the data. `av_new_packet` allocates that padding,
  // which `file` does not have.
  require(av_new_packet(packet.get(), static_cast<int>(file.size())) == 0);
  std::copy(file.begin(), file.end(), packet->data);
  avcodec_picture frame = owned(av_frame_alloc(), av_frame_free);
  require(avcodec_open2(context.get(), codec, nullptr) == 0);
  require(avcodec_send_packet(context.get(), packet.get()) == 0);
  require(avcodec_receive_frame(context.get(), frame.get()) == 0);
  // The frame holds its own reference to the pixels, so it outlives the context.
  return frame;
}
