// A lossless JPEG-LS encoder for one component that follows T.87 Annex A step by step, for the parameters
// that no peer program can be made to write.
#pragma once

#include <algorithm>
#include <bit>
#include <vector>

#include "support/pictures.h"

// Writes the bits of a lossless JPEG-LS scan, without markers or headers. encode() goes through
// each line beside the one above it: regular() codes a sample whose neighbours differ, while run()
// and interruption() code a stretch of equal samples and the sample that breaks it. Prediction
// errors go through golomb() and put(), and adapt the counters in contexts_. Nothing resets that
// state, so each image needs a fresh object, and at least one sample.
class plain_ls_encoder {
 public:
  struct settings {
    int maxval, t1, t2, t3, reset;
  };

  explicit plain_ls_encoder(const settings& given) : s_(given) {}

  byte_string encode(const pxcr_image* image) {
    const int width = image->width;
    std::vector<int> above(width + 2), line(width + 2);
    for (int y = 0; y < image->height; ++y, above.swap(line)) {
      for (int x = 1; x <= width; ++x) line[x] = sample_at(image, x - 1, y);
      // The left neighbour of a line's first sample is the sample above it. The extra sample on
      // the right serves the next line as its upper right neighbour.
      line[0] = above[1];
      line[width + 1] = line[width];
      for (int x = 1; x <= width; ++x) {
        // Three regions of -4 to 4 give a number from -364 to 364, whose sign is that of the first
        // region that is not 0.
        const int q = 81 * region(above[x + 1] - above[x]) + 9 * region(above[x] - above[x - 1]) +
                      region(above[x - 1] - line[x - 1]);
        if (q != 0) {
          regular(q, line[x - 1], above[x], above[x - 1], line[x]);
          continue;
        }
        const int start = x;
        while (x <= width && line[x] == line[x - 1]) ++x;
        run(x - start, x > width);
        if (x <= width) interruption(line[x - 1], above[x], line[x]);
      }
    }
    if (bytes_.back() == 0xFF) put(0, 1);
    return bytes_;
  }

 private:
  struct context {
    int64_t a, b = 0, c = 0, n = 1;  // in run mode, b is Nn
  };

  void put(int64_t value, int length) {
    while (length-- > 0) {
      if (free_bits_ == 0) {
        // A byte after 0xFF takes only 7 bits and keeps its top bit 0, so that no marker can
        // appear in the data.
        free_bits_ = !bytes_.empty() && bytes_.back() == 0xFF ? 7 : 8;
        bytes_.push_back(0);
      }
      bytes_.back() |= (value >> length & 1) << --free_bits_;
    }
  }

  void golomb(int value, int k, int limit) {
    const int escape = limit - qbpp_ - 1;
    put(1, std::min(value >> k, escape) + 1);
    value >> k < escape ? put(value, k) : put(value - 1, qbpp_);
  }

  int region(int d) const {
    return d < 0 ? -region(-d) : (d > 0) + (d >= s_.t1) + (d >= s_.t2) + (d >= s_.t3);
  }

  int reduced(int error) const {
    if (error < 0) error += range_;
    return error >= (range_ + 1) / 2 ? error - range_ : error;
  }

  static int parameter(int64_t n, int64_t a) { return n >= a ? 0 : 1 + parameter(2 * n, a); }

  void count(context& q) const {
    if (q.n == s_.reset) q = {q.a >> 1, q.b >> 1, q.c, q.n >> 1};
    ++q.n;
  }

  void regular(int number, int ra, int rb, int rc, int sample) {
    context& q = contexts_[std::abs(number)];
    const int sign = number < 0 ? -1 : 1;
    const int low = std::min(ra, rb), high = std::max(ra, rb);
    const int median = rc >= high ? low : rc <= low ? high : ra + rb - rc;
    const int error = reduced(sign * (sample - std::clamp<int>(median + sign * q.c, 0, s_.maxval)));
    const int k = parameter(q.n, q.a);
    // With k = 0 and mostly negative errors the mapping is swapped: an error of -1 becomes 0
    // instead of 1, and 0 becomes 1.
    const int swapped = k == 0 && 2 * q.b <= -q.n;
    golomb(error >= 0 ? 2 * error + swapped : -2 * error - 1 - swapped, k, limit_);
    // The counters change only after the code is written, as a decoder has to derive k from the
    // old ones.
    q.a += std::abs(error);
    q.b += error;
    count(q);
    if (q.b <= -q.n) {
      q.b = std::max(q.b + q.n, 1 - q.n);
      q.c -= q.c > -128;
    } else if (q.b > 0) {
      q.b = std::min<int64_t>(q.b - q.n, 0);
      q.c += q.c < 127;
    }
  }

  int order() const {
    return run_index_ < 16 ? run_index_ / 4 : run_index_ < 24 ? run_index_ / 2 - 4 : run_index_ - 16;
  }

  void run(int length, bool ends_line) {
    for (; length >= 1 << order(); ++run_index_) {
      put(1, 1);
      length -= 1 << order();
    }
    // The leading bit is 0 because length is below 1 << order(). From index 4, a run of 5 that is
    // broken off gives 1, 1, then 01.
    ends_line ? put(1, length > 0) : put(length, 1 + order());
  }

  void interruption(int ra, int rb, int sample) {
    const int type = ra == rb;
    context& q = contexts_[365 + type];
    const int error = reduced(ra > rb ? rb - sample : sample - rb);
    const int k = parameter(q.n, q.a + type * (q.n >> 1));
    const bool few_negatives = k == 0 && 2 * q.b < q.n;
    const int mapped = 2 * std::abs(error) - type - (few_negatives ? error > 0 : error < 0);
    golomb(mapped, k, limit_ - order() - 1);
    q.b += error < 0;
    q.a += (mapped + 1 - type) >> 1;
    count(q);
    run_index_ -= run_index_ > 0;
  }

  // The constants below are initialised from this member, so it must stay ahead of them.
  const settings s_;
  const int range_ = s_.maxval + 1;
  const int qbpp_ = static_cast<int>(std::bit_width<unsigned>(s_.maxval));
  const int limit_ = 2 * (std::max(2, qbpp_) + std::max(8, qbpp_));
  std::vector<context> contexts_{367, context{std::max(2, (range_ + 32) / 64)}};
  int run_index_ = 0;
  byte_string bytes_;
  int free_bits_ = 0;
};
