#include "jpeg/decode/output_plan.h"

#include <algorithm>

namespace {

bool is_rgb24(pxcr_format format) { return format == PXCR_FORMAT_RGB || format == PXCR_FORMAT_BGR; }
bool is_rgb(pxcr_format format) {
  return is_rgb24(format) || format == PXCR_FORMAT_ARGB || format == PXCR_FORMAT_ABGR;
}

// The formats that every kind of frame knows.
bool is_common(pxcr_format format) {
  return format == PXCR_FORMAT_AS_STORED || format == PXCR_FORMAT_GREY || is_rgb(format);
}

bool is_inks(pxcr_format source) { return source == PXCR_FORMAT_CMYK || source == PXCR_FORMAT_YCCK; }
// Components of colour, which are laid out and enlarged alike whatever they stand for.
bool is_colour(pxcr_format source) {
  return source == PXCR_FORMAT_YCBCR || source == PXCR_FORMAT_YCBCR_ALPHA || source == PXCR_FORMAT_RGB;
}

bool is_full_size(const jpeg_frame_geometry& frame, int c) {
  return frame.h[c] == frame.hmax && frame.v[c] == frame.vmax;
}

// Whether the first three components are 4:4:4, 4:2:2 or 4:2:0.
bool has_usual_sampling(const jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  return jpeg_dec_chroma_rate(decoder) != JPEG_RATE_OTHER && is_full_size(frame, 0);
}

pxcr_format automatic_format(const jpeg_decoder& decoder) {
  switch (decoder.colour_type) {
    case PXCR_FORMAT_YCBCR: return PXCR_FORMAT_RGB;
    case PXCR_FORMAT_YCBCR_ALPHA: return PXCR_FORMAT_RGBA;
    case PXCR_FORMAT_YCCK: return PXCR_FORMAT_CMYK;
    default: return decoder.colour_type;
  }
}

int32_t channels_of(pxcr_format format, int32_t nf) {
  if (format == PXCR_FORMAT_AS_STORED) return nf;
  if (format == PXCR_FORMAT_GREY) return 1;
  return is_rgb24(format) ? 3 : 4;
}

// Whether the pixels are made from the first component alone. Only 8-bit sequential frames take the other
// inks into their grey.
bool is_made_from_grey(const jpeg_decoder& decoder, pxcr_format format) {
  if (format != PXCR_FORMAT_GREY) return decoder.nf < 3 && is_rgb(format);
  return !is_inks(decoder.colour_type) ||
         jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION | JPEG_DEC_PROGRESSIVE);
}

// What every kind of frame starts from: rows of whole blocks, and chroma interpolated within each MCU row.
jpeg_output_plan basic_plan(const jpeg_decoder& decoder, const jpeg_frame_geometry& frame,
                            pxcr_format format) {
  const bool grey = is_made_from_grey(decoder, format);
  const bool interpolate = !jpeg_dec_has(decoder, JPEG_DEC_REPLICATE);
  const int32_t row_pixels = frame.blocks_x * JPEG_BLOCK_SIDE;
  return {.format = format,
          .source = grey ? PXCR_FORMAT_GREY : decoder.colour_type,
          .components = grey ? 1 : decoder.nf,
          .channels = channels_of(format, decoder.nf),
          .row_pixels = row_pixels,
          .stride_pixels = row_pixels,
          .chroma = {.interpolate_2x1 = interpolate,
                     .interpolate_2x2 = interpolate,
                     .edge_column = frame.mcus_x * JPEG_BLOCK_SIDE,
                     .edge_rows = JPEG_BLOCK_SIDE}};
}

void pad_stride_to_16(jpeg_output_plan& plan) { plan.stride_pixels = jpeg_round_up(plan.row_pixels, 16); }

// Rows of whole MCUs, and chroma interpolated across all of its plane.
void extend_to_whole_mcus(jpeg_output_plan& plan, const jpeg_frame_geometry& frame) {
  plan.row_pixels = plan.stride_pixels = frame.mcus_x * frame.hmax * JPEG_BLOCK_SIDE;
  plan.chroma.edge_rows = frame.mcus_y * JPEG_BLOCK_SIDE;
}

bool scan_is_whole_frame_in_order(const jpeg_decoder& decoder) {
  return decoder.ns == decoder.nf &&
         std::equal(decoder.scan_cs.begin(), decoder.scan_cs.begin() + decoder.ns, decoder.comp_id.begin());
}

std::optional<jpeg_output_plan> plan_8_bits(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  const pxcr_format automatic = automatic_format(decoder);
  const pxcr_format format = decoder.req_format == PXCR_FORMAT_AUTO ? automatic : decoder.req_format;
  // RGBA and CMYK are made only from YCbCr with alpha and from YCCK; plain CMYK must be asked for as stored.
  const bool served = is_common(format) || (format == automatic && decoder.colour_type != PXCR_FORMAT_CMYK);
  if (!served) return std::nullopt;
  decoder.req_format = format;

  jpeg_output_plan plan = basic_plan(decoder, frame, format);
  if (!is_rgb24(format) || !is_colour(plan.source)) return plan;
  pad_stride_to_16(plan);
  if (!has_usual_sampling(decoder, frame)) return plan;
  // Here chroma is interpolated across MCU rows too. Rows run to the end of the last MCU for RGB from one
  // plain scan, and else to that of the last luminance block, which shows only in the padding beyond the
  // frame.
  if (format == PXCR_FORMAT_RGB && decoder.nf == 3 && scan_is_whole_frame_in_order(decoder)) {
    extend_to_whole_mcus(plan, frame);
  } else {
    plan.chroma.edge_column = frame.blocks_x * JPEG_BLOCK_SIDE / 2;
    plan.chroma.edge_rows = frame.blocks_y * JPEG_BLOCK_SIDE / 2;
  }
  return plan;
}

// Every request gives an image: the automatic one, where there is no conversion for it.
jpeg_output_plan plan_12_bits(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  pxcr_format format = is_common(decoder.req_format) ? decoder.req_format : automatic_format(decoder);
  const bool convertible = decoder.nf == 1 || decoder.nf == 3 || format == PXCR_FORMAT_GREY;
  if (!convertible) format = PXCR_FORMAT_AS_STORED;
  // Components as stored keep the name that they were asked by, if it is theirs.
  if (convertible || decoder.req_format != decoder.colour_type) decoder.req_format = format;

  jpeg_output_plan plan = basic_plan(decoder, frame, format);
  if (is_rgb(format) && is_colour(plan.source)) pad_stride_to_16(plan);
  plan.chroma.interpolate_2x2 = false;
  return plan;
}

std::optional<jpeg_output_plan> plan_progressive(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  const pxcr_format format =
      decoder.req_format == PXCR_FORMAT_AUTO ? automatic_format(decoder) : decoder.req_format;
  const bool grey = decoder.nf == 1 || format == PXCR_FORMAT_GREY;
  const bool shown = grey ? is_full_size(frame, 0) : decoder.nf == 3 && has_usual_sampling(decoder, frame);
  if (!shown || !is_common(format) || jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION)) return std::nullopt;
  decoder.req_format = format;

  jpeg_output_plan plan = basic_plan(decoder, frame, format);
  if (!grey) extend_to_whole_mcus(plan, frame);
  plan.chroma.interpolate_2x1 = plan.chroma.interpolate_2x2 = true;
  return plan;
}

// Grey from R, G and B is the weighted sum of the pixels that a request for RGB gives, laid out alike.
template <auto Plan>
std::optional<jpeg_output_plan> plan_any(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  const bool weighs_rgb = decoder.req_format == PXCR_FORMAT_GREY && decoder.colour_type == PXCR_FORMAT_RGB;
  if (!weighs_rgb) return Plan(decoder, frame);
  decoder.req_format = PXCR_FORMAT_RGB;
  std::optional<jpeg_output_plan> plan = Plan(decoder, frame);
  decoder.req_format = PXCR_FORMAT_GREY;
  if (plan) {
    plan->format = PXCR_FORMAT_GREY;
    plan->channels = 1;
  }
  return plan;
}

std::optional<jpeg_output_plan> plan_sequential(jpeg_decoder& decoder, const jpeg_frame_geometry& frame) {
  return jpeg_dec_has(decoder, JPEG_DEC_HIGH_PRECISION) ? plan_12_bits(decoder, frame)
                                                        : plan_8_bits(decoder, frame);
}

}  // namespace

std::optional<jpeg_output_plan> jpeg_dec_plan_sequential(jpeg_decoder& decoder,
                                                         const jpeg_frame_geometry& frame) {
  return plan_any<plan_sequential>(decoder, frame);
}

std::optional<jpeg_output_plan> jpeg_dec_plan_progressive(jpeg_decoder& decoder,
                                                          const jpeg_frame_geometry& frame) {
  return plan_any<plan_progressive>(decoder, frame);
}
