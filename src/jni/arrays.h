// Java's primitive arrays: what is checked before one is touched, and how it is pinned.
#pragma once

#include <jni.h>

#include <cstdint>

#include "imaging/imaging.h"

// Whether the array is there and has at least `count` elements; a negative count fits none.
inline bool jni_array_holds(JNIEnv* env, jarray array, int64_t count) {
  return array && count >= 0 && count <= env->GetArrayLength(array);
}

// The length of `object` if it is the kind of array that stores samples of this type; else -1.
int32_t jni_sample_array_length(JNIEnv* env, jobject object, pxcr_type type);

// The lowest and highest index that a layout reaches. Start from one element and sweep it along each axis.
struct jni_extent {
  int64_t first;
  int64_t last = first;

  // Two sweeps of 32-bit counts and strides cannot overflow.
  jni_extent swept(int32_t count, int32_t stride) const {
    const int64_t reach = (int64_t{count} - 1) * stride;
    return reach < 0 ? jni_extent{first + reach, last} : jni_extent{first, last + reach};
  }
  bool within(int32_t length) const { return first >= 0 && last < length; }
};

enum jni_access { JNI_READ_ONLY, JNI_READ_WRITE };

// The elements of an array in place, without a copy. The collector may be held off meanwhile, so while a pin
// lives there must be no JNI call, except to make another pin, and no stream callback. Null when the array is
// null or the VM is out of memory.
class jni_pin {
 public:
  jni_pin(JNIEnv* env, jarray array, jni_access access)
      : env_(env),
        array_(array),
        elements_(array ? env->GetPrimitiveArrayCritical(array, nullptr) : nullptr),
        access_(access) {}
  jni_pin(const jni_pin&) = delete;
  jni_pin& operator=(const jni_pin&) = delete;
  ~jni_pin() {
    if (elements_) {
      env_->ReleasePrimitiveArrayCritical(array_, elements_, access_ == JNI_READ_ONLY ? JNI_ABORT : 0);
    }
  }

  explicit operator bool() const { return elements_ != nullptr; }
  uint8_t* bytes() const { return static_cast<uint8_t*>(elements_); }

 private:
  JNIEnv* env_;
  jarray array_;
  void* elements_;
  jni_access access_;
};

// A local reference that is dropped with its scope, for code that would otherwise pile them up.
template <typename Reference>
class jni_local {
 public:
  jni_local(JNIEnv* env, jobject reference) : env_(env), reference_(static_cast<Reference>(reference)) {}
  jni_local(const jni_local&) = delete;
  jni_local& operator=(const jni_local&) = delete;
  ~jni_local() {
    if (reference_) env_->DeleteLocalRef(reference_);
  }

  operator Reference() const { return reference_; }

 private:
  JNIEnv* env_;
  Reference reference_;
};
