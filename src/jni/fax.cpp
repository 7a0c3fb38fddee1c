// com.dax.pixcraft.codec.g3fax.Decoder and Encoder, and their twins in g4fax.
//
// The fax codecs never call back into Java, so they work in the pinned arrays themselves.

#include "fax/fax.h"

#include <type_traits>
#include <utility>

#include "jni/arrays.h"
#include "jni/handles.h"
#include "jni/native_method.h"

namespace {

template <jni_handle_kind Kind, typename State, auto Fini>
struct fax_handle {
  static constexpr jni_handle_kind kind = Kind;
  State* state = nullptr;

  // An encoder's fini takes the place for its trailer.
  int32_t finish(auto... dst) { return Fini(dst..., std::exchange(state, nullptr)); }

  ~fax_handle() {
    if (!state) return;
    if constexpr (std::is_invocable_v<decltype(Fini), State*>) {
      finish();
    } else {
      finish(fax_destination{});
    }
  }
};

using g3_decoder = fax_handle<JNI_G3FAX_DECODER, g3fax_dec_state, g3fax_decoder_fini>;
using g3_encoder = fax_handle<JNI_G3FAX_ENCODER, g3fax_enc_state, g3fax_encoder_fini>;
using g4_decoder = fax_handle<JNI_G4FAX_DECODER, g4fax_dec_state, g4fax_decoder_fini>;
using g4_encoder = fax_handle<JNI_G4FAX_ENCODER, g4fax_enc_state, g4fax_encoder_fini>;

// A byte array from an offset on. A missing array or an offset outside it makes a null span, which the codecs
// refuse.
struct array_tail {
  jbyteArray array;
  int32_t offset;
  int32_t size;

  array_tail(JNIEnv* env, jbyteArray bytes, int32_t start)
      : array(bytes), offset(start), size(bytes && start >= 0 ? env->GetArrayLength(bytes) - start : -1) {}

  std::span<uint8_t> in(const jni_pin& pin) const {
    return pin && size >= 0 ? std::span(pin.bytes() + offset, size) : std::span<uint8_t>();
  }
};

// Gives call(dst, src, arguments...).
int32_t with_arrays(JNIEnv* env, array_tail dst, array_tail src, auto call, auto... arguments) {
  const jni_pin dst_pin(env, dst.array, JNI_READ_WRITE);
  const jni_pin src_pin(env, dst_pin ? src.array : nullptr, JNI_READ_ONLY);
  return call(dst.in(dst_pin), src.in(src_pin), arguments...);
}

template <typename Handle>
jint new_handle(auto init, auto... arguments) {
  heap_object<Handle> handle = heap_object_new<Handle>();
  if (!handle) return 0;
  handle->state = init(arguments...);
  return handle->state ? jni_handle_new(std::move(handle)) : 0;
}

template <typename Handle>
jint code_line(JNIEnv* env, auto call, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src,
               jint src_offset) {
  const jni_lease<Handle> codec(handle);
  if (!codec) return FAX_FAILED;
  return with_arrays(env, {env, dst, dst_offset}, {env, src, src_offset}, call, codec->state);
}

jint code_page(JNIEnv* env, auto call, jbyteArray dst, jbyteArray src, auto... arguments) {
  return with_arrays(env, {env, dst, 0}, {env, src, 0}, call, arguments...);
}

// The handle is freed under the lease, so that no other call can meet it without its state.
template <typename Handle>
jint finish(jint handle, auto... dst) {
  const jni_lease<Handle> codec(handle);
  jni_handle_free<Handle>(handle);
  return codec ? codec->finish(dst...) : FAX_FAILED;
}

template <typename Handle>
jint finish_encoder(JNIEnv* env, jint handle, jbyteArray dst, jint dst_offset) {
  const array_tail trailer(env, dst, dst_offset);
  const jni_pin pin(env, dst, JNI_READ_WRITE);
  return finish<Handle>(handle, trailer.in(pin));
}

}  // namespace

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_handle<g3_decoder>(g3fax_decoder_init, width, height, flags);
}

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return code_line<g3_decoder>(env, g3fax_decode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecoderFini)(JNIEnv*, jclass, jint handle) {
  return finish<g3_decoder>(handle);
}

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g3fax_decode, dst, src, width, height, flags);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncoderInit)
(JNIEnv*, jclass, jint width, jint height, jint k, jint flags) {
  return new_handle<g3_encoder>(g3fax_encoder_init, width, height, k, flags);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return code_line<g3_encoder>(env, g3fax_encode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncoderFini)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset) {
  return finish_encoder<g3_encoder>(env, handle, dst, dst_offset);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint k, jint flags) {
  return code_page(env, g3fax_encode, dst, src, width, height, k, flags);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_handle<g4_decoder>(g4fax_decoder_init, width, height, flags);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return code_line<g4_decoder>(env, g4fax_decode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecoderFini)(JNIEnv*, jclass, jint handle) {
  return finish<g4_decoder>(handle);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g4fax_decode, dst, src, width, height, flags);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_handle<g4_encoder>(g4fax_encoder_init, width, height, flags);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return code_line<g4_encoder>(env, g4fax_encode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncoderFini)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset) {
  return finish_encoder<g4_encoder>(env, handle, dst, dst_offset);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g4fax_encode, dst, src, width, height, flags);
}
