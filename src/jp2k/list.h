// An array that grows at its end, and says so instead of throwing when it cannot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "imaging/imaging.h"

template <typename T>
class jpc_list {
 public:
  jpc_list() = default;
  jpc_list(jpc_list&& other) noexcept
      : room_(std::move(other.room_)), count_(std::exchange(other.count_, 0)) {}
  jpc_list& operator=(jpc_list&& other) noexcept {
    room_ = std::move(other.room_);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }

  T& operator[](ptrdiff_t index) const { return room_[index]; }
  T* data() const { return room_.data(); }
  T* begin() const { return room_.begin(); }
  T* end() const { return room_.begin() + count_; }
  int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // False, with the list as it was, when memory runs out. Pointers into the list do not survive growth.
  [[nodiscard]] bool append(T item) {
    if (count_ == room_.size()) {
      heap_array<T> larger = heap_array_new<T>(std::max<int64_t>(2 * int64_t{count_}, 4));
      if (!larger) return false;
      std::move(begin(), end(), larger.begin());
      room_ = std::move(larger);
    }
    room_[count_++] = std::move(item);
    return true;
  }

 private:
  heap_array<T> room_;
  int32_t count_ = 0;
};
