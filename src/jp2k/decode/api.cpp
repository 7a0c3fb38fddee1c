// The decoder's public operations. Each that needs the input makes one pass over it, from position 0.
#include <algorithm>
#include <memory>

#include "jp2k/decode/box_reader.h"
#include "jp2k/decode/code_stream.h"
#include "jp2k/decode/handle.h"
#include "jp2k/decode/images.h"
#include "jp2k/jp2k.h"

namespace {

// The result has failed only when the code stream's pass did, memory ran out or the medium broke: a JP2 file
// in which no code stream is found merely achieves nothing.
jpc_pass_result jp2k_decode_pass(jp2k_decoder* decoder, int32_t purpose, jp2k_output* output = nullptr,
                                 jp2k_box_list* boxes = nullptr) {
  jp2_box_reader reader = {decoder->stream.get(), boxes};
  jpc_pass_result result;
  // The header walk leaves the stream at the first byte of the code stream, where the decoder run
  // takes over. If the walk fails, the result keeps its defaults apart from `failed`.
  if (jp2_read_header(reader) == 0) {
    result = jpc_decoder_run(*decoder, purpose, output);
    // Must follow the run, which is what finds out whether the stream now stands just after the
    // EOC marker.
    if (boxes) jp2_read_trailing_boxes(reader, result.reached_eoc);
  }
  result.failed |= reader.failed || jpc_stream_failed(reader.stream);
  return result;
}

// False when the input could not be looked at. Input that is not JPEG 2000 leaves the tables null.
bool jp2k_decode_header(jp2k_decoder* decoder) {
  // A filled component table shows that an earlier pass has read the main header, so repeated
  // queries cost no further pass. Input that left the table null is read again on each call.
  return decoder->comp_params || !jp2k_decode_pass(decoder, JPC_HEADER_ONLY).failed;
}

// With a null `out` the caller receives a new heap object and owns it; otherwise the record is
// copied into the caller's own.
template <typename Record>
Record* hand_over(Record* out, const Record& record) {
  if (!out) return heap_object_new<Record>(record).release();
  *out = record;
  return out;
}

}  // namespace

int32_t jp2k_decode_init(jp2k_decoder** decoder, const jp2k_io_callbacks* callbacks) {
  jpc_stream_ptr stream = jpc_stream_cbopen("rb", callbacks);
  *decoder = stream ? heap_object_new<jp2k_decoder>(std::move(stream)).release() : nullptr;
  // Failure is 1 here, not -1, and the caller's pointer is then null.
  return *decoder ? 0 : 1;
}

void jp2k_decode_free(jp2k_decoder* decoder) { const heap_object<jp2k_decoder> owner(decoder); }

int32_t jp2k_decode_set_mode(jp2k_decoder* decoder, int32_t mode) {
  decoder->mode = mode;
  return 0;
}

void jp2k_decode_set_maxlyrs(jp2k_decoder* decoder, int32_t layers) { decoder->limits.maxlyrs = layers; }

void jp2k_decode_set_maxlvls(jp2k_decoder* decoder, int32_t levels) {
  // The limit is stored one higher than given: 5 becomes 6. Capping first keeps INT32_MAX from
  // overflowing; it is stored as INT32_MAX.
  decoder->limits.maxlvls = std::min(levels, INT32_MAX - 1) + 1;
}

void jp2k_decode_set_maxpkts(jp2k_decoder* decoder, int32_t packets) { decoder->limits.maxpkts = packets; }

void jp2k_decode_set_rate(jp2k_decoder* decoder, double rate, int32_t bytes) {
  decoder->rate = {static_cast<float>(rate), bytes};
  // The test is on the stored float, so a rate such as 1e-50, which rounds to 0 as a float, also
  // counts as 0. A zero rate lifts the byte limits of the tiles already in the table; any other
  // leaves them as they are.
  if (decoder->rate.fraction != 0) return;
  for (jp2k_tile_record& tile : decoder->tile_table) tile.byte_limit = JPC_NO_LIMIT;
}

jp2k_size_params* jp2k_decode_size(jp2k_size_params* out, jp2k_decoder* decoder) {
  return jp2k_decode_header(decoder) ? hand_over(out, decoder->size) : nullptr;
}

jp2k_params* jp2k_decode_params(jp2k_params* out, jp2k_decoder* decoder) {
  return jp2k_decode_header(decoder) ? hand_over(out, decoder->params) : nullptr;
}

jp2k_comp_params* jp2k_decode_comp_params(jp2k_comp_params* out, jp2k_decoder* decoder, int32_t index) {
  // The table is tested for null before its size is asked, since a header pass can succeed on
  // input that is not JPEG 2000.
  if (!jp2k_decode_header(decoder) || !decoder->comp_params || index >= decoder->comp_params.size())
    return nullptr;
  // A negative index asks for no component and yields a default-constructed record.
  return hand_over(out, index < 0 ? jp2k_comp_params{} : decoder->comp_params[index]);
}

pxcr_image* jp2k_decode_comp_size(pxcr_image* header, jp2k_decoder* decoder, int32_t index) {
  const bool composite = jp2k_is_composite(*decoder);
  // A composite image is described through its first component, so -1 is accepted there, while for
  // single components it gives null.
  if (composite) index = std::max(index, 0);
  // The header pass has to come first in this condition, because it fills the table whose size
  // bounds the index.
  if (!jp2k_decode_header(decoder) || index < 0 || index >= decoder->comp_params.size()) return nullptr;

  pxcr_image wanted;
  if (!jp2k_components_are_alike(*decoder) || !jp2k_describe_image(&wanted, *decoder, index)) return nullptr;
  // Without a header to fill, the caller gets a new image with the geometry and a null data
  // pointer.
  if (!header)
    return pxcr_image_wrap(wanted.type, wanted.channels, wanted.width, wanted.height, wanted.stride, nullptr);
  *header = wanted;
  if (composite) jp2k_image_set_format(header);
  return header;
}

pxcr_image** jp2k_decode(std::span<pxcr_image*> images, jp2k_decoder* decoder, int32_t tile,
                         const jp2k_image_lender* lender) {
  const bool tiled = jp2k_is_tiled(*decoder);
  if (tiled && tile < 0) return nullptr;
  jp2k_output output = {images, lender};
  // Outside tiled mode the `tile` argument is ignored and one pass covers the whole grid.
  const int32_t purpose = tiled ? tile : JPC_EVERY_TILE;
  jpc_pass_result result = jp2k_decode_pass(decoder, purpose, &output);
  // That pass has learnt not to trust the tile-part counts, and the next one ignores them.
  if (result.counts_too_low && !result.failed) result = jp2k_decode_pass(decoder, purpose, &output);
  // A whole code stream need not carry every tile of its grid.
  if (!result.failed && !result.data_left_unread && (result.decoded_a_tile || result.reached_eoc))
    return output.images.data();
  jp2k_output_discard(output);
  return nullptr;
}

const jp2k_box* jp2k_decode_box_next(jp2k_decoder* decoder) {
  jp2k_box_list& boxes = decoder->box_list;
  // The first call collects all the boxes in one pass. After a failure the partial list is
  // dropped, so no incomplete walk is handed out and the next call starts afresh.
  if (boxes.empty() && jp2k_decode_pass(decoder, JPC_NO_TILE, nullptr, &boxes).failed) boxes = {};
  // With three boxes, calls one to three return them, the fourth returns null and resets the
  // index, and the fifth begins again at the first box without another pass. The pointers lead
  // into the decoder's list.
  if (decoder->next_box < boxes.size()) return &boxes[decoder->next_box++].box;
  decoder->next_box = 0;
  return nullptr;
}

pxcr_image* jp2k_decode_file(FILE* file) {
  const heap_object<jp2k_io_callbacks> callbacks(jp2k_io_callbacks_stdio(file));
  jp2k_decoder* decoder = nullptr;
  if (!file || jp2k_decode_init(&decoder, callbacks.get()) != 0) return nullptr;
  // Declared after `callbacks`, so the decoder and its stream are destroyed before the callbacks
  // object.
  const heap_object<jp2k_decoder> owner(decoder);

  pxcr_image* image = nullptr;
  if (jp2k_decode({&image, 1}, decoder, 0)) return image;
  // A failed decode may already have put an image in the slot, and it is still owned here.
  pxcr_image_delete(image);
  return nullptr;
}
