// The decoders' bit reader, which lives for one row call.
//
// It refills a word at a time without a branch on the data, and past the end of the source it supplies zeros,
// so a row is decoded without bounds checks and overran() is asked once, afterwards.
//
// What a call reports as loaded is a matter of contract, not of this buffer: the count is that of a reader
// that loads single bytes, as few as give it a certain look-ahead at certain points of the page. The decoders
// name those points with look_ahead(), and suspend() keeps just the bits that such a reader would hold.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "fax/codes.h"
#include "fax/words.h"

// The contract's look-aheads, in bits.
constexpr int FAX_SHORT_LOOK_AHEAD = 14;
constexpr int FAX_LONG_LOOK_AHEAD = 25;

// What a decoder keeps of its source between row calls.
struct fax_read_ahead {
  uint64_t bits = 0;  // counted as loaded but not yet consumed, followed by zeros
  int32_t count = 0;
  int64_t page_bytes = 0;  // counted as loaded since the start of the page
};

template <fax_bit_order Order>
class fax_bit_reader {
 public:
  FAX_INLINE fax_bit_reader(fax_source src, const fax_read_ahead& kept)
      : src_(src.data()),
        size_(std::min<size_t>(src.size(), INT32_MAX)),
        buffer_(kept.bits),
        count_(kept.count) {
    refill();
    if (kept.page_bytes == 0) look_ahead(FAX_LONG_LOOK_AHEAD);
  }

  // From 1 to 32 bits.
  FAX_INLINE uint32_t peek(int length) const { return buffer_ >> (64 - length); }
  FAX_INLINE bool at(fax_code code) const { return peek(code.length) == code.bits; }

  // Up to 24 bits. The refill comes first, so that it overlaps the look-up which gave the length.
  FAX_INLINE void skip(unsigned length) {
    refill();
    consume(length);
  }

  FAX_INLINE bool accept(fax_code code) {
    if (!at(code)) return false;
    skip(code.length);
    return true;
  }

  // Moves to just after the next EOL; false when there is none.
  FAX_INLINE bool skip_past_eol() {
    constexpr int starts = REFILLED - FAX_EOL.length + 1;
    for (refill(); position() < 8 * size_; refill()) {
      if (const uint64_t found = fax_first_bits(eol_starts(buffer_), starts)) {
        consume(std::countl_zero(found) + FAX_EOL.length);
        refill();
        return true;
      }
      consume(starts);
    }
    return false;
  }

  // Moves past any number of zeros and the EOL that they end in; false when another bit comes first. Past the
  // end of the source there are only zeros, so the EOL must lie within it.
  FAX_INLINE bool accept_filled_eol() {
    constexpr int eol_zeros = FAX_EOL.length - 1;
    for (refill();; refill()) {
      const int zeros = std::countl_zero(buffer_);
      if (zeros < REFILLED) {
        if (zeros < eol_zeros) return false;
        consume(zeros + 1);
        return true;
      }
      if (position() >= 8 * size_) return false;
      // Keeps the zeros that an EOL needs, which may already have been met.
      consume(REFILLED - eol_zeros);
    }
  }

  // Bits from the start of this call's source; negative within those kept from the call before.
  FAX_INLINE int64_t position() const { return 8 * next_ - count_; }
  FAX_INLINE bool overran() const { return position() > 8 * size_; }

  // Counts as loaded the bytes that hold the next `length` bits, which may be up to 48.
  FAX_INLINE void look_ahead(int length) { counted_ = std::max(counted_, (position() + length + 7) >> 3); }

  // Leaves this position for the next call, and returns the bytes that count as loaded by this one.
  FAX_INLINE int32_t suspend(fax_read_ahead& kept) {
    const int64_t in_bytes = std::min(counted_, size_);
    refill();
    kept.count = std::max<int64_t>(8 * in_bytes - position(), 0);
    kept.bits = fax_first_bits(buffer_, kept.count);
    kept.page_bytes += in_bytes;
    return in_bytes;
  }

 private:
  static constexpr int REFILLED = 56;  // the fewest bits that a refill leaves

  // A 1 wherever eleven zeros and a one begin.
  static uint64_t eol_starts(uint64_t bits) {
    const uint64_t two_zeros = ~bits & ~bits << 1;
    const uint64_t four_zeros = two_zeros & two_zeros << 2;
    return four_zeros & four_zeros << 4 & four_zeros << 7 & bits << 11;
  }

  FAX_INLINE void refill() {
    uint64_t word;
    if (next_ + 8 <= size_) [[likely]] {
      word = fax_load_word(src_ + next_);
    } else {
      word = next_ < size_ ? fax_load_tail(src_ + next_, size_ - next_) : 0;
    }
    buffer_ |= fax_reorder<Order>(word) >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= REFILLED;
  }

  FAX_INLINE void consume(unsigned length) {
    buffer_ <<= length;
    count_ -= length;
  }

  const uint8_t* src_;
  int64_t size_;
  int64_t next_ = 0;  // the first byte that is not in count_; it runs on past size_
  int64_t counted_ = 0;
  // The next bits from the top, count_ of them and at least 32. Those below are zeros or already the right
  // ones, so a refill may OR over them.
  uint64_t buffer_;
  uint32_t count_;
};
