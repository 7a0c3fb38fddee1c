// com.dax.pixcraft.codec.g3fax.Decoder and Encoder, and their twins in g4fax.
//
// The fax codecs never call back into Java, so they can work in the pinned arrays themselves. The encoders'
// row calls do not: a row takes little longer than the JNI calls around it, and copying it in and its codes
// out needs two calls where pinning needs four.

#include "fax/fax.h"

#include <algorithm>
#include <utility>

#include "jni/arrays.h"
#include "jni/handles.h"
#include "jni/native_method.h"

namespace {

// Owns one decoder's codec state. The lease matches handles by `kind`, and finish_decoder ends the
// state through `fini` to get the codec's result. The destructor covers the other ways out, such
// as a full handle table.
template <jni_handle_kind Kind, typename State, auto Fini>
struct decoder_handle {
  static constexpr jni_handle_kind kind = Kind;
  static constexpr auto fini = Fini;
  // Null until init succeeds, and again once finish_decoder has taken it, so Fini cannot run twice
  // on one state.
  State* state = nullptr;

  ~decoder_handle() {
    if (state) Fini(state);
  }
};

// An encoder's state with two buffers that last as long as the handle: `row` takes the pixels
// copied from Java, `coded` the codes before they are copied back.
template <jni_handle_kind Kind, typename State, auto Fini>
struct encoder_handle {
  static constexpr jni_handle_kind kind = Kind;
  static constexpr auto fini = Fini;
  State* state = nullptr;
  heap_array<uint8_t> row{};
  heap_array<uint8_t> coded{};

  ~encoder_handle() {
    // Nobody is left to receive closing codes here, so the encoder gets an empty destination and
    // its result is dropped.
    if (state) Fini({}, state);
  }
};

using g3_decoder = decoder_handle<JNI_G3FAX_DECODER, g3fax_dec_state, g3fax_decoder_fini>;
using g4_decoder = decoder_handle<JNI_G4FAX_DECODER, g4fax_dec_state, g4fax_decoder_fini>;
using g3_encoder = encoder_handle<JNI_G3FAX_ENCODER, g3fax_enc_state, g3fax_encoder_fini>;
using g4_encoder = encoder_handle<JNI_G4FAX_ENCODER, g4fax_enc_state, g4fax_encoder_fini>;

// A byte array from an offset on. The size is negative for a missing array or an offset outside it.
struct array_tail {
  jbyteArray array;
  int32_t offset;
  int32_t size;

  // A negative start must not reach the subtraction, which would give a size larger than the
  // array. An offset equal to the length is accepted with size 0, while offset 12 in a 10-byte
  // array gives -2.
  array_tail(JNIEnv* env, jbyteArray bytes, int32_t start)
      : array(bytes), offset(start), size(bytes && start >= 0 ? env->GetArrayLength(bytes) - start : -1) {}

  // Where there are no bytes to be had, a null span, which the codecs refuse.
  std::span<uint8_t> in(const jni_pin& pin) const {
    return pin && size >= 0 ? std::span(pin.bytes() + offset, size) : std::span<uint8_t>();
  }
};

// Gives call(dst, src, arguments...).
jint call_pinned(JNIEnv* env, array_tail dst, array_tail src, auto call, auto... arguments) {
  // Both tails were measured before this pin is made, since GetArrayLength is a JNI call and only
  // another pin may be requested while one lives.
  const jni_pin dst_pin(env, dst.array, JNI_READ_WRITE);
  // If the destination could not be pinned, the source is not tried, and the codec gets two null
  // spans.
  const jni_pin src_pin(env, dst_pin ? src.array : nullptr, JNI_READ_ONLY);
  return call(dst.in(dst_pin), src.in(src_pin), arguments...);
}

// Codes a whole page from the first byte of each array. No handle is involved, so there is no
// lease to take.
jint code_page(JNIEnv* env, auto call, jbyteArray dst, jbyteArray src, auto... arguments) {
  return call_pinned(env, {env, dst, 0}, {env, src, 0}, call, arguments...);
}

// Returns 0 on failure. If init refuses the arguments, the record is destroyed with a null state
// and has nothing to end; if the handle table is full, the record's destructor ends the state that
// init made.
template <typename Handle>
jint new_decoder(auto init, auto... arguments) {
  heap_object<Handle> decoder = heap_object_new<Handle>();
  if (!decoder) return 0;
  decoder->state = init(arguments...);
  return decoder->state ? jni_handle_new(std::move(decoder)) : 0;
}

template <typename Handle>
jint decode_line(JNIEnv* env, auto call, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src,
                 jint src_offset) {
  // The lease outlasts the pins made in call_pinned, so a Fini from another thread cannot free the
  // state in the middle of a line. A second call on a busy handle does not wait but fails.
  const jni_lease<Handle> decoder(handle);
  if (!decoder) return FAX_FAILED;
  return call_pinned(env, {env, dst, dst_offset}, {env, src, src_offset}, call, decoder->state);
}

// A handle is freed under its lease, so that no other call can meet it without its state.
template <typename Handle>
jint finish_decoder(jint handle) {
  // With the lease held, jni_handle_free can only condemn the handle, and the record is deleted
  // when `decoder` goes out of scope. If another call holds the lease, this one returns
  // FAX_FAILED, yet the handle is still condemned and dies when that call ends.
  const jni_lease<Handle> decoder(handle);
  jni_handle_free<Handle>(handle);
  return decoder ? Handle::fini(std::exchange(decoder->state, nullptr)) : FAX_FAILED;
}

template <typename Handle>
jint new_encoder(auto init, jint width, auto... arguments) {
  heap_object<Handle> encoder = heap_object_new<Handle>();
  if (!encoder) return 0;
  encoder->state = init(width, arguments...);
  // The buffers are sized only after init, so a width that the codec refuses never reaches the
  // size calculations.
  if (!encoder->state) return 0;
  encoder->row = heap_array_new<uint8_t>(fax_bytes_per_row(width));
  encoder->coded = heap_array_new<uint8_t>(fax_max_out_bytes(width));
  // When a buffer or a table slot is lacking, the record's destructor ends the state that init has
  // already made.
  return encoder->row && encoder->coded ? jni_handle_new(std::move(encoder)) : 0;
}

// Lets `encode` write as much of `coded` as there is room for in `dst`, and copies what it wrote there.
jint encode_through(JNIEnv* env, array_tail dst, const heap_array<uint8_t>& coded, auto encode) {
  // A negative size has to be refused before std::min, which would pick it as the room for the
  // codec.
  if (dst.size < 0) return FAX_FAILED;
  // With 100 bytes in `coded` and 30 left in `dst`, the codec is offered 30, so what it writes
  // also fits the Java array.
  const int32_t count = encode(fax_destination(coded.data(), std::min(coded.size(), dst.size)));
  if (count > 0) {
    env->SetByteArrayRegion(dst.array, dst.offset, count, reinterpret_cast<jbyte*>(coded.data()));
  }
  return count;
}

// The row and code buffers belong to the handle, and the lease makes this call their only user.
template <typename Handle>
jint encode_line(JNIEnv* env, auto call, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src,
                 jint src_offset) {
  const jni_lease<Handle> encoder(handle);
  // A missing source or a bad offset has a negative size and fails this same test. Checking for a
  // whole row here keeps GetByteArrayRegion from throwing.
  if (!encoder || array_tail(env, src, src_offset).size < encoder->row.size()) return FAX_FAILED;
  env->GetByteArrayRegion(src, src_offset, encoder->row.size(),
                          reinterpret_cast<jbyte*>(encoder->row.data()));
  return encode_through(env, {env, dst, dst_offset}, encoder->coded,
                        [&](fax_destination room) { return call(room, encoder->row, encoder->state); });
}

template <typename Handle>
jint finish_encoder(JNIEnv* env, jint handle, jbyteArray dst, jint dst_offset) {
  const jni_lease<Handle> encoder(handle);
  jni_handle_free<Handle>(handle);
  if (!encoder) return FAX_FAILED;
  // If `dst` is refused, encode_through returns before this lambda runs. The state is then still
  // in the record, whose destructor ends it as the lease ends.
  return encode_through(env, {env, dst, dst_offset}, encoder->coded, [&](fax_destination room) {
    return Handle::fini(room, std::exchange(encoder->state, nullptr));
  });
}

}  // namespace

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_decoder<g3_decoder>(g3fax_decoder_init, width, height, flags);
}

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return decode_line<g3_decoder>(env, g3fax_decode_line, handle, dst, dst_offset, src, src_offset);
}

// A second call with the same handle finds no lease and gets FAX_FAILED.
JNI_METHOD(jint, g3fax_Decoder, G3FAXDecoderFini)(JNIEnv*, jclass, jint handle) {
  return finish_decoder<g3_decoder>(handle);
}

JNI_METHOD(jint, g3fax_Decoder, G3FAXDecode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g3fax_decode, dst, src, width, height, flags);
}

// The width comes first because new_encoder needs it by itself to size the buffers; the other
// arguments go to the codec untouched.
JNI_METHOD(jint, g3fax_Encoder, G3FAXEncoderInit)
(JNIEnv*, jclass, jint width, jint height, jint k, jint flags) {
  return new_encoder<g3_encoder>(g3fax_encoder_init, width, height, k, flags);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return encode_line<g3_encoder>(env, g3fax_encode_line, handle, dst, dst_offset, src, src_offset);
}

// A positive result is the number of bytes that ending the encoder added to `dst` at the offset.
JNI_METHOD(jint, g3fax_Encoder, G3FAXEncoderFini)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset) {
  return finish_encoder<g3_encoder>(env, handle, dst, dst_offset);
}

JNI_METHOD(jint, g3fax_Encoder, G3FAXEncode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint k, jint flags) {
  return code_page(env, g3fax_encode, dst, src, width, height, k, flags);
}

// These handles have a kind of their own, so a g3fax handle passed to a g4fax method is treated
// like a dead one.
JNI_METHOD(jint, g4fax_Decoder, G4FAXDecoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_decoder<g4_decoder>(g4fax_decoder_init, width, height, flags);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return decode_line<g4_decoder>(env, g4fax_decode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecoderFini)(JNIEnv*, jclass, jint handle) {
  return finish_decoder<g4_decoder>(handle);
}

JNI_METHOD(jint, g4fax_Decoder, G4FAXDecode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g4fax_decode, dst, src, width, height, flags);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncoderInit)(JNIEnv*, jclass, jint width, jint height, jint flags) {
  return new_encoder<g4_encoder>(g4fax_encoder_init, width, height, flags);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncodeLine)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset, jbyteArray src, jint src_offset) {
  return encode_line<g4_encoder>(env, g4fax_encode_line, handle, dst, dst_offset, src, src_offset);
}

JNI_METHOD(jint, g4fax_Encoder, G4FAXEncoderFini)
(JNIEnv* env, jclass, jint handle, jbyteArray dst, jint dst_offset) {
  return finish_encoder<g4_encoder>(env, handle, dst, dst_offset);
}

// No length is tested on this path: the codec receives both arrays as spans that carry their
// sizes.
JNI_METHOD(jint, g4fax_Encoder, G4FAXEncode)
(JNIEnv* env, jclass, jbyteArray dst, jbyteArray src, jint width, jint height, jint flags) {
  return code_page(env, g4fax_encode, dst, src, width, height, flags);
}
