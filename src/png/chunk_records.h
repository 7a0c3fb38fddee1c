// Chunks as they pass between the codec and its caller.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/imaging.h"
#include "png/format.h"

// One bit each, so that an unsigned word is a set of kinds.
enum png_chunk_kind : uint32_t {
  PNG_KIND_CHRM = 0x1,
  PNG_KIND_GAMA = 0x2,
  PNG_KIND_HIST = 0x4,
  PNG_KIND_ICCP = 0x8,
  PNG_KIND_ITXT = 0x10,
  PNG_KIND_PHYS = 0x20,
  PNG_KIND_SBIT = 0x40,
  PNG_KIND_SPLT = 0x80,
  PNG_KIND_SRGB = 0x100,
  PNG_KIND_TEXT = 0x200,
  PNG_KIND_TIME = 0x400,
  PNG_KIND_ZTXT = 0x800,
  PNG_KIND_PLTE = 0x1000,
  PNG_KIND_BKGD = 0x2000,
  PNG_KIND_TRNS = 0x4000,
  PNG_KIND_USER = 0x8000,  // every other type, critical or not
  PNG_KIND_ANY = 0xFFFF,   // in a search only
};

// The kinds by their place in a file (ISO/IEC 15948 5.6).
constexpr uint32_t PNG_KINDS_BEFORE_PALETTE = PNG_KIND_CHRM | PNG_KIND_GAMA | PNG_KIND_ICCP | PNG_KIND_PHYS |
                                              PNG_KIND_SBIT | PNG_KIND_SPLT | PNG_KIND_SRGB;
constexpr uint32_t PNG_KINDS_AFTER_PALETTE = PNG_KIND_HIST | PNG_KIND_BKGD | PNG_KIND_TRNS;
constexpr uint32_t PNG_KINDS_ANYWHERE = PNG_KIND_ITXT | PNG_KIND_TEXT | PNG_KIND_TIME | PNG_KIND_ZTXT;

// The kinds that end in a zlib stream, or in the case of iTXt may do so.
constexpr uint32_t PNG_KINDS_COMPRESSED = PNG_KIND_ICCP | PNG_KIND_ITXT | PNG_KIND_ZTXT;

png_chunk_kind png_chunk_kind_of_type(png_chunk_type type);

// -1 for PNG_KIND_USER, and for what is not a kind.
int32_t png_chunk_type_of_kind(uint32_t kind);

// A chunk's data, with any compressed part in its plain form. In the decoder's PNG_KIND_USER records the
// type, as a native integer, comes first.
struct png_chunk_record {
  png_chunk_kind kind = PNG_KIND_USER;
  int32_t size = 0;
  heap_array<uint8_t> data{};  // `size` bytes and a NUL
  png_chunk_record* next = nullptr;
  // An encoder's tRNS that holds a png_queued_color rather than palette alphas, which no palette image can
  // use.
  bool queued_color = false;

  std::span<uint8_t> bytes() const { return {data.data(), static_cast<size_t>(size)}; }
};

// A record whose bytes are yet to be filled in; null when the size is out of range or memory runs out.
heap_object<png_chunk_record> png_chunk_record_new(png_chunk_kind kind, int64_t size);

// Owns its records, in order of arrival.
struct png_chunk_list {
  png_chunk_record* tail = nullptr;
  png_chunk_record* head = nullptr;

  png_chunk_list() = default;
  png_chunk_list(const png_chunk_list&) = delete;
  png_chunk_list& operator=(const png_chunk_list&) = delete;
  ~png_chunk_list();
};

// Fails for a null record.
png_status png_chunk_list_append(png_chunk_list* list, heap_object<png_chunk_record> record);
void png_chunk_list_free(png_chunk_list* list);

// The first record from `record` on that has this kind; null when there is none.
const png_chunk_record* png_chunk_find(const png_chunk_record* record, png_chunk_kind kind);

// How the data of one of the PNG_KINDS_COMPRESSED divides.
struct png_compressed_layout {
  bool valid = false;       // the fields lie within the data and name a known method
  bool compressed = false;  // false for a plain iTXt
  int32_t prefix = 0;       // the bytes before the compressed part
};

png_compressed_layout png_locate_compressed_part(const png_chunk_record& record);
