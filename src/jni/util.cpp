// com.dax.pixcraft.codec.vazu.Util

#include <cstring>

#include "imaging/imaging.h"
#include "jni/arrays.h"
#include "jni/exception.h"
#include "jni/native_method.h"

namespace {

// One side of a reformat, as Java describes it.
struct java_bands {
  jobjectArray arrays;
  pxcr_type type;
  jintArray offsets;
  int32_t line_stride;
  int32_t pixel_stride;
};

// One band of it, checked to lie within its array.
struct band {
  int32_t offset = 0;
  jni_extent extent{};
};

// The side has a band of that index, of a type that Java arrays carry.
bool has_band(JNIEnv* env, const java_bands& side, int32_t index) {
  return pxcr_type_is_valid(side.type) && side.type != PXCR_TYPE_BIT &&
         jni_array_holds(env, side.arrays, int64_t{index} + 1) &&
         jni_array_holds(env, side.offsets, int64_t{index} + 1);
}

bool locate_band(JNIEnv* env, const java_bands& side, int32_t index, jarray array, int32_t width,
                 int32_t height, band& found) {
  env->GetIntArrayRegion(side.offsets, index, 1, &found.offset);
  found.extent = jni_extent{found.offset}.swept(width, side.pixel_stride).swept(height, side.line_stride);
  return found.extent.within(jni_sample_array_length(env, array, side.type));
}

bool reformat_band(JNIEnv* env, const java_bands& dst, const java_bands& src, int32_t index, int32_t width,
                   int32_t height) {
  if (width <= 0 || height <= 0 || !has_band(env, dst, index) || !has_band(env, src, index)) return false;
  const jni_local<jarray> dst_array(env, env->GetObjectArrayElement(dst.arrays, index));
  const jni_local<jarray> src_array(env, env->GetObjectArrayElement(src.arrays, index));
  band to;
  band from;
  if (!locate_band(env, dst, index, dst_array, width, height, to)) return false;
  if (!locate_band(env, src, index, src_array, width, height, from)) return false;
  // Strides that fold a huge band onto a small array would keep this thread, and the collector, for years.
  if (!jni_array_holds(env, dst_array, int64_t{width} * height)) return false;
  const bool in_place = env->IsSameObject(dst_array, src_array);

  const jni_pin dst_pin(env, dst_array, JNI_READ_WRITE);
  if (!dst_pin) return false;
  const jni_pin src_pin(env, src_array, JNI_READ_ONLY);
  if (!src_pin) return false;
  void* dst_base = dst_pin.bytes();
  const void* src_base = src_pin.bytes();

  // Within one array the band is read from a copy, so that no sample is overwritten before it is read.
  heap_array<uint8_t> snapshot;
  if (in_place) {
    const int32_t element_size = pxcr_element_size(src.type);
    snapshot = heap_array_new<uint8_t>(from.extent.last - from.extent.first + 1, element_size);
    if (!snapshot) return false;
    std::memcpy(snapshot.data(), src_pin.bytes() + from.extent.first * element_size, snapshot.size());
    src_base = snapshot.data();
    from.offset -= from.extent.first;
  }
  return pxcr_reformat(&dst_base, &src_base, 1, width, height, dst.type, &to.offset, dst.line_stride,
                       dst.pixel_stride, src.type, &from.offset, src.line_stride,
                       src.pixel_stride) == PXCR_OK;
}

}  // namespace

JNI_METHOD(void, vazu_Util, Reformat)
(JNIEnv* env, jclass, jobjectArray dst_bands, jobjectArray src_bands, jint nbands, jint width, jint height,
 jint dst_type, jintArray dst_offsets, jint dst_line_stride, jint dst_pixel_stride, jint src_type,
 jintArray src_offsets, jint src_line_stride, jint src_pixel_stride) {
  const java_bands dst{dst_bands, pxcr_type{dst_type}, dst_offsets, dst_line_stride, dst_pixel_stride};
  const java_bands src{src_bands, pxcr_type{src_type}, src_offsets, src_line_stride, src_pixel_stride};
  for (int32_t index = 0; index < nbands; ++index) {
    if (!reformat_band(env, dst, src, index, width, height)) {
      jni_raise(env);
      return;
    }
  }
}
