/*
 * Carries images between Java value objects and pxcr_image. Calls that read an image first take a
 * snapshot of its fields; those that need the samples then fetch the data array, check its class
 * and length against that snapshot, and pin it while the samples are copied or used. Java counts
 * strides in elements and the native header in bytes, so strides are converted in both directions.
 */
#include "jni/images.h"

#include <array>
#include <cstring>

#include "jni/arrays.h"
#include "jni/exception.h"
#include "jni/fields.h"

namespace {

// Indexes both the name table below and the IDs filled from it, so the two must keep the same
// order.
enum image_field { TYPE, CHANNELS, WIDTH, HEIGHT, STRIDE, OFFSET, BITOFFSET, FORMAT, DATA, IMAGE_FIELDS };

using image_field_ids = std::array<jfieldID, IMAGE_FIELDS>;

bool jni_image_field_ids(JNIEnv* env, jobject object, image_field_ids& ids) {
  static constexpr jni_field fields[IMAGE_FIELDS] = {
      {"type"},      {"channels"}, {"width"},
      {"height"},    {"stride"},   {"offset"},
      {"bitoffset"}, {"format"},   {"data", "Ljava/lang/Object;"}};
  // jni_field_ids has cleared the error for a missing field, so the library's own exception can
  // take its place.
  return jni_field_ids(env, object, fields, ids) || jni_raise(env);
}

// The fields of a Java image at one moment: another thread may change them, but not what was checked here.
struct jni_image_object {
  pxcr_image header;
  int32_t offset = 0;  // in elements
  jfieldID data_field = nullptr;
};

bool read_image_object(JNIEnv* env, jobject object, jni_image_object& image) {
  image_field_ids ids;
  if (!jni_image_field_ids(env, object, ids)) return false;
  const auto field = [&](image_field which) { return env->GetIntField(object, ids[which]); };

  const auto type = static_cast<pxcr_type>(field(TYPE));
  // The type is checked first because the element size, and with it the stride in bytes, depends
  // on it.
  if (!pxcr_type_is_valid(type)) return jni_raise(env);
  // Multiplied in 64 bits, then refused if it does not fit the header: 300,000,000 elements of 8
  // bytes make 2,400,000,000, which is beyond an int32_t.
  const int64_t stride = int64_t{field(STRIDE)} * pxcr_element_size(type);
  if (stride != static_cast<int32_t>(stride)) return jni_raise(env);

  image.header = {type, field(CHANNELS), field(WIDTH), field(HEIGHT), static_cast<int32_t>(stride)};
  image.header.format = static_cast<pxcr_format>(field(FORMAT));
  image.header.bitoffset = field(BITOFFSET);
  image.offset = field(OFFSET);
  image.data_field = ids[DATA];
  return true;
}

// Whether the geometry is sound and every sample of it lies within an array of `length` elements.
bool rows_fit(const jni_image_object& image, int32_t length) {
  const pxcr_image& header = image.header;
  if (header.height <= 0 || pxcr_packed_row_size(header.type, header.channels, header.width) < 0) {
    return false;
  }
  int64_t row_elements = int64_t{header.width} * header.channels;
  if (header.type == PXCR_TYPE_BIT) {
    if (header.bitoffset < 0 || header.bitoffset > 7) return false;
    // Eight 1-bit samples share an array element, and the skipped leading bits count too: 14
    // samples at bit offset 3 need (3 + 14 + 7) / 8 = 3 bytes.
    row_elements = (header.bitoffset + row_elements + 7) / 8;
  }
  const int32_t stride = header.stride / pxcr_element_size(header.type);
  // Negative strides are allowed. Three rows of 4 elements with stride -10 and offset 20 reach
  // from index 0 to 23, so the array needs 24 elements. The length -1 of a wrong array fits
  // nothing.
  return jni_extent{image.offset}.swept(row_elements, 1).swept(header.height, stride).within(length);
}

bool bytes_fit(const jni_image_object& image, int32_t length, int64_t count) {
  // An offset past the end makes the room negative, which no accepted count fits. With 100
  // elements of 2 bytes and offset 40 there is room for 120 bytes.
  const int64_t room = (int64_t{length} - image.offset) * pxcr_element_size(image.header.type);
  return length >= 0 && image.offset >= 0 && count >= 0 && count <= room;
}

// Pins the image's array, provided that fits(length of the array), and returns use(address of the element
// at its offset). Raises when any of this fails.
bool jni_image_pin(JNIEnv* env, jobject object, const jni_image_object& image, jni_access access, auto fits,
                   auto use) {
  // The check and the pin use this one reference, so another thread that replaces the field in
  // between cannot swap in an unchecked array.
  const jni_local<jarray> array(env, env->GetObjectField(object, image.data_field));
  if (!fits(jni_sample_array_length(env, array, image.header.type))) return jni_raise(env);

  // The pin lives only inside this lambda, so that it is released before jni_raise makes its JNI
  // calls.
  const auto use_pinned = [&] {
    const jni_pin pin(env, array, access);
    return pin && use(pin.bytes() + int64_t{image.offset} * pxcr_element_size(image.header.type));
  };
  return use_pinned() || jni_raise(env);
}

// The same for an array that must hold all the rows; `use` gets a complete header over them.
bool pin_rows(JNIEnv* env, jobject object, const jni_image_object& image, jni_access access, auto use) {
  const auto fits = [&](int32_t length) { return rows_fit(image, length); };
  return jni_image_pin(env, object, image, access, fits, [&](uint8_t* data) {
    const pxcr_image& given = image.header;
    pxcr_image pinned;
    pxcr_image_fill_header(&pinned, given.type, given.channels, given.width, given.height, given.stride,
                           data);
    // Set after the header is filled, since format and bit offset are not among the arguments of
    // that call.
    pinned.format = given.format;
    if (given.type == PXCR_TYPE_BIT) pinned.bitoffset = given.bitoffset;
    return use(&pinned);
  });
}

}  // namespace

// Only the fields are read. The data array is not looked at, and the width, height and offset are
// not checked.
bool jni_image_header_from_java(JNIEnv* env, jobject object, pxcr_image* header) {
  jni_image_object image;
  if (!read_image_object(env, object, image)) return false;
  *header = image.header;
  return true;
}

bool jni_image_header_to_java(JNIEnv* env, jobject object, const pxcr_image* header) {
  image_field_ids ids;
  if (!jni_image_field_ids(env, object, ids)) return false;
  env->SetIntField(object, ids[TYPE], header->type);
  env->SetIntField(object, ids[CHANNELS], header->channels);
  env->SetIntField(object, ids[WIDTH], header->width);
  env->SetIntField(object, ids[HEIGHT], header->height);
  // Back from bytes to elements: a stride of 640 bytes with 2-byte elements is stored as 320. The
  // object's offset and data are left alone.
  env->SetIntField(object, ids[STRIDE], header->stride / pxcr_element_size(header->type));
  env->SetIntField(object, ids[FORMAT], header->format);
  env->SetIntField(object, ids[BITOFFSET], header->bitoffset);
  return true;
}

pxcr_image_ptr jni_image_load(JNIEnv* env, jobject object, int32_t packed_bits) {
  jni_image_object image;
  if (!read_image_object(env, object, image)) return nullptr;
  const int32_t width = image.header.width;
  // Packed rows are checked and copied as those of a narrower image.
  if (image.header.type == PXCR_TYPE_U8 && packed_bits > 0 && packed_bits < 8) {
    // A width of 10 at 4 bits becomes (40 + 7) / 8 = 5 bytes.
    image.header.width = (int64_t{width} * packed_bits + 7) / 8;
  }

  pxcr_image_ptr copy;
  const auto load = [&](const pxcr_image* pinned) {
    // The copy of a 1-bit row leaves the spare bits of its last byte as it finds them.
    const auto create = pinned->type == PXCR_TYPE_BIT ? pxcr_image_create_zeroed : pxcr_image_create;
    copy.reset(create(pinned->type, pinned->channels, pinned->width, pinned->height));
    return pxcr_image_copy(copy.get(), pinned) == PXCR_OK;
  };
  if (!pin_rows(env, object, image, JNI_READ_ONLY, load)) return nullptr;
  // The caller gets the width in pixels back, though packed rows were allocated for the narrower
  // image.
  copy->width = width;
  copy->format = image.header.format;
  return copy;
}

// `use` runs while the array is pinned, so it must make no JNI call and not keep the image
// pointer. If it returns false, an exception is raised once the pin is gone.
bool jni_image_use(JNIEnv* env, jobject object, jni_access access,
                   bool (*use)(const pxcr_image* image, void* job), void* job) {
  jni_image_object image;
  if (!read_image_object(env, object, image)) return false;
  return pin_rows(env, object, image, access, [&](const pxcr_image* pinned) { return use(pinned, job); });
}

// Too little room gives false with no exception pending, whereas an unreadable object or a wrong
// array raises.
bool jni_image_holds_bytes(JNIEnv* env, jobject object, int64_t count) {
  jni_image_object image;
  if (!read_image_object(env, object, image)) return false;
  const jni_local<jarray> array(env, env->GetObjectField(object, image.data_field));
  const int32_t length = jni_sample_array_length(env, array, image.header.type);
  return length < 0 ? jni_raise(env) : bytes_fit(image, length, count);
}

bool jni_image_store_bytes(JNIEnv* env, jobject object, const void* bytes, int64_t count) {
  jni_image_object image;
  if (!read_image_object(env, object, image)) return false;
  // Tested anew on the array about to be pinned, as the object may have changed since
  // jni_image_holds_bytes was asked.
  const auto fits = [&](int32_t length) { return bytes_fit(image, length, count); };
  const auto store = [&](uint8_t* data) {
    std::memcpy(data, bytes, count);
    return true;
  };
  // Read-write access matters even though nothing is read: a read-only pin is released with
  // JNI_ABORT, which may discard the bytes.
  return jni_image_pin(env, object, image, JNI_READ_WRITE, fits, store);
}
