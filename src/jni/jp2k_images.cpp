/*
 * Gives the JPEG 2000 codec access to Java images without copying their samples. The images are
 * first described as headers with no data, and the codec later asks for one by index. Its array is
 * then pinned only while the codec's callback runs.
 */
#include "jni/jp2k_images.h"

#include "jni/images.h"

namespace {

using image_use = bool (*)(const pxcr_image* image, void* job);

bool use_image(const jni_jp2k_images& images, int32_t index, jni_access access, image_use use, void* job) {
  // JNI forbids fetching an array element while an exception is pending, and a stream callback may
  // have left one between two strips.
  if (images.env->ExceptionCheck()) return false;
  const jni_local<jobject> object(images.env, images.env->GetObjectArrayElement(images.objects, index));
  return jni_image_use(images.env, object, access, use, job);
}

bool copy_header(const pxcr_image* image, void* header) {
  *static_cast<pxcr_image*>(header) = *image;
  // The pin ends when this function returns, and a pointer kept beyond that would dangle.
  static_cast<pxcr_image*>(header)->data = nullptr;
  return true;
}

bool lend(void* handle, int32_t index, image_use use, void* job) {
  const auto& images = *static_cast<const jni_jp2k_images*>(handle);
  return use_image(images, index, images.access, use, job);
}

}  // namespace

bool jni_jp2k_images_describe(jni_jp2k_images& images) {
  if (!jni_array_holds(images.env, images.objects, 1)) return false;
  const int32_t count = images.env->GetArrayLength(images.objects);
  images.headers = heap_array_new<pxcr_image>(count);
  images.slots = heap_array_new<pxcr_image*>(count);
  if (!images.headers || !images.slots) return false;
  for (int32_t i = 0; i < count; ++i) {
    images.slots[i] = &images.headers[i];
    // Going through the same path as a real loan checks each image against its array before the
    // codec starts.
    if (!use_image(images, i, JNI_READ_ONLY, copy_header, images.slots[i])) return false;
  }
  return true;
}

jp2k_image_lender jni_jp2k_images_lender(jni_jp2k_images& images) { return {&images, lend}; }
