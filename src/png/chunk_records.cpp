/*
 * Maps chunk types to kind bits and back through one table, keeps records in a linked list, and
 * finds where the compressed part of a record begins. A record is created with its size fixed,
 * filled in by the caller, then handed to the list, which owns it from then on. Searches only lend
 * out pointers, which hold until the list is freed.
 */
#include "png/chunk_records.h"

namespace {

struct kind_and_type {
  png_chunk_kind kind;
  png_chunk_type type;
};

constexpr kind_and_type png_kind_type_table[] = {
    {PNG_KIND_CHRM, png_type_named("cHRM")}, {PNG_KIND_GAMA, png_type_named("gAMA")},
    {PNG_KIND_HIST, png_type_named("hIST")}, {PNG_KIND_ICCP, png_type_named("iCCP")},
    {PNG_KIND_ITXT, png_type_named("iTXt")}, {PNG_KIND_PHYS, png_type_named("pHYs")},
    {PNG_KIND_SBIT, png_type_named("sBIT")}, {PNG_KIND_SPLT, png_type_named("sPLT")},
    {PNG_KIND_SRGB, png_type_named("sRGB")}, {PNG_KIND_TEXT, png_type_named("tEXt")},
    {PNG_KIND_TIME, png_type_named("tIME")}, {PNG_KIND_ZTXT, png_type_named("zTXt")},
    {PNG_KIND_PLTE, png_type_named("PLTE")}, {PNG_KIND_BKGD, png_type_named("bKGD")},
    {PNG_KIND_TRNS, png_type_named("tRNS")},
};

// Walks the fields of a record. One that would leave the data reads as 0 and is remembered in `overrun`.
struct field_reader {
  const png_chunk_record& record;
  int32_t position = 0;
  bool overrun = false;

  uint8_t byte() {
    // `overrun` stays set once the data has run out, and the 0 returned from then on also ends
    // skip_string(), so a missing terminator cannot make it loop forever.
    overrun |= position == record.size;
    return overrun ? 0 : record.data[position++];
  }
  void skip_string() {
    while (byte() != 0) continue;
  }
};

}  // namespace

png_chunk_kind png_chunk_kind_of_type(png_chunk_type type) {
  for (const kind_and_type& row : png_kind_type_table) {
    if (row.type == type) return row.kind;
  }
  return PNG_KIND_USER;
}

// Compares whole values, so a union of several kinds matches no row either.
int32_t png_chunk_type_of_kind(uint32_t kind) {
  for (const kind_and_type& row : png_kind_type_table) {
    if (row.kind == kind) return static_cast<int32_t>(row.type);
  }
  return -1;
}

heap_object<png_chunk_record> png_chunk_record_new(png_chunk_kind kind, int64_t size) {
  if (size < 0) return nullptr;
  heap_array<uint8_t> data = heap_array_new<uint8_t>(size + 1);
  if (!data) return nullptr;
  // The NUL lies past `size`, so text can be read as a C string while the length stays that of the
  // data.
  data[size] = 0;
  return heap_object_new<png_chunk_record>(kind, static_cast<int32_t>(size), std::move(data));
}

png_chunk_list::~png_chunk_list() { png_chunk_list_free(this); }

png_status png_chunk_list_append(png_chunk_list* list, heap_object<png_chunk_record> record) {
  // Lets a caller pass on the result of a failed read or allocation without testing it first.
  if (!record) return PNG_FAILED;
  // The link to fill is the last record's `next`, or `head` while the list is empty.
  png_chunk_record*& link = list->tail ? list->tail->next : list->head;
  link = record.release();
  list->tail = link;
  return PNG_OK;
}

// A loop rather than a chain of owners: a file may hold more chunks than the stack has room for destructors.
void png_chunk_list_free(png_chunk_list* list) {
  while (list->head) {
    const heap_object<png_chunk_record> record(list->head);
    // `next` must be read here, since the record is freed at the end of this iteration.
    list->head = record->next;
  }
  // A tail left behind would make the next append write into a freed record.
  list->tail = nullptr;
}

// The search includes `record` itself, so to go on after a match, pass its `next`.
const png_chunk_record* png_chunk_find(const png_chunk_record* record, png_chunk_kind kind) {
  while (record && kind != PNG_KIND_ANY && record->kind != kind) record = record->next;
  return record;
}

png_compressed_layout png_locate_compressed_part(const png_chunk_record& record) {
  field_reader fields{record};
  const bool international = record.kind == PNG_KIND_ITXT;
  fields.skip_string();  // keyword or profile name
  // A zero flag marks plain text; the method byte after it is then not examined.
  if (international && fields.byte() == 0) return {.valid = !fields.overrun};
  const uint8_t method = fields.byte();
  if (international) {
    fields.skip_string();  // language tag
    fields.skip_string();  // translated keyword
  }
  // A missing method byte reads as 0, so `overrun` must be tested too. For an iCCP named "abc" the
  // prefix is 5: three letters, the NUL and the method.
  return {.valid = !fields.overrun && method == PNG_METHOD_DEFLATE,
          .compressed = true,
          .prefix = fields.position};
}
