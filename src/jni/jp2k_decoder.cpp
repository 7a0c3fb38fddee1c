// The native methods of jp2k.Decoder.
#include <memory>

#include "jni/handles.h"
#include "jni/images.h"
#include "jni/jp2k_images.h"
#include "jni/jp2k_records.h"
#include "jni/jp2k_stream.h"
#include "jni/native_method.h"
#include "jp2k/jp2k.h"

namespace {

// A Java caller knows this object only by its int handle. It ties together the Java stream, the
// codec that reads it through callbacks, and the place reached in the box list.
struct jp2k_decoder_handle {
  static constexpr jni_handle_kind kind = JNI_JP2K_DECODER;

  heap_object<jni_jp2k_stream_adapter> stream;
  jp2k_decoder* codec = nullptr;
  // Set by decode_1box_1size and copied out by decode_1box. Null before the first box is asked
  // for, after the last one, and once the stream has thrown.
  const jp2k_box* current_box = nullptr;  // the codec's

  // A destructor's body runs before the members are destroyed, so the codec is gone before the
  // adapter that its callbacks point to.
  ~jp2k_decoder_handle() { jp2k_decode_free(codec); }
};

using decoder_lease = jni_lease<jp2k_decoder_handle>;

// 0, or 1 for a dead handle.
jint apply_setting(jint handle, auto setter, auto... values) {
  const decoder_lease decoder(handle);
  // Whatever the setter returns is not looked at, so 0 tells the caller that the handle was live,
  // not that the codec accepted the values.
  if (decoder) setter(decoder->codec, values...);
  return decoder ? 0 : 1;
}

// Whether the codec's getter has filled the record, with no exception from the stream.
bool query(JNIEnv* env, jint handle, auto getter, auto* record, auto... arguments) {
  const decoder_lease decoder(handle);
  // The getter may have to read the stream, and so run Java code that throws. Checking for that
  // last keeps a caller from setting Java fields while an exception is pending, even if the getter
  // itself reported success.
  return decoder && getter(record, decoder->codec, arguments...) && !env->ExceptionCheck();
}

}  // namespace

JNI_METHOD(jstring, jp2k_Decoder, decode_1get_1version)(JNIEnv* env, jclass) { return jni_jp2k_version(env); }

JNI_METHOD(jint, jp2k_Decoder, decode_1init)(JNIEnv* env, jclass, jobject in, jlong base) {
  // The adapter is built first and may be null, in which case the handle object still exists.
  // Hence the two tests on the next line.
  heap_object<jp2k_decoder_handle> decoder =
      heap_object_new<jp2k_decoder_handle>(jni_jp2k_stream_adapter_new(env, in, JNI_STREAM_INPUT, base));
  if (!decoder || !decoder->stream) return 0;
  // The callbacks keep a raw pointer to the adapter. Moving the handle object's owner later does
  // not move the adapter, so the pointer stays good.
  const jp2k_io_callbacks callbacks = jni_jp2k_io_callbacks(decoder->stream.get());
  // If the codec refuses, `decoder` still owns everything and releases it on return, so a result
  // of 0 leaves the caller nothing to free.
  return jp2k_decode_init(&decoder->codec, &callbacks) == 0 ? jni_handle_new(std::move(decoder)) : 0;
}

JNI_METHOD(void, jp2k_Decoder, decode_1free)(JNIEnv*, jclass, jint handle) {
  jni_handle_free<jp2k_decoder_handle>(handle);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1set_1mode)(JNIEnv*, jclass, jint handle, jint mode) {
  return apply_setting(handle, jp2k_decode_set_mode, mode);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1set_1maxlyrs)(JNIEnv*, jclass, jint handle, jint layers) {
  return apply_setting(handle, jp2k_decode_set_maxlyrs, layers);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1set_1maxlvls)(JNIEnv*, jclass, jint handle, jint levels) {
  return apply_setting(handle, jp2k_decode_set_maxlvls, levels);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1set_1maxpkts)(JNIEnv*, jclass, jint handle, jint packets) {
  return apply_setting(handle, jp2k_decode_set_maxpkts, packets);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1set_1rate)(JNIEnv*, jclass, jint handle, jdouble rate, jint bytes) {
  return apply_setting(handle, jp2k_decode_set_rate, rate, bytes);
}

JNI_METHOD(jint, jp2k_Decoder, decode_1size)(JNIEnv* env, jclass, jint handle, jobject object) {
  jp2k_size_params size;
  // The Java object is touched only after the query has succeeded, so a failed call leaves its
  // fields as they were.
  return query(env, handle, jp2k_decode_size, &size) && jni_jp2k_size_to_java(env, object, &size) ? 0 : 1;
}

JNI_METHOD(jint, jp2k_Decoder, decode_1comp_1size)
(JNIEnv* env, jclass, jint handle, jobject image, jint index) {
  pxcr_image header;
  // `index` travels through the trailing arguments of query and reaches the getter after the
  // codec.
  if (!query(env, handle, jp2k_decode_comp_size, &header, index)) return 1;
  return jni_image_header_to_java(env, image, &header) ? 0 : 1;
}

// Tells the caller how long an `ilrates` array decode_1params will need, since that method fills
// an existing array and does not create one. The object argument is not used, and -1 stands for
// failure because 0 is a possible count.
JNI_METHOD(jint, jp2k_Decoder, decode_1nilrates)(JNIEnv* env, jclass, jint handle, jobject) {
  jp2k_params params;
  return query(env, handle, jp2k_decode_params, &params) ? params.nilrates : -1;
}

JNI_METHOD(jint, jp2k_Decoder, decode_1params)(JNIEnv* env, jclass, jint handle, jobject object) {
  jp2k_params params;
  if (!query(env, handle, jp2k_decode_params, &params)) return 1;
  // Fails when the record has rates and the object's array is missing or shorter than `nilrates`.
  return jni_jp2k_params_to_java(env, object, &params) ? 0 : 1;
}

JNI_METHOD(jint, jp2k_Decoder, decode_1comp_1params)
(JNIEnv* env, jclass, jint handle, jobject object, jint index) {
  jp2k_comp_params params;
  if (!query(env, handle, jp2k_decode_comp_params, &params, index)) return 1;
  return jni_jp2k_comp_params_to_java(env, object, &params) ? 0 : 1;
}

JNI_METHOD(jint, jp2k_Decoder, decode)(JNIEnv* env, jclass, jint handle, jobjectArray objects, jint tile) {
  const decoder_lease decoder(handle);
  // The codec writes its samples straight into the Java arrays, so they are lent for writing as
  // well as reading.
  jni_jp2k_images images = {env, objects, JNI_READ_WRITE};
  if (!decoder || !jni_jp2k_images_describe(images)) return 1;
  // The lender points back at `images`, a local that must stay in place until jp2k_decode returns.
  const jp2k_image_lender lender = jni_jp2k_images_lender(images);
  return jp2k_decode(images.slots, decoder->codec, tile, &lender) ? 0 : 1;
}

// Each call moves on to the next box and returns its size, so that the caller can allocate a
// payload array before calling decode_1box. A dead handle, the end of the list and a broken stream
// all give -1.
JNI_METHOD(jint, jp2k_Decoder, decode_1box_1size)(JNIEnv*, jclass, jint handle) {
  const decoder_lease decoder(handle);
  if (!decoder) return -1;
  const jp2k_box* box = jp2k_decode_box_next(decoder->codec);
  // A stream that threw may have left the list short of its last boxes.
  decoder->current_box = decoder->stream->broken ? nullptr : box;
  return decoder->current_box ? box->size : -1;
}

JNI_METHOD(jint, jp2k_Decoder, decode_1box)(JNIEnv* env, jclass, jint handle, jobject object) {
  const decoder_lease decoder(handle);
  // The current box is not advanced here, so a copy that failed for want of room can be repeated
  // with a larger array.
  return decoder && decoder->current_box && jni_jp2k_box_to_java(env, object, decoder->current_box) ? 0 : 1;
}
