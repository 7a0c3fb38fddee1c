// The C runtime heap, and the types that own blocks of it. Nothing here throws: no memory is a null result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Null for a negative size. A size of 0 gives a block too, so that null always means failure.
inline void* pxcr_malloc(int32_t size) { return size < 0 ? nullptr : std::malloc(size ? size : 1); }
inline void* pxcr_calloc(int32_t size) { return size < 0 ? nullptr : std::calloc(size ? size : 1, 1); }
inline void* pxcr_realloc(void* block, int32_t size) {
  return size < 0 ? nullptr : std::realloc(block, size ? size : 1);
}
inline void pxcr_free(void* block) { std::free(block); }

// A hint for a new block that is about to be written all over. Faulting megabytes in by small pages can take
// longer than the work done on them, above all in a virtual machine.
void pxcr_prefer_large_pages(void* block, size_t size);

// A count of 0 or less does nothing.
inline void* pxcr_memset(void* buffer, int value, int32_t count) {
  return count > 0 ? std::memset(buffer, value, count) : buffer;
}
inline void* pxcr_memcpy(void* dst, const void* src, int32_t count) {
  return count > 0 ? std::memcpy(dst, src, count) : dst;
}
inline void* pxcr_memmove(void* dst, const void* src, int32_t count) {
  return count > 0 ? std::memmove(dst, src, count) : dst;
}

// The product of the factors, or -1 when one is negative or the product does not fit a signed 32-bit size.
constexpr int32_t pxcr_checked_size(auto... factors) {
  int32_t product = 1;
  const bool fits =
      (... && (std::cmp_greater_equal(+factors, 0) && !__builtin_mul_overflow(product, +factors, &product)));
  return fits ? product : -1;
}

struct heap_deleter {
  template <typename T>
  void operator()(T* object) const {
    std::destroy_at(object);
    pxcr_free(object);
  }
};

// One record on the heap.
template <typename T>
using heap_object = std::unique_ptr<T, heap_deleter>;

template <typename T, typename... Args>
heap_object<T> heap_object_new(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  void* block = pxcr_malloc(sizeof(T));
  return heap_object<T>(block ? new (block) T{std::forward<Args>(args)...} : nullptr);
}

// An array on the heap that knows its length. It is a range, so it converts to a std::span.
template <typename T>
class heap_array {
 public:
  heap_array() = default;
  // Takes over `count` constructed elements in a block from pxcr_malloc.
  heap_array(T* elements, int32_t count) : elements_(elements), count_(count) {}
  heap_array(heap_array&& other) noexcept { swap(other); }
  heap_array& operator=(heap_array other) noexcept {
    swap(other);
    return *this;
  }
  ~heap_array() {
    std::destroy_n(elements_, count_);
    pxcr_free(elements_);
  }

  explicit operator bool() const { return elements_ != nullptr; }
  T& operator[](ptrdiff_t index) const { return elements_[index]; }
  T* data() const { return elements_; }
  T* begin() const { return elements_; }
  T* end() const { return elements_ + count_; }
  int32_t size() const { return count_; }

 private:
  void swap(heap_array& other) {
    std::swap(elements_, other.elements_);
    std::swap(count_, other.count_);
  }

  T* elements_ = nullptr;
  int32_t count_ = 0;
};

// An array as long as the product of the extents; null on overflow or no memory. Numbers are left
// uninitialised, records get their default member values.
template <typename T>
heap_array<T> heap_array_new(auto... extents) {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  const int32_t count = pxcr_checked_size(extents...);
  // NOLINTNEXTLINE(bugprone-sizeof-expression): the elements may well be pointers.
  T* elements = static_cast<T*>(pxcr_malloc(pxcr_checked_size(count, sizeof(T))));
  if (!elements) return {};
  std::uninitialized_default_construct_n(elements, count);
  return {elements, count};
}

// The same, cleared. A large array costs memory only as its pages are touched.
template <typename T>
heap_array<T> heap_array_zeroed(auto... extents) {
  static_assert(std::is_trivial_v<T> && alignof(T) <= alignof(std::max_align_t));
  const int32_t count = pxcr_checked_size(extents...);
  T* elements = static_cast<T*>(pxcr_calloc(pxcr_checked_size(count, sizeof(T))));
  if (!elements) return {};
  return {elements, count};
}
