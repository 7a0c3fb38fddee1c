// Handles: the small positive ints by which Java refers to native objects.
//
// Java can pass any int, at any time, from any thread, even from inside a stream callback of a call on the
// same handle. So a native method never holds a bare pointer but a jni_lease, which is empty unless the
// handle is alive, of the expected kind and not in use. A handle that is freed while in use dies when its
// lease ends.
//
// The object behind a handle is a record that cleans up in its destructor and names its kind:
//
//   struct jpeg_native_handle {
//     static constexpr jni_handle_kind kind = JNI_JPEG_DECODER;
//     ...
//   };
#pragma once

#include <cstdint>

#include "imaging/imaging.h"

enum jni_handle_kind : uint8_t {
  JNI_G3FAX_DECODER,
  JNI_G3FAX_ENCODER,
  JNI_G4FAX_DECODER,
  JNI_G4FAX_ENCODER,
  JNI_JP2K_DECODER,
  JNI_JP2K_ENCODER,
  JNI_JPEG_DECODER,
  JNI_JPEG_ENCODER,
  JNI_PNG_DECODER,
  JNI_PNG_ENCODER,
};

// How many handles can be alive at once.
constexpr int32_t JNI_HANDLE_SLOTS = 1 << 18;

// The table itself, for the typed operations below.
int32_t jni_handle_insert(jni_handle_kind kind, void* object);  // 0 when the table is full
void* jni_handle_acquire(jni_handle_kind kind, int32_t handle);
void jni_handle_condemn(jni_handle_kind kind, int32_t handle);
bool jni_handle_release(int32_t handle);  // true when the handle has died and its object is the caller's

// The use of a handle's object for the length of one native method.
template <typename T>
class jni_lease {
 public:
  explicit jni_lease(int32_t handle)
      : handle_(handle), object_(static_cast<T*>(jni_handle_acquire(T::kind, handle))) {}
  jni_lease(const jni_lease&) = delete;
  jni_lease& operator=(const jni_lease&) = delete;
  ~jni_lease() {
    if (object_ && jni_handle_release(handle_)) heap_deleter{}(object_);
  }

  explicit operator bool() const { return object_ != nullptr; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  int32_t handle_;
  T* object_;
};

// A handle that owns the object; 0 when there is no object or no room for it.
template <typename T>
int32_t jni_handle_new(heap_object<T> object) {
  const int32_t handle = object ? jni_handle_insert(T::kind, object.get()) : 0;
  if (handle != 0) static_cast<void>(object.release());
  return handle;
}

// Ends a handle: at once, or when the lease that is out on it ends. Does nothing for a dead or foreign one.
template <typename T>
void jni_handle_free(int32_t handle) {
  jni_handle_condemn(T::kind, handle);
  const jni_lease<T> last_use(handle);
}
