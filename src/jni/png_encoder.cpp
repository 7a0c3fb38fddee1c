// com.dax.pixcraft.codec.png.Encoder

#include <algorithm>

#include "jni/arrays.h"
#include "jni/exception.h"
#include "jni/handles.h"
#include "jni/images.h"
#include "jni/native_method.h"
#include "jni/png_stream.h"
#include "png/png.h"

namespace {

constexpr jint INTERLACE_ADAM7 = 1;  // Java's code, which is not the codec's

// Owns the settings gathered between encode_1init and encode. The state has no stream until encode
// moves it out, so an encoder abandoned before that is freed with its handle alone.
struct png_encoder_handle {
  static constexpr jni_handle_kind kind = JNI_PNG_ENCODER;
  png_codec_state_ptr state;
};

// The codec refuses a null state, a null string and null data. So a dead handle, and an array that is missing
// or too short, need only turn into null.

png_status call(jint handle, auto setter, auto... arguments) {
  // The lease is a local, so it lasts until the setter has returned and the state cannot go away
  // under it.
  const jni_lease<png_encoder_handle> encoder(handle);
  return setter(encoder ? encoder->state.get() : nullptr, arguments...);
}

// For setters that are void in Java: a status other than PNG_OK becomes an exception. Callers pass
// pointers into temporary copies, which live until the whole call expression ends, so they hold
// for as long as the setter runs.
void call_or_raise(JNIEnv* env, jint handle, auto setter, auto... arguments) {
  if (call(handle, setter, arguments...) != PNG_OK) jni_raise(env);
}

// A copy of the first `count` elements, with a 0 after them.
template <typename Element>
heap_array<Element> copy_of(JNIEnv* env, jarray array, int64_t count) {
  // One call may copy several arrays, in an order that C++ leaves open. If an earlier copy left an
  // exception pending, Java must not be called again, so this test comes first.
  if (env->ExceptionCheck() || !jni_array_holds(env, array, count)) return {};
  // The extra element also gives an empty array a real address: a count of 0 allocates one
  // element, the 0 itself, so the codec can tell empty from missing.
  heap_array<Element> copy = heap_array_new<Element>(count + 1);
  const jni_pin pin(env, array, JNI_READ_ONLY);
  if (!copy || !pin) return {};
  *std::copy_n(reinterpret_cast<const Element*>(pin.bytes()), count, copy.data()) = 0;
  return copy;
}

heap_array<uint8_t> bytes(JNIEnv* env, jbyteArray array, int64_t count) {
  return copy_of<uint8_t>(env, array, count);
}

// Ends at its first 0 byte or, failing that, where the array does.
heap_array<char> string(JNIEnv* env, jbyteArray array) {
  // GetArrayLength needs a real array and no pending exception. In either bad case the 0 is only a
  // filler, since copy_of then returns null by its own tests.
  return copy_of<char>(env, array, array && !env->ExceptionCheck() ? env->GetArrayLength(array) : 0);
}

// Takes the state by value, so a return before the release below still frees it.
bool encode(JNIEnv* env, jobject out, jobject java_image, png_codec_state_ptr state,
            png_interlace interlace) {
  const jni_png_stream_ptr stream = jni_png_stream_new(env, out, JNI_STREAM_OUTPUT);
  if (!stream) return false;
  // From here the state belongs with the stream, and freeing the stream frees it too. That is why
  // the encoder is a plain pointer, and why the stream is declared before the image and outlives
  // it.
  png_codec_state* encoder = png_enc_create(state.release(), stream.get());
  // The depth set from Java is kept in the state, so it has to be asked for before the pixels are
  // loaded.
  const pxcr_image_ptr image = jni_image_load(env, java_image, png_enc_get_bit_depth(encoder));
  // The copy hides a stride that is too short, the sign of packed rows whose bit depth was not set.
  pxcr_image described;
  // The tests run from left to right, and png_enc_encode comes last, so an image that cannot be
  // loaded or whose stride is too short is never handed to it.
  return image && jni_image_header_from_java(env, java_image, &described) &&
         pxcr_stride_holds(described.stride, image->stride) &&
         png_enc_encode(encoder, image.get(), interlace) == PNG_OK;
}

}  // namespace

// With neither state nor stream, png_enc_create makes a fresh state, so that settings can be
// collected before there is any output. A result of 0 means failure.
JNI_METHOD(jint, png_Encoder, encode_1init)(JNIEnv*, jclass) {
  png_codec_state_ptr state(png_enc_create(nullptr, nullptr));
  return state ? jni_handle_new(heap_object_new<png_encoder_handle>(std::move(state))) : 0;
}

// Encodes once per handle. Even after a failure the handle is spent, and a later setter or encode
// on it fails; another image needs a new encode_1init.
JNI_METHOD(void, png_Encoder, encode)
(JNIEnv* env, jclass, jobject out, jobject image, jint handle, jint interlace) {
  const jni_lease<png_encoder_handle> encoder(handle);
  if (encoder) jni_handle_free<png_encoder_handle>(handle);  // with the lease, whatever the outcome
  const png_interlace method = interlace == INTERLACE_ADAM7 ? PNG_ADAM7 : PNG_NOT_INTERLACED;
  // The null test must come first, since the next operand reaches into the encoder. The lease
  // still holds the object here, though its handle has been freed, so the state can be moved out.
  if (!encoder || !encode(env, out, image, std::move(encoder->state), method)) jni_raise(env);
}

// The setters that return an int hand the codec's status to Java and raise nothing, so a refused
// value goes unnoticed unless the caller compares the result.
JNI_METHOD(jint, png_Encoder, setIDATSize)(JNIEnv*, jclass, jint handle, jint size) {
  return call(handle, png_enc_set_idat_size, size);
}

JNI_METHOD(jint, png_Encoder, setCompressionLevel)(JNIEnv*, jclass, jint handle, jint level) {
  return call(handle, png_enc_set_compression_level, level);
}

JNI_METHOD(jint, png_Encoder, setStrategy)(JNIEnv*, jclass, jint handle, jint strategy) {
  return call(handle, png_enc_set_strategy, strategy);
}

JNI_METHOD(jint, png_Encoder, setBitDepth)(JNIEnv*, jclass, jint handle, jint depth) {
  return call(handle, png_enc_set_bit_depth, depth);
}

JNI_METHOD(jint, png_Encoder, setImageGamma)(JNIEnv*, jclass, jint handle, jint gamma) {
  return call(handle, png_enc_set_image_gamma, gamma);
}

JNI_METHOD(jint, png_Encoder, setStandardRGB)(JNIEnv*, jclass, jint handle, jint intent) {
  return call(handle, png_enc_set_standard_rgb, intent);
}

JNI_METHOD(jint, png_Encoder, setPhysicalPixelDimensions)
(JNIEnv*, jclass, jint handle, jint x, jint y, jint unit) {
  return call(handle, png_enc_set_physical_pixel_dimensions, x, y, unit);
}

// The order is white point, red, green, blue, x before y, as in the cHRM chunk and in the array
// that the decoder's getChromaticities returns.
JNI_METHOD(jint, png_Encoder, setPrimaryChromaticities)
(JNIEnv*, jclass, jint handle, jint white_x, jint white_y, jint red_x, jint red_y, jint green_x, jint green_y,
 jint blue_x, jint blue_y) {
  return call(handle, png_enc_set_primary_chromaticities, white_x, white_y, red_x, red_y, green_x, green_y,
              blue_x, blue_y);
}

JNI_METHOD(jint, png_Encoder, setSignificantBits)
(JNIEnv*, jclass, jint handle, jint s0, jint s1, jint s2, jint s3) {
  return call(handle, png_enc_set_significant_bits, s0, s1, s2, s3);
}

JNI_METHOD(jint, png_Encoder, setBackground)(JNIEnv*, jclass, jint handle, jint red, jint green, jint blue) {
  return call(handle, png_enc_set_background, red, green, blue);
}

// One colour to be treated as transparent; the alphas of a palette go through setTransparencyPlt.
JNI_METHOD(jint, png_Encoder, setTransparency)
(JNIEnv*, jclass, jint handle, jint red, jint green, jint blue) {
  return call(handle, png_enc_set_transparency, red, green, blue);
}

JNI_METHOD(jint, png_Encoder, setLastModificationTime)
(JNIEnv*, jclass, jint handle, jint year, jint month, jint day, jint hour, jint minute, jint second) {
  return call(handle, png_enc_set_last_modification_time, year, month, day, hour, minute, second);
}

// Each entry takes 3 bytes, so 256 entries need an array of 768, while the codec is told 256. The
// product is 64 bits wide because a count of 1,000,000,000 would overflow 32 bits and could slip
// past the length check.
JNI_METHOD(void, png_Encoder, setPalette)(JNIEnv* env, jclass, jint handle, jbyteArray entries, jint count) {
  call_or_raise(env, handle, png_enc_set_palette, bytes(env, entries, int64_t{3} * count).data(), count);
}

JNI_METHOD(void, png_Encoder, setTransparencyPlt)
(JNIEnv* env, jclass, jint handle, jbyteArray alphas, jint count) {
  call_or_raise(env, handle, png_enc_set_transparency_plt, bytes(env, alphas, count).data(), count);
}

// The count is in elements, not bytes. Java has no unsigned short, so the same 16 bits are read as
// unsigned: -1 arrives as 65535.
JNI_METHOD(void, png_Encoder, setHistogram)
(JNIEnv* env, jclass, jint handle, jshortArray values, jint count) {
  call_or_raise(env, handle, png_enc_set_histogram, copy_of<uint16_t>(env, values, count).data(), count);
}

JNI_METHOD(void, png_Encoder, setTextualData)
(JNIEnv* env, jclass, jint handle, jbyteArray keyword, jbyteArray text) {
  call_or_raise(env, handle, png_enc_set_textual_data, string(env, keyword).data(), string(env, text).data());
}

JNI_METHOD(void, png_Encoder, setCompressedTextualData)
(JNIEnv* env, jclass, jint handle, jbyteArray keyword, jbyteArray text) {
  call_or_raise(env, handle, png_enc_set_compressed_textual_data, string(env, keyword).data(),
                string(env, text).data());
}

// A null array makes the setter fail, so a missing language or translated keyword must come as an
// empty array, which turns into an empty string.
JNI_METHOD(void, png_Encoder, setUnicodeTextualData)
(JNIEnv* env, jclass, jint handle, jbyteArray keyword, jint compressed, jbyteArray language,
 jbyteArray translated_keyword, jbyteArray text) {
  call_or_raise(env, handle, png_enc_set_unicode_textual_data, string(env, keyword).data(), compressed,
                string(env, language).data(), string(env, translated_keyword).data(),
                string(env, text).data());
}

// A profile may contain 0 bytes, so it goes with its length and not as a string. The length is
// Java's claim, checked against the array before anything is copied.
JNI_METHOD(void, png_Encoder, setEmbeddedICCProfile)
(JNIEnv* env, jclass, jint handle, jbyteArray name, jbyteArray profile, jint length) {
  call_or_raise(env, handle, png_enc_set_embedded_icc_profile, string(env, name).data(),
                bytes(env, profile, length).data(), length);
}

// The length counts the bytes of the entries, not the entries.
JNI_METHOD(void, png_Encoder, setSuggestedPalette)
(JNIEnv* env, jclass, jint handle, jbyteArray name, jint depth, jbyteArray entries, jint length) {
  call_or_raise(env, handle, png_enc_set_suggested_palette, string(env, name).data(), depth,
                bytes(env, entries, length).data(), length);
}

JNI_METHOD(void, png_Encoder, setUserData)
(JNIEnv* env, jclass, jint handle, jint type, jbyteArray data, jint length, jint location) {
  call_or_raise(env, handle, png_enc_set_user_data, type, bytes(env, data, length).data(), length, location);
}
