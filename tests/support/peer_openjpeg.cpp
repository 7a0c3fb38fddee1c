/*
 * Encodes and decodes JPEG 2000 through OpenJPEG, wholly in memory. Both directions put a medium
 * behind an OpenJPEG stream, whose callbacks copy bytes and move one shared position. Encoding
 * first spreads the interleaved picture over one plane per channel; decoding yields OpenJPEG's
 * image, which is copied into components or just dropped. The codec, stream and image are held by
 * owning pointers, so they are freed on every way out.
 */
#include "support/peer_openjpeg.h"

#include <openjpeg.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "support/pictures.h"

namespace {

using codec_ptr = std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)>;
using stream_ptr = std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)>;
using image_ptr = std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)>;

// One file in memory. With input set it is a source; with input null it is a sink that collects
// output. The stream keeps a bare pointer to it, so it has to outlive the stream: callers declare
// it first.
struct medium {
  const byte_string* input = nullptr;
  byte_string output{};
  size_t position = 0;
};

OPJ_SIZE_T read_medium(void* buffer, OPJ_SIZE_T count, void* handle) {
  auto& source = *static_cast<medium*>(handle);
  // OpenJPEG takes -1, not 0, as the end of the stream. The test also keeps the subtraction below
  // from wrapping when a skip or seek has gone past the end.
  if (source.position >= source.input->size()) return static_cast<OPJ_SIZE_T>(-1);
  count = std::min(count, source.input->size() - source.position);
  std::copy_n(source.input->data() + source.position, count, static_cast<uint8_t*>(buffer));
  source.position += count;
  return count;
}

OPJ_SIZE_T write_medium(void* buffer, OPJ_SIZE_T count, void* handle) {
  auto& sink = *static_cast<medium*>(handle);
  // Grows only when the write ends beyond the present size, so that going back to fill in an
  // earlier field overwrites it: with 100 bytes written, 4 bytes at position 20 leave the size at
  // 100.
  sink.output.resize(std::max(sink.output.size(), sink.position + count));
  std::copy_n(static_cast<const uint8_t*>(buffer), count, sink.output.data() + sink.position);
  sink.position += count;
  return count;
}

stream_ptr open_stream(medium& place) {
  stream_ptr stream(opj_stream_default_create(place.input != nullptr), opj_stream_destroy);
  opj_stream_set_user_data(stream.get(), &place, nullptr);
  // Without the length OpenJPEG cannot tell how many bytes are left when it checks the lengths it
  // reads.
  if (place.input) opj_stream_set_user_data_length(stream.get(), place.input->size());
  opj_stream_set_read_function(stream.get(), read_medium);
  opj_stream_set_write_function(stream.get(), write_medium);
  opj_stream_set_skip_function(stream.get(), [](OPJ_OFF_T count, void* handle) {
    static_cast<medium*>(handle)->position += count;
    return count;
  });
  opj_stream_set_seek_function(stream.get(), [](OPJ_OFF_T position, void* handle) -> OPJ_BOOL {
    static_cast<medium*>(handle)->position = position;
    return OPJ_TRUE;
  });
  return stream;
}

image_ptr decode(const byte_string& file, int layers) {
  // A raw code stream starts with the marker FF 4F, a JP2 file with a box length whose first byte
  // is 0. An empty file goes to the JP2 decoder and fails there.
  const bool raw = !file.empty() && file[0] == 0xFF;
  const codec_ptr codec(opj_create_decompress(raw ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), opj_destroy_codec);
  bool complained = false;
  // Catches errors that OpenJPEG reports while its calls still return success.
  opj_set_error_handler(
      codec.get(), [](const char*, void* flag) { *static_cast<bool*>(flag) = true; }, &complained);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  parameters.cp_layer = layers;
  parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;

  medium source = {&file};
  const stream_ptr stream = open_stream(source);
  opj_image_t* header = nullptr;
  const bool opened =
      opj_setup_decoder(codec.get(), &parameters) && opj_read_header(stream.get(), codec.get(), &header);
  // Takes ownership before the outcome is looked at, so that a header read before a later failure
  // is freed. The raw pointer stays usable below, as it names the same image.
  image_ptr image(header, opj_image_destroy);
  if (!opened || !opj_decode(codec.get(), stream.get(), header) ||
      !opj_end_decompress(codec.get(), stream.get()) || complained)
    image.reset();
  return image;
}

// Sample c of pixel x stands at x * channels + c, so in RGB the third channel of pixel 2 is
// element 8. Planes have no padding between rows, while the picture's rows are found through
// pxcr_image_row.
template <typename Sample>
void split_channels(const pxcr_image* picture, opj_image_t* planes) {
  const int channels = picture->channels, width = picture->width;
  for (int y = 0; y < picture->height; ++y) {
    const Sample* row = pxcr_image_row<Sample>(picture, y);
    for (int c = 0; c < channels; ++c) {
      int32_t* plane_row = planes->comps[c].data + ptrdiff_t{y} * width;
      for (int x = 0; x < width; ++x) plane_row[x] = row[x * channels + c];
    }
  }
}

image_ptr planes_of(const pxcr_image* picture, int depth) {
  opj_image_cmptparm_t shape{};
  shape.dx = shape.dy = 1;
  shape.w = picture->width;
  shape.h = picture->height;
  shape.prec = depth;
  std::vector shapes(picture->channels, shape);
  image_ptr planes(
      opj_image_create(shapes.size(), shapes.data(), shapes.size() < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB),
      opj_image_destroy);
  // The extent on the reference grid, which opj_image_create leaves at 0. With steps of 1 it
  // equals the picture's size.
  planes->x1 = picture->width;
  planes->y1 = picture->height;
  switch (pxcr_type_bits(picture->type)) {
    case 8: split_channels<uint8_t>(picture, planes.get()); break;
    case 16: split_channels<uint16_t>(picture, planes.get()); break;
    case 32: split_channels<int32_t>(picture, planes.get()); break;
    default: throw std::invalid_argument("no such picture for OpenJPEG");
  }
  return planes;
}

}  // namespace

std::vector<openjpeg_component> openjpeg_decode(const byte_string& file, int layers) {
  const image_ptr image = decode(file, layers);
  std::vector<openjpeg_component> components;
  for (uint32_t c = 0; image && c < image->numcomps; ++c) {
    const opj_image_comp_t& plane = image->comps[c];
    // The braces below do not accept an unsigned value for an int without a cast.
    const auto number = [](OPJ_UINT32 value) { return static_cast<int>(value); };
    components.push_back({number(plane.w),
                          number(plane.h),
                          number(plane.prec),
                          plane.sgnd != 0,
                          number(plane.dx),
                          number(plane.dy),
                          {plane.data, plane.data + size_t{plane.w} * plane.h}});
  }
  return components;
}

bool openjpeg_decode_only(const byte_string& file) { return decode(file, 0) != nullptr; }

pxcr_image_ptr openjpeg_picture(const std::vector<openjpeg_component>& components) {
  if (components.empty()) return nullptr;
  const int width = components[0].width;
  // Every component is indexed with the first one's width; at() throws if one holds too few
  // samples.
  return make_picture(PXCR_TYPE_S32, components.size(), width, components[0].height,
                      [&](int x, int y, int c) { return components[c].samples.at(y * width + x); });
}

// The count of resolutions starts from OpenJPEG's default of 6 and falls until the shortest side
// can be halved that often: a side of 20 gives 5, since 16 fits in it and 32 does not.
byte_string openjpeg_encode(const pxcr_image* picture, const openjpeg_settings& settings) {
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.irreversible = settings.irreversible;
  parameters.tcp_mct = picture->channels >= 3;
  parameters.cp_disto_alloc = 1;
  // Without ratios there is still one layer, whose rate keeps the default of 0, which means no
  // loss.
  parameters.tcp_numlayers = std::max<int>(settings.ratios.size(), 1);
  std::ranges::copy(settings.ratios, parameters.tcp_rates);
  parameters.tile_size_on = settings.tile_side > 0;
  parameters.cp_tdx = parameters.cp_tdy = settings.tile_side;
  // OpenJPEG refuses more levels than a tile can be halved.
  const int side =
      std::min({picture->width, picture->height, settings.tile_side > 0 ? settings.tile_side : INT32_MAX});
  while (1 << (parameters.numresolution - 1) > side) --parameters.numresolution;

  const image_ptr planes = planes_of(picture, settings.depth);
  const codec_ptr codec(opj_create_compress(OPJ_CODEC_JP2), opj_destroy_codec);
  medium sink;
  const stream_ptr stream = open_stream(sink);
  if (!opj_setup_encoder(codec.get(), &parameters, planes.get()) ||
      !opj_start_compress(codec.get(), planes.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
    throw std::runtime_error("OpenJPEG could not encode the picture");
  // The stream is still open, but opj_end_compress has written out all it held. The move is
  // explicit because a member of a local would otherwise be copied.
  return std::move(sink.output);
}
