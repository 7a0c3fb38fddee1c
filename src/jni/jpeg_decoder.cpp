// com.dax.pixcraft.codec.jpeg.Decoder

#include <array>

#include "imaging/imaging.h"
#include "jni/arrays.h"
#include "jni/exception.h"
#include "jni/handles.h"
#include "jni/images.h"
#include "jni/jpeg_stream.h"
#include "jni/native_method.h"
#include "jpeg/jpeg.h"

namespace {

// Its contents change as the work proceeds: the stream serves until the decode, and the image
// holds the result from then on. Members are destroyed in reverse order, so the decoder goes
// before the stream whose callbacks it was given.
struct jpeg_native_handle {
  static constexpr jni_handle_kind kind = JNI_JPEG_DECODER;
  heap_object<jni_jpeg_stream> stream;  // until the frame is decoded
  jpeg_decoder_ptr decoder;
  // Filled by njpeg_1decode and copied out by nSetData, which raises an exception while this is
  // null.
  pxcr_image_ptr image;
};

using decoder_lease = jni_lease<jpeg_native_handle>;

constexpr jint DEAD_HANDLE = -1;  // from a getter
// Differs from DEAD_HANDLE because a getter needs a value outside its normal results, while a
// setter needs only something other than 0.
constexpr jint REFUSED = 1;       // from a setter

using jpeg_image_info = std::array<jint, 9>;

// Java reads these nine values by index, so their order is part of the interface. With no image
// the result is type 0 and channels -1, and the other seven are 0.
jpeg_image_info describe(const pxcr_image* image, const jpeg_decoder* decoder) {
  if (!image) return {0, -1};
  return {image->type,      image->channels, image->width,
          image->height,    image->stride,   static_cast<jint>(image->flags),
          image->bitoffset, image->format,   jpeg_decode_get_mode(decoder)};
}

void report(JNIEnv* env, jintArray info, const jpeg_image_info& values) {
  env->SetIntArrayRegion(info, 0, values.size(), values.data());
}

// Runs before the codec does any work, so a dead handle or an array of fewer than nine ints raises
// an exception without consuming the stream.
bool check_info_call(JNIEnv* env, const decoder_lease& native, jintArray info) {
  return (native && jni_array_holds(env, info, std::tuple_size_v<jpeg_image_info>)) || jni_raise(env);
}

jint get(jint handle, auto getter) {
  const decoder_lease native(handle);
  // For a live handle the codec's own result is returned as it is.
  return native ? getter(native->decoder.get()) : DEAD_HANDLE;
}

jint set(jint handle, auto setter, jint value) {
  const decoder_lease native(handle);
  return native ? setter(native->decoder.get(), value) : REFUSED;
}

}  // namespace

JNI_METHOD(jint, jpeg_Decoder, njpeg_1decode_1init)(JNIEnv* env, jclass, jobject in) {
  heap_object<jpeg_native_handle> native = heap_object_new<jpeg_native_handle>();
  if (!native) return 0;
  native->stream = jni_jpeg_stream_ops_new(env, in, JNI_STREAM_INPUT);
  if (!native->stream) return 0;
  jpeg_decoder* decoder = nullptr;
  jpeg_decode_init(&decoder, &native->stream->ops);
  // The decoder gets an owner at once, even if starting it left an exception, so that the early
  // return below releases it.
  native->decoder.reset(decoder);
  // A caller who gets an exception gets no handle to free.
  if (!decoder || env->ExceptionCheck()) return 0;
  return jni_handle_new(std::move(native));
}

JNI_METHOD(void, jpeg_Decoder, njpeg_1decode)(JNIEnv* env, jclass, jint handle, jintArray info) {
  const decoder_lease native(handle);
  if (!check_info_call(env, native, info)) return;
  // The handle keeps the decoded image, because the caller must learn its size from `info` before
  // it can allocate an array for nSetData.
  native->image.reset(jpeg_decode(nullptr, native->decoder.get()));
  // The stream is released as soon as the decode ends, whether it succeeded or not; nSetData works
  // from memory.
  native->stream = nullptr;
  // An image may exist even though the stream threw part way. It is dropped so that nSetData
  // cannot hand it out, and `info` is not written, since JNI does not allow that with an exception
  // pending.
  if (env->ExceptionCheck()) {
    native->image = nullptr;
    return;
  }
  report(env, info, describe(native->image.get(), native->decoder.get()));
}

JNI_METHOD(void, jpeg_Decoder, nGetSize)(JNIEnv* env, jclass, jint handle, jintArray info) {
  const decoder_lease native(handle);
  if (!check_info_call(env, native, info)) return;
  // This header belongs to the caller and is freed on return. The handle's own image is not
  // changed.
  const pxcr_image_ptr header(jpeg_decode_get_size(native->decoder.get()));
  report(env, info, describe(header.get(), native->decoder.get()));
}

JNI_METHOD(void, jpeg_Decoder, nSetData)(JNIEnv* env, jclass, jobject image, jint nbytes, jint handle) {
  const decoder_lease native(handle);
  const pxcr_image* decoded = native ? native->image.get() : nullptr;
  // The limit is the whole decoded buffer: 10 rows with a stride of 32 allow up to 320 bytes. A
  // smaller count copies just the beginning.
  if (!decoded || nbytes < 0 || nbytes > decoded->height * decoded->stride) {
    jni_raise(env);
    return;
  }
  // The bytes go over in one run, padding included, so the Java image must use the stride reported
  // in `info`. A false result needs no handling here because the exception has been raised
  // already.
  jni_image_store_bytes(env, image, decoded->data, nbytes);
}

JNI_METHOD(jint, jpeg_Decoder, nSetFormat)(JNIEnv*, jclass, jint handle, jint format) {
  return set(handle, jpeg_decode_set_format, format);
}

JNI_METHOD(jint, jpeg_Decoder, nSetFilter)(JNIEnv*, jclass, jint handle, jint filter) {
  return set(handle, jpeg_decode_set_filter, filter);
}

JNI_METHOD(jint, jpeg_Decoder, nGetDepth)(JNIEnv*, jclass, jint handle) {
  return get(handle, jpeg_decode_get_depth);
}

JNI_METHOD(jint, jpeg_Decoder, nGetType)(JNIEnv*, jclass, jint handle) {
  return get(handle, jpeg_decode_get_type);
}

JNI_METHOD(jint, jpeg_Decoder, nGetMode)(JNIEnv*, jclass, jint handle) {
  return get(handle, jpeg_decode_get_mode);
}

JNI_METHOD(jint, jpeg_Decoder, nGetRate)(JNIEnv*, jclass, jint handle) {
  return get(handle, jpeg_decode_get_rate);
}

JNI_METHOD(jint, jpeg_Decoder, nGetLength)(JNIEnv*, jclass, jint handle) {
  return get(handle, jpeg_decode_get_length);
}

JNI_METHOD(void, jpeg_Decoder, njpeg_1decode_1free)(JNIEnv*, jclass, jint handle) {
  jni_handle_free<jpeg_native_handle>(handle);
}
