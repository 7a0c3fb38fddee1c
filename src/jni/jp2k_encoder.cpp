// The native methods of jp2k.Encoder.
#include "jni/handles.h"
#include "jni/jp2k_images.h"
#include "jni/jp2k_records.h"
#include "jni/jp2k_stream.h"
#include "jni/native_method.h"
#include "jp2k/jp2k.h"

namespace {

// Keeps the output stream's adapter together with the codec that writes to it, for as long as the
// Java handle is live.
struct jp2k_encoder_handle {
  static constexpr jni_handle_kind kind = JNI_JP2K_ENCODER;

  heap_object<jni_jp2k_stream_adapter> stream;
  jp2k_encoder* codec = nullptr;

  // Freeing the codec here, before the members go, means that its callbacks still have an adapter
  // should it use them while shutting down.
  ~jp2k_encoder_handle() { jp2k_encode_free(codec); }
};

using encoder_lease = jni_lease<jp2k_encoder_handle>;

// Covers a dead handle and a record or image that could not be converted. Results from the codec's
// setters and from jp2k_encode are passed on unchanged, so callers can count only on 0 for
// success.
constexpr jint FAILED = 1;

}  // namespace

JNI_METHOD(jstring, jp2k_Encoder, encode_1get_1version)(JNIEnv* env, jclass) { return jni_jp2k_version(env); }

JNI_METHOD(jint, jp2k_Encoder, encode_1init)(JNIEnv* env, jclass, jobject out, jlong base) {
  heap_object<jp2k_encoder_handle> encoder =
      heap_object_new<jp2k_encoder_handle>(jni_jp2k_stream_adapter_new(env, out, JNI_STREAM_OUTPUT, base));
  // Either allocation can fail on its own: the handle object, or the adapter handed to it.
  if (!encoder || !encoder->stream) return 0;
  const jp2k_io_callbacks callbacks = jni_jp2k_io_callbacks(encoder->stream.get());
  // Ownership moves to the handle table only after the codec has started. On the other path
  // `encoder` cleans up as it goes out of scope.
  return jp2k_encode_init(&encoder->codec, &callbacks) == 0 ? jni_handle_new(std::move(encoder)) : 0;
}

JNI_METHOD(void, jp2k_Encoder, encode_1free)(JNIEnv*, jclass, jint handle) {
  jni_handle_free<jp2k_encoder_handle>(handle);
}

JNI_METHOD(jint, jp2k_Encoder, encode_1set_1mode)(JNIEnv*, jclass, jint handle, jint mode) {
  const encoder_lease encoder(handle);
  // Here the codec's own result goes back to Java, whereas the decoder's setters report only
  // whether the handle was live.
  return encoder ? jp2k_encode_set_mode(encoder->codec, mode) : FAILED;
}

JNI_METHOD(jint, jp2k_Encoder, encode_1rate)(JNIEnv*, jclass, jint handle, jdouble rate, jint bytes) {
  const encoder_lease encoder(handle);
  return encoder ? jp2k_encode_rate(encoder->codec, rate, bytes) : FAILED;
}

JNI_METHOD(jint, jp2k_Encoder, encode_1get_1nilrates)(JNIEnv*, jclass, jint handle, jobject) {
  const encoder_lease encoder(handle);
  jp2k_params params;
  // The count is read from `params` only when the codec has filled it. Use it to size the object's
  // `ilrates` array before encode_1get_1params.
  return encoder && jp2k_encode_get_params(&params, encoder->codec) ? params.nilrates : -1;
}

JNI_METHOD(jint, jp2k_Encoder, encode_1get_1params)(JNIEnv* env, jclass, jint handle, jobject object) {
  const encoder_lease encoder(handle);
  jp2k_params params;
  // This getter returns true for success, the opposite sense to the setters, where 0 is success.
  if (!encoder || !jp2k_encode_get_params(&params, encoder->codec)) return FAILED;
  return jni_jp2k_params_to_java(env, object, &params) ? 0 : FAILED;
}

JNI_METHOD(jint, jp2k_Encoder, encode_1params)(JNIEnv* env, jclass, jint handle, jobject object) {
  const encoder_lease encoder(handle);
  jp2k_params params;
  // The record is converted completely before the codec sees it, so an object that lacks a field
  // changes no setting.
  if (!encoder || !jni_jp2k_params_from_java(env, &params, object)) return FAILED;
  return jp2k_encode_params(encoder->codec, &params);  // which takes over the rates
}

JNI_METHOD(jint, jp2k_Encoder, encode_1get_1comp_1params)
(JNIEnv* env, jclass, jint handle, jobject object, jint index) {
  const encoder_lease encoder(handle);
  jp2k_comp_params params;
  // `index` picks the component, and the codec's false result for it ends the call before the Java
  // object is touched.
  if (!encoder || !jp2k_encode_get_comp_params(&params, encoder->codec, index)) return FAILED;
  return jni_jp2k_comp_params_to_java(env, object, &params) ? 0 : FAILED;
}

JNI_METHOD(jint, jp2k_Encoder, encode_1comp_1params)
(JNIEnv* env, jclass, jint handle, jobject object, jint index) {
  const encoder_lease encoder(handle);
  jp2k_comp_params params;
  // The two code block exponents arrive here already cut to their low eight bits by the
  // conversion.
  if (!encoder || !jni_jp2k_comp_params_from_java(env, &params, object)) return FAILED;
  return jp2k_encode_comp_params(encoder->codec, &params, index);
}

JNI_METHOD(jint, jp2k_Encoder, encode_1size)(JNIEnv* env, jclass, jint handle, jobject object) {
  const encoder_lease encoder(handle);
  jp2k_size_params size;
  if (!encoder || !jni_jp2k_size_from_java(env, &size, object)) return FAILED;
  return jp2k_encode_size(encoder->codec, &size);
}

JNI_METHOD(jint, jp2k_Encoder, encode)(JNIEnv* env, jclass, jint handle, jobjectArray objects, jint tile) {
  const encoder_lease encoder(handle);
  // Encoding only reads samples, so the arrays are lent read-only, unlike in the decoder.
  jni_jp2k_images images = {env, objects, JNI_READ_ONLY};
  if (!encoder || !jni_jp2k_images_describe(images)) return FAILED;
  const jp2k_image_lender lender = jni_jp2k_images_lender(images);
  // Samples are not copied up front: the codec asks the lender for an image each time it needs a
  // strip, and may call the stream between strips. Both `images` and the lease therefore have to
  // last for the whole call.
  return jp2k_encode(encoder->codec, images.slots, tile, &lender);
}

JNI_METHOD(jint, jp2k_Encoder, encode_1box)(JNIEnv* env, jclass, jint handle, jobject object) {
  const encoder_lease encoder(handle);
  jp2k_box box;
  // The box's size comes from the length of the object's `data` array, not from a field of its
  // own.
  if (!encoder || !jni_jp2k_box_from_java(env, &box, object)) return FAILED;
  // The payload block stays with this function and is released on return, whatever the codec
  // answers. That differs from the rates in encode_1params, which pass to the codec.
  const heap_object<uint8_t> payload(box.data);
  return jp2k_encode_box(encoder->codec, &box);
}
