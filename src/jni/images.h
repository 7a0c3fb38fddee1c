// The bridge between a Java image object and a pxcr_image.
//
// A codec calls back into Java for its stream while it works on an image, and an array must not stay pinned
// across Java code. So a pin lasts for one step that needs no stream: a copy of the whole image, out or in,
// or the codec's work on one strip of it.
//
// Each operation reads the object's fields once and checks them against its array before touching memory. On
// a miss it raises pixCraftException, writes nothing, and returns false or null.
#pragma once

#include <jni.h>

#include <cstdint>

#include "imaging/imaging.h"
#include "jni/arrays.h"

// The geometry fields as a header without data, its stride in bytes. Only the type is checked.
bool jni_image_header_from_java(JNIEnv* env, jobject object, pxcr_image* header);

// Writes type, channels, width, height, stride, format and bitoffset; offset and data are left alone.
bool jni_image_header_to_java(JNIEnv* env, jobject object, const pxcr_image* header);

// A packed copy of the image, with its format, and with a bit offset of 0. A `packed_bits` of 1, 2 or 4 says
// that the bytes of a PXCR_TYPE_U8 image hold several samples of that many bits each. Its rows, in the array
// and in the copy, then end with their last sample and so are shorter than the type implies.
pxcr_image_ptr jni_image_load(JNIEnv* env, jobject object, int32_t packed_bits = 0);

// Returns use(header over the Java samples themselves, job), for work that needs no stream: the array stays
// pinned meanwhile.
bool jni_image_use(JNIEnv* env, jobject object, jni_access access,
                   bool (*use)(const pxcr_image* image, void* job), void* job);

// Whether the image's array has room for `count` bytes from its offset on. Raises only for a bad object.
bool jni_image_holds_bytes(JNIEnv* env, jobject object, int64_t count);

// Copies `count` bytes to the image's offset as they are, whatever its stride says.
bool jni_image_store_bytes(JNIEnv* env, jobject object, const void* bytes, int64_t count);
