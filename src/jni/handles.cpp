// Handles are drawn from a counter, and a handle's low bits are its slot. A dead handle thus stays dead until
// 2^31 more have been drawn, and no free list is needed: a number whose slot is taken is passed over. All
// that is known of a slot is in one atomic word, so a lease costs two atomic operations and never waits.

#include "jni/handles.h"

#include <atomic>

namespace {

// A slot's state: 0 when free; else the handle, its kind above it, and these bits.
constexpr uint64_t LEASED = uint64_t{1} << 40;
constexpr uint64_t CONDEMNED = uint64_t{1} << 41;

struct handle_slot {
  std::atomic<uint64_t> state{0};
  void* object = nullptr;  // touched only by the thread that set LEASED
};

constinit handle_slot slots[JNI_HANDLE_SLOTS];
constinit std::atomic<uint32_t> handles_drawn{0};

handle_slot& slot_of(int32_t handle) { return slots[handle & (JNI_HANDLE_SLOTS - 1)]; }

uint64_t identity(jni_handle_kind kind, int32_t handle) {
  return uint64_t{kind} << 32 | static_cast<uint32_t>(handle);
}

// Sets `bit` if the slot holds this handle and none of the `obstacles`.
bool set_bit(jni_handle_kind kind, int32_t handle, uint64_t bit, uint64_t obstacles) {
  if (handle <= 0) return false;
  std::atomic<uint64_t>& state = slot_of(handle).state;
  uint64_t seen = state.load(std::memory_order_relaxed);
  while ((seen & ~(LEASED | CONDEMNED)) == identity(kind, handle) && !(seen & obstacles)) {
    if (state.compare_exchange_weak(seen, seen | bit, std::memory_order_acquire)) return true;
  }
  return false;
}

}  // namespace

int32_t jni_handle_insert(jni_handle_kind kind, void* object) {
  for (int32_t tries = 0; tries <= JNI_HANDLE_SLOTS; ++tries) {
    const int32_t handle = handles_drawn.fetch_add(1, std::memory_order_relaxed) & INT32_MAX;
    handle_slot& slot = slot_of(handle);
    uint64_t vacant = 0;
    if (handle == 0 || !slot.state.compare_exchange_strong(vacant, LEASED, std::memory_order_acquire)) {
      continue;
    }
    slot.object = object;
    slot.state.store(identity(kind, handle), std::memory_order_release);
    return handle;
  }
  return 0;
}

void* jni_handle_acquire(jni_handle_kind kind, int32_t handle) {
  return set_bit(kind, handle, LEASED, LEASED) ? slot_of(handle).object : nullptr;
}

void jni_handle_condemn(jni_handle_kind kind, int32_t handle) { set_bit(kind, handle, CONDEMNED, CONDEMNED); }

bool jni_handle_release(int32_t handle) {
  std::atomic<uint64_t>& state = slot_of(handle).state;
  uint64_t seen = state.load(std::memory_order_relaxed);
  const auto released = [&] { return seen & CONDEMNED ? 0 : seen & ~LEASED; };
  while (!state.compare_exchange_weak(seen, released(), std::memory_order_release)) continue;
  return seen & CONDEMNED;
}
