// com.dax.pixcraft.codec.png.Decoder

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "jni/arrays.h"
#include "jni/exception.h"
#include "jni/handles.h"
#include "jni/images.h"
#include "jni/native_method.h"
#include "jni/png_stream.h"
#include "png/png.h"

namespace {

struct png_decoder_handle {
  static constexpr jni_handle_kind kind = JNI_PNG_DECODER;
  jni_png_stream_ptr stream;
  pxcr_image_ptr image{};  // the codec only borrows it, so it outlives a state that fails
};

using decoder_lease = jni_lease<png_decoder_handle>;
using png_image_info = std::array<jint, 5>;
using chunk_bytes = std::span<const uint8_t>;

// The codec gives a null handle's failure value.
png_stream* stream_of(const decoder_lease& decoder) { return decoder ? decoder->stream.get() : nullptr; }

// Takes charge of an image that the codec has returned, unless it is the one held already.
pxcr_image* adopt(png_decoder_handle& decoder, pxcr_image* image) {
  if (image && image != decoder.image.get()) decoder.image.reset(image);
  return image;
}

pxcr_image* output_image(png_decoder_handle& decoder) {
  return adopt(decoder, png_dec_get_image(decoder.stream.get()));
}

// For a chunk that stands once in a file. A record of fewer than `least` bytes counts as none.
const png_chunk_record* single_record(const decoder_lease& decoder, png_chunk_kind kind, int32_t least = 0) {
  const png_chunk_record* record = png_dec_find_chunk(stream_of(decoder), kind);
  png_dec_rewind_chunks(stream_of(decoder));
  return record && record->size >= least ? record : nullptr;
}

// For a chunk that may repeat: after the last, the search starts over.
const png_chunk_record* next_record(const decoder_lease& decoder, png_chunk_kind kind) {
  const png_chunk_record* record = png_dec_find_chunk(stream_of(decoder), kind);
  if (!record) png_dec_rewind_chunks(stream_of(decoder));
  return record;
}

// The record's bytes from `start` on; null for no record.
jbyteArray to_bytes(JNIEnv* env, const png_chunk_record* record, int32_t start = 0) {
  if (!record) return nullptr;
  const int32_t size = record->size - start;
  jbyteArray array = env->NewByteArray(size);
  if (array) env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(&record->data[start]));
  return array;
}

// Fills a new array with numbers of `width` bytes each, of which the last may be cut short by the data's end.
template <typename Element, typename Array>
Array fill_numbers(JNIEnv* env, Array array, chunk_bytes data, size_t width) {
  const jni_pin pin(env, array, JNI_READ_WRITE);
  if (!pin) return nullptr;
  auto* element = reinterpret_cast<Element*>(pin.bytes());
  for (size_t at = 0; at < data.size(); at += width) {
    *element++ = static_cast<Element>(png_load_number(&data[at], std::min(width, data.size() - at)));
  }
  return array;
}

// The first `size` bytes of a record as such numbers; null for no record.
jintArray to_ints(JNIEnv* env, const png_chunk_record* record, int32_t size, int32_t width) {
  if (!record) return nullptr;
  return fill_numbers<jint>(env, env->NewIntArray((size + width - 1) / width), record->bytes().first(size),
                            width);
}

jintArray get_ints(JNIEnv* env, const decoder_lease& decoder, png_chunk_kind kind, int32_t size,
                   int32_t width) {
  return to_ints(env, single_record(decoder, kind, size), size, width);
}

jint get_int(jint handle, png_chunk_kind kind, int32_t width) {
  const decoder_lease decoder(handle);
  const png_chunk_record* record = single_record(decoder, kind, width);
  return record ? static_cast<jint>(png_load_number(record->data.data(), width)) : -1;
}

jbyteArray get_bytes(JNIEnv* env, jint handle, png_chunk_kind kind) {
  return to_bytes(env, single_record(decoder_lease(handle), kind));
}

// A colour in tRNS or bKGD has 16 bits for each sample.
jintArray get_color(JNIEnv* env, const decoder_lease& decoder, png_chunk_kind kind, int32_t color_type) {
  return get_ints(env, decoder, kind, 2 * png_color_samples(static_cast<png_color_type>(color_type)), 2);
}

}  // namespace

JNI_METHOD(jint, png_Decoder, decode_1init)(JNIEnv* env, jclass, jobject in) {
  jni_png_stream_ptr stream = jni_png_stream_new(env, in, JNI_STREAM_INPUT);
  if (!stream) return 0;
  png_dec_open(stream.get());  // a bad header shows in the later calls
  // With the stream's exception on its way, the caller would never see a handle, nor free it.
  return env->ExceptionCheck() ? 0 : jni_handle_new(heap_object_new<png_decoder_handle>(std::move(stream)));
}

JNI_METHOD(void, png_Decoder, decode_1free)(JNIEnv*, jclass, jint handle) {
  jni_handle_free<png_decoder_handle>(handle);
}

JNI_METHOD(jint, png_Decoder, setUnroll)(JNIEnv*, jclass, jint handle, jint on) {
  return png_dec_set_unroll(stream_of(decoder_lease(handle)), on);
}

JNI_METHOD(jint, png_Decoder, getBitDepth)(JNIEnv*, jclass, jint handle) {
  return png_dec_get_bit_depth(stream_of(decoder_lease(handle)));
}

JNI_METHOD(void, png_Decoder, createImage)(JNIEnv* env, jclass, jint handle, jintArray info) {
  png_image_info values = {0, -1, 0, 0, 0};
  const decoder_lease decoder(handle);
  if (!decoder || !jni_array_holds(env, info, values.size())) {
    jni_raise(env);
    return;
  }
  if (const pxcr_image* image = output_image(*decoder)) {
    values = {image->type, image->channels, image->width, image->height, image->stride};
  }
  env->SetIntArrayRegion(info, 0, values.size(), values.data());
}

JNI_METHOD(jint, png_Decoder, decode)(JNIEnv*, jclass, jint handle) {
  const decoder_lease decoder(handle);
  return decoder && adopt(*decoder, png_dec_decode(output_image(*decoder), decoder->stream.get()));
}

JNI_METHOD(jint, png_Decoder, SetData)(JNIEnv* env, jclass, jobject destination, jint handle) {
  const decoder_lease decoder(handle);
  const pxcr_image* image = decoder ? output_image(*decoder) : nullptr;
  if (!image) return 0;
  const int64_t size = int64_t{image->height} * image->stride;
  return jni_image_holds_bytes(env, destination, size) &&
         jni_image_store_bytes(env, destination, image->data, size);
}

JNI_METHOD(jbyteArray, png_Decoder, getPalette)(JNIEnv* env, jclass, jint handle) {
  return get_bytes(env, handle, PNG_KIND_PLTE);
}

JNI_METHOD(jbyteArray, png_Decoder, getSignificantBits)(JNIEnv* env, jclass, jint handle) {
  return get_bytes(env, handle, PNG_KIND_SBIT);
}

JNI_METHOD(jbyteArray, png_Decoder, getEmbeddedICCProfile)(JNIEnv* env, jclass, jint handle) {
  return get_bytes(env, handle, PNG_KIND_ICCP);
}

JNI_METHOD(jbyteArray, png_Decoder, getLastModificationTime)(JNIEnv* env, jclass, jint handle) {
  return get_bytes(env, handle, PNG_KIND_TIME);
}

JNI_METHOD(jint, png_Decoder, getImageGamma)(JNIEnv*, jclass, jint handle) {
  return get_int(handle, PNG_KIND_GAMA, 4);
}

JNI_METHOD(jint, png_Decoder, getStandardRGB)(JNIEnv*, jclass, jint handle) {
  return get_int(handle, PNG_KIND_SRGB, 1);
}

JNI_METHOD(jintArray, png_Decoder, getChromaticities)(JNIEnv* env, jclass, jint handle) {
  constexpr int32_t size = 8 * 4;  // x and y of the white point and of the three primaries
  return get_ints(env, decoder_lease(handle), PNG_KIND_CHRM, size, 4);
}

JNI_METHOD(jintArray, png_Decoder, getPhysPixelDimensions)(JNIEnv* env, jclass, jint handle) {
  constexpr int32_t size = 4 + 4 + 1;  // x, y and the one byte of the unit
  return get_ints(env, decoder_lease(handle), PNG_KIND_PHYS, size, 4);
}

JNI_METHOD(jshortArray, png_Decoder, getHistogram)(JNIEnv* env, jclass, jint handle) {
  const decoder_lease decoder(handle);
  const png_chunk_record* record = single_record(decoder, PNG_KIND_HIST);
  if (!record) return nullptr;
  const int32_t count = record->size / 2;
  return fill_numbers<jshort>(env, env->NewShortArray(count), record->bytes().first(2 * count), 2);
}

JNI_METHOD(jintArray, png_Decoder, getTransparency)(JNIEnv* env, jclass, jint handle) {
  const decoder_lease decoder(handle);
  const int32_t color_type = png_dec_get_color_type(stream_of(decoder));
  if (color_type == PNG_COLOR_GREY || color_type == PNG_COLOR_RGB) {
    return get_color(env, decoder, PNG_KIND_TRNS, color_type);
  }
  const png_chunk_record* alphas = single_record(decoder, PNG_KIND_TRNS);
  return alphas && color_type == PNG_COLOR_PALETTE ? to_ints(env, alphas, alphas->size, 1) : nullptr;
}

JNI_METHOD(jintArray, png_Decoder, getBackground)(JNIEnv* env, jclass, jint handle) {
  const decoder_lease decoder(handle);
  const int32_t color_type = png_dec_get_color_type(stream_of(decoder));
  return color_type == PNG_COLOR_PALETTE ? get_ints(env, decoder, PNG_KIND_BKGD, 1, 1)
                                         : get_color(env, decoder, PNG_KIND_BKGD, color_type);
}

JNI_METHOD(jbyteArray, png_Decoder, getSuggestedPalette)(JNIEnv* env, jclass, jint handle) {
  return to_bytes(env, next_record(decoder_lease(handle), PNG_KIND_SPLT));
}

JNI_METHOD(jbyteArray, png_Decoder, getTextualData)(JNIEnv* env, jclass, jint handle, jint kind) {
  static constexpr std::array kinds = {PNG_KIND_TEXT, PNG_KIND_ZTXT, PNG_KIND_ITXT};
  if (kind < 0 || kind >= std::ssize(kinds)) return nullptr;
  return to_bytes(env, next_record(decoder_lease(handle), kinds[kind]));
}

JNI_METHOD(jbyteArray, png_Decoder, getUserData)(JNIEnv* env, jclass, jint handle, jintArray type_out) {
  const decoder_lease decoder(handle);
  if (decoder && !jni_array_holds(env, type_out, 1)) {
    jni_raise(env);
    return nullptr;
  }
  const png_chunk_record* record = next_record(decoder, PNG_KIND_USER);
  if (!record) return nullptr;
  jint type;
  std::memcpy(&type, record->data.data(), sizeof type);
  env->SetIntArrayRegion(type_out, 0, 1, &type);
  return to_bytes(env, record, sizeof type);
}
