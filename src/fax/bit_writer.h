// The encoders' bit writer, which lives for one row call.
//
// It stores a whole word after every code, without a branch, so it works in a buffer of the encoder's that is
// large enough for any row. deliver() then copies exactly the finished bytes to the caller, if they fit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "fax/codes.h"
#include "fax/words.h"

// What an encoder keeps of its output between row calls.
struct fax_pending {
  uint8_t bits = 0;         // the unfinished byte, right-aligned
  int64_t stream_bits = 0;  // written since the start of the page, those included
};

// The writer's buffer, with room for the word that is stored last.
constexpr int32_t fax_writer_capacity(int32_t width) { return fax_max_out_bytes(width) + 8; }

class fax_bit_writer {
 public:
  fax_bit_writer(uint8_t* buffer, const fax_pending& pending)
      : start_(buffer),
        next_(buffer),
        bits_(pending.bits),
        count_(pending.stream_bits % 8),
        bytes_before_(pending.stream_bits / 8) {}

  FAX_INLINE void put(fax_code code) {
    bits_ = bits_ << code.length | code.bits;
    count_ += code.length;
    fax_store_word(next_, std::rotr(bits_, count_));
    next_ += count_ / 8;
    count_ %= 8;
  }

  void put_zeros(int32_t count) { put({0, count}); }

  // Zeros, until `length` more bits would end on a byte boundary.
  void fill_before(int32_t length) { put_zeros(-(count_ + length) & 7); }

  int64_t stream_bits() const { return 8 * (bytes_before_ + (next_ - start_)) + count_; }

  // Returns the bytes written to `dst`. When they do not fit, `dst` and `pending` stay as they were.
  FAX_INLINE int32_t deliver(fax_destination dst, fax_options options, fax_pending& pending) const {
    const size_t out_bytes = next_ - start_;
    if (!dst.data() || out_bytes > dst.size()) return FAX_FAILED;
    if (options & FAX_OPT_LSB_FIRST) {
      for (uint8_t* word = start_; word < next_; word += 8) {
        fax_store_word(word, fax_bit_reverse(fax_load_word(word)));
      }
    }
    std::memcpy(dst.data(), start_, out_bytes);
    pending = {static_cast<uint8_t>(bits_), stream_bits()};
    return out_bytes;
  }

 private:
  uint8_t* start_;
  uint8_t* next_;
  uint64_t bits_;  // the low count_ bits are not finished yet; those above them mean nothing
  uint32_t count_;
  int64_t bytes_before_;
};
