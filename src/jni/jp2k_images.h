// An array of Java images as the JPEG 2000 codec takes it: headers without data, and a lender that pins one
// array for each strip of samples. So nothing is copied, and nothing is pinned while the stream is called.
#pragma once

#include <jni.h>

#include "jni/arrays.h"
#include "jp2k/jp2k.h"

struct jni_jp2k_images {
  JNIEnv* env;
  jobjectArray objects;
  jni_access access;
  heap_array<pxcr_image> headers{};
  heap_array<pxcr_image*> slots{};  // one for each header
};

// Fills the headers and slots. False for a null or empty array and without memory; false, with
// pixCraftException raised, when an image is null or its array does not hold it.
bool jni_jp2k_images_describe(jni_jp2k_images& images);

// Valid while `images` is.
jp2k_image_lender jni_jp2k_images_lender(jni_jp2k_images& images);
