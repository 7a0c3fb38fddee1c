// com.dax.pixcraft.codec.jpeg.Encoder

#include "imaging/imaging.h"
#include "jni/exception.h"
#include "jni/handles.h"
#include "jni/images.h"
#include "jni/jpeg_stream.h"
#include "jni/native_method.h"
#include "jpeg/jpeg.h"

namespace {

// Holds just the encoder and its settings. The stream and the samples belong to a single call and
// are created in encode.
struct jpeg_encoder_handle {
  static constexpr jni_handle_kind kind = JNI_JPEG_ENCODER;
  jpeg_encoder_ptr encoder;
};

using encoder_lease = jni_lease<jpeg_encoder_handle>;

constexpr jint REFUSED = 1;

jint set(jint handle, auto setter, jint value) {
  const encoder_lease native(handle);
  // The codec's result is returned unchanged, so a caller cannot tell its 1 from a dead handle.
  return native ? setter(native->encoder.get(), value) : REFUSED;
}

bool encode(JNIEnv* env, jobject out, jobject image, jpeg_encoder* encoder) {
  const heap_object<jni_jpeg_stream> stream = jni_jpeg_stream_ops_new(env, out, JNI_STREAM_OUTPUT);
  // The samples are copied, not pinned, because jpeg_encode calls the Java stream while it works,
  // and an array must not stay pinned across Java code. The copy is skipped when there is no
  // stream to write to.
  const pxcr_image_ptr samples = stream ? jni_image_load(env, image) : nullptr;
  // The stream's `ops` and the copied samples are locals, so both last until the encoder has
  // finished with them.
  if (samples) return jpeg_encode(&stream->ops, samples.get(), encoder) == 0;
  // Whichever way a call fails, its settings must not linger into the next.
  jpeg_enc_load_defaults(encoder);
  return false;
}

}  // namespace

JNI_METHOD(jint, jpeg_Encoder, njpeg_1encode_1init)(JNIEnv*, jclass) {
  jpeg_encoder* encoder = nullptr;
  // 0 means success from the codec but "no handle" from this method.
  if (jpeg_encode_init(&encoder) != 0) return 0;
  // The encoder is wrapped in its owner before the handle object is allocated, so it is freed if
  // that allocation fails.
  return jni_handle_new(heap_object_new<jpeg_encoder_handle>(jpeg_encoder_ptr(encoder)));
}

JNI_METHOD(void, jpeg_Encoder, njpeg_1encode)(JNIEnv* env, jclass, jobject out, jobject image, jint handle) {
  const encoder_lease native(handle);
  // The method returns nothing, so an exception is the only sign of failure. The tests run from
  // left to right, which keeps a dead handle or a null argument from reaching encode.
  if (!native || !out || !image || !encode(env, out, image, native->encoder.get())) jni_raise(env);
}

JNI_METHOD(jint, jpeg_Encoder, nSetMode)(JNIEnv*, jclass, jint handle, jint mode) {
  return set(handle, jpeg_encode_set_mode, mode);
}

JNI_METHOD(jint, jpeg_Encoder, nSetQuality)(JNIEnv*, jclass, jint handle, jint quality) {
  return set(handle, jpeg_encode_set_quality, quality);
}

JNI_METHOD(jint, jpeg_Encoder, nSetDepth)(JNIEnv*, jclass, jint handle, jint depth) {
  return set(handle, jpeg_encode_set_depth, depth);
}

JNI_METHOD(jint, jpeg_Encoder, nSetHuffman)(JNIEnv*, jclass, jint handle, jint value) {
  return set(handle, jpeg_encode_set_huffman, value);
}

JNI_METHOD(jint, jpeg_Encoder, nSetRate)(JNIEnv*, jclass, jint handle, jint rate) {
  return set(handle, jpeg_encode_set_rate, rate);
}

// Despite their names the next two set the rate, and the third does nothing. Callers may depend on that.

JNI_METHOD(jint, jpeg_Encoder, nSetPredictor)(JNIEnv*, jclass, jint handle, jint value) {
  return set(handle, jpeg_encode_set_rate, value);
}

JNI_METHOD(jint, jpeg_Encoder, nSetStream)(JNIEnv*, jclass, jint handle, jint value) {
  return set(handle, jpeg_encode_set_rate, value);
}

JNI_METHOD(void, jpeg_Encoder, nSetExtend)(JNIEnv* env, jclass, jint handle, jint) {
  // The lease is a temporary that only tests the handle. The second int is ignored, and a dead
  // handle raises an exception here, where the other setters return REFUSED.
  if (!encoder_lease(handle)) jni_raise(env);
}

JNI_METHOD(void, jpeg_Encoder, njpeg_1encode_1free)(JNIEnv*, jclass, jint handle) {
  jni_handle_free<jpeg_encoder_handle>(handle);
}
