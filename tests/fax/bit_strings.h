// Coded pages and rasters written out by hand.
#pragma once

#include <string>

#include "support/fax_pages.h"

inline const std::string EOL = "000000000001";

// The 0s and 1s of the text, padded with zeros to a whole byte. Spaces are ignored.
inline byte_string bits(const std::string& text) {
  byte_string bytes;
  int count = 0;
  for (const char digit : text) {
    if (digit == ' ') continue;
    if (count % 8 == 0) bytes.push_back(0);
    bytes.back() |= (digit == '1') << (7 - count++ % 8);
  }
  bytes.shrink_to_fit();
  return bytes;
}

inline std::string repeat(const std::string& text, int times) {
  std::string all;
  while (times-- > 0) all += text;
  return all;
}

inline const std::string RTC = repeat(EOL, 6);
inline const std::string EOFB = repeat(EOL, 2);
