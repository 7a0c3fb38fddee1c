/*
 * Advises the kernel to use huge pages for the whole 2 MiB stretches inside a block, where the
 * platform allows it.
 */
#include "imaging/memory.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

void pxcr_prefer_large_pages([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr size_t LARGE_PAGE = size_t{2} << 20;
  // std::align moves block up to the boundary and takes the skipped bytes off size; it fails when
  // no whole large page fits.
  if (std::align(LARGE_PAGE, LARGE_PAGE, block, size)) {
    madvise(block, size - size % LARGE_PAGE, MADV_HUGEPAGE);
  }
#endif
}
