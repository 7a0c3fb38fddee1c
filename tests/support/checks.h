// What tests of every subsystem ask of GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "imaging/imaging.h"
#include "support/heap_watch.h"
#include "support/pictures.h"

// A file or folder of the conformance corpus, whose place the environment variable TKIT_CORPUS gives.
inline std::filesystem::path corpus_path(const std::string& name = "") {
  const char* root = std::getenv("TKIT_CORPUS");
  return root && *root ? std::filesystem::path(root) / name : std::filesystem::path();
}

// Skips a test whose folder of the corpus is missing, so that a corpus with only some of its folders serves
// the tests of those.
#define SKIP_WITHOUT_CORPUS(folder)                        \
  if (!std::filesystem::is_directory(corpus_path(folder))) \
  GTEST_SKIP() << "no folder " << (folder) << " in the corpus that TKIT_CORPUS names"

// Runs the check once for each instruction set that is built and that this processor has.
inline void for_each_isa(const std::function<void()>& check) {
  for (int isa = PXCR_ISA_BASELINE; isa <= pxcr_best_isa(); ++isa) {
    SCOPED_TRACE("instruction set " + std::to_string(isa));
    pxcr_active_isa = static_cast<pxcr_isa>(isa);
    check();
  }
}

// Runs the job with its first allocation failing, then its second, and so on to its last. The job frees all
// that it makes and returns whether it succeeded; where it did, it checks the result itself.
inline void fail_each_allocation(const std::function<bool()>& job) {
  bool succeeded = false;
  const heap_usage whole = watch_heap([&] { succeeded = job(); });
  ASSERT_TRUE(succeeded) << "with all the memory that it wants";
  ASSERT_GT(whole.allocations, 0);
  EXPECT_EQ(whole.leaked_blocks, 0);
  for (int64_t failing = 0; failing < whole.allocations; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    EXPECT_EQ(watch_heap([&] { job(); }, failing).leaked_blocks, 0);
  }
}

// Whether two integer images agree in channels and size, and in every sample to within the tolerance.
inline testing::AssertionResult same_samples(const pxcr_image* a, const pxcr_image* b, int tolerance = 0) {
  if (!a || !b) return testing::AssertionFailure() << "there is no image";
  if (a->channels != b->channels || !pxcr_image_same_size(a, b)) {
    return testing::AssertionFailure()
           << a->width << " x " << a->height << " x " << a->channels << " against " << b->width << " x "
           << b->height << " x " << b->channels;
  }
  for (int y = 0; y < a->height; ++y) {
    for (int i = 0; i < a->width * a->channels; ++i) {
      if (std::abs(int64_t{sample_at(a, i, y)} - sample_at(b, i, y)) <= tolerance) continue;
      return testing::AssertionFailure()
             << sample_at(a, i, y) << " against " << sample_at(b, i, y) << " at x " << i / a->channels
             << ", y " << y << ", channel " << i % a->channels;
    }
  }
  return testing::AssertionSuccess();
}
