// Ownership of blocks of the C runtime heap, which is all that the fax codecs depend on.
#pragma once

#include <cstdlib>
#include <memory>

struct fax_array_deleter {
  void operator()(void* block) const { std::free(block); }
};

// Uninitialised numbers; null when memory runs out.
template <typename T>
using fax_array = std::unique_ptr<T[], fax_array_deleter>;

template <typename T>
fax_array<T> fax_array_new(size_t count) {
  return fax_array<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

template <typename T>
fax_array<T> fax_array_zeroed(size_t count) {
  return fax_array<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

struct fax_state_deleter {
  template <typename T>
  void operator()(T* state) const {
    std::destroy_at(state);
    std::free(state);
  }
};

template <typename T>
using fax_state = std::unique_ptr<T, fax_state_deleter>;

template <typename T>
fax_state<T> fax_state_new() {
  T* block = static_cast<T*>(std::malloc(sizeof(T)));
  return fax_state<T>(block ? std::construct_at(block) : nullptr);
}
