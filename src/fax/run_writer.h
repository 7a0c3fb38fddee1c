// Turns decoded runs into a packed row without a branch on their lengths or colours.
//
// A change of colour inverts the rest of its 64-pixel word, in a row of words that starts as zeros. One pass
// at the end carries the colour from each word into the next, stores the words and clears them again.
#pragma once

#include <cstdint>

#include "fax/memory.h"
#include "fax/words.h"

// The words for changes up to and at the width; null when memory runs out.
inline fax_array<uint64_t> fax_run_words_new(int32_t width) {
  return fax_array_zeroed<uint64_t>(width / 64 + 1);
}

FAX_INLINE void fax_change_colour(uint64_t* words, uint32_t x) { words[x / 64] ^= ~uint64_t{0} >> x % 64; }

// Stores the bytes that hold the first `count` pixels, with zeros after the last, and clears their words and
// that of pixel `count`.
void fax_store_runs(uint8_t* dst, uint64_t* words, int32_t count);
