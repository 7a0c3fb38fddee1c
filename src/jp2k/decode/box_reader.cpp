/*
 * Walks the boxes of a JP2 file up to its code stream and, once that has been decoded, on past its
 * end. Both walks go through jp2_box_read, which reads a header, then skips, loads or parses the
 * contents, and passes the box to the list if there is one. jp2_read_header must run first, since
 * the trailing walk relies on the is_jp2 and code_stream_end it leaves in the reader. Trouble with
 * memory or the medium is kept in reader.failed, apart from faults in the file.
 */
#include "jp2k/decode/box_reader.h"

#include <algorithm>
#include <array>

#include "jp2k/decode/input.h"
#include "jp2k/util.h"

namespace {

constexpr uint32_t LENGTH_TO_END = 0;
constexpr uint32_t LENGTH_EXTENDED = 1;  // a 64-bit length follows the type
constexpr uint32_t SIGNATURE_BOX_LENGTH = JP2_BOX_HEADER_SIZE + sizeof(JP2_SIGNATURE);

// Both are 0 at the end of the data.
std::array<uint32_t, 2> read_two_words(jpc_stream* stream) {
  std::array<uint8_t, 8> bytes;
  if (jpc_stream_read(stream, bytes.data(), bytes.size()) < std::ssize(bytes)) return {};
  jpc_byte_reader in{bytes};
  return {jpc_get_u32(in), jpc_get_u32(in)};
}

bool read_box_header(jpc_stream* stream, jp2_box_record& box) {
  const auto [length, type] = read_two_words(stream);
  // A short read also yields type 0, so the end of the data and a zero type both end the walk.
  if (type == 0) return false;
  box = jp2_box_create(type);
  // The new record already has content_length -1, the mark for a box that runs to the end.
  if (length == LENGTH_TO_END) return true;

  box.content_length = int64_t{length} - JP2_BOX_HEADER_SIZE;
  if (length == LENGTH_EXTENDED) {
    const auto [high, low] = read_two_words(stream);
    // Positions end at 2^31, so beyond 2^32 one length is as good as another.
    box.content_length = int64_t{high != 0 ? UINT32_MAX : low} - 2 * JP2_BOX_HEADER_SIZE;
  }
  // Lengths too small for their own header, such as 5, come out negative and are refused here.
  return box.content_length >= 0;
}

bool jp2_box_payload(jp2_box_reader& reader, jp2_box_record& box) {
  const bool runs_to_end = box.content_length < 0;
  // Contents that nobody wants are skipped without being loaded. If they run to the end, no box
  // can follow, and false ends the walk.
  if (!box.kind->parse && !reader.list)
    return !runs_to_end && jpc_dec_skip_bytes(reader.stream, box.content_length);
  if (box.kind->parse && runs_to_end) return false;

  box.payload = jpc_dec_read_bytes(reader.stream, runs_to_end ? INT32_MAX : box.content_length);
  reader.failed |= !box.payload;
  if (!box.payload || box.payload.size() < box.content_length) return false;
  if (!box.kind->parse) return true;
  // Parsed fields may hold spans into box.payload, so they are valid only as long as those bytes
  // are.
  jpc_byte_reader in{box.payload};
  box.fields = box.kind->parse(in);
  return !in.overrun;
}

bool collect(jp2_box_reader& reader, jp2_box_record& box) {
  const int32_t size = box.payload.size();
  // The data pointer is taken before the next line moves the payload into the list entry that will
  // own it.
  const jp2k_box entry = {static_cast<int32_t>(box.type), size, size > 0 ? box.payload.data() : nullptr};
  reader.failed |= !reader.list->append({entry, std::move(box.payload)});
  return !reader.failed;
}

bool rewind(jp2_box_reader& reader) {
  reader.failed |= jpc_stream_rewind(reader.stream) < 0;
  return !reader.failed;
}

int refuse(const char* reason) {
  jp2k_report("%s", reason);
  return -1;
}

}  // namespace

bool jp2_box_read(jp2_box_reader& reader, jp2_box_record& box) {
  // For a superbox the read stops after the header, so the next call finds its first child, and
  // nested boxes come out as one flat sequence.
  return read_box_header(reader.stream, box) && (box.kind->flags != 0 || jp2_box_payload(reader, box)) &&
         (!reader.list || collect(reader, box));
}

int jp2_read_header(jp2_box_reader& reader) {
  if (!rewind(reader)) return -1;
  reader.is_jp2 = read_two_words(reader.stream) == std::array<uint32_t, 2>{SIGNATURE_BOX_LENGTH, JP2_BOX_JP};
  // The probe has consumed 8 bytes. Going back lets the signature box be read, and listed, like
  // any other, and leaves a raw code stream at position 0.
  if (!rewind(reader)) return -1;
  if (!reader.is_jp2) return 0;

  jp2_box_record box;
  if (!jp2_box_read(reader, box) || box.type != JP2_BOX_JP) return refuse("expecting signature box\n");
  if (std::get<jp2_signature_fields>(box.fields).signature != JP2_SIGNATURE)
    return refuse("incorrect magic number\n");
  if (!jp2_box_read(reader, box) || box.type != JP2_BOX_FTYP) return refuse("expecting file type box\n");
  while (box.type != JP2_BOX_JP2C) {
    if (!jp2_box_read(reader, box)) return refuse("no code stream\n");
  }
  if (reader.list && box.content_length >= 0)
    reader.code_stream_end = jpc_stream_tell(reader.stream) + box.content_length;
  return 0;
}

void jp2_read_trailing_boxes(jp2_box_reader& reader, bool at_eoc) {
  // A 'jp2c' box without a length should be the last, yet files exist that go on after its EOC.
  const int64_t start =
      std::max<int64_t>(reader.code_stream_end, at_eoc ? jpc_stream_tell(reader.stream) : -1);
  if (!reader.is_jp2 || start < 0 || start > INT32_MAX) return;
  if (jpc_stream_seek(reader.stream, static_cast<int32_t>(start), JPC_SEEK_START) < 0) return;
  jp2_box_record box;
  while (jp2_box_read(reader, box)) continue;
}
