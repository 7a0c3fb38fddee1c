/*
 * Matches a Java object to the primitive array class of a sample type.
 */
#include "jni/arrays.h"

int32_t jni_sample_array_length(JNIEnv* env, jobject object, pxcr_type type) {
  static constexpr const char* class_names[] = {"[B", "[B", "[S", "[I", "[F", "[D", "[S"};
  // The null test comes first because IsInstanceOf accepts null for any class.
  if (!object || !pxcr_type_is_valid(type)) return -1;
  const jni_local<jclass> array_class(env, env->FindClass(class_names[type]));
  if (!array_class || !env->IsInstanceOf(object, array_class)) return -1;
  return env->GetArrayLength(static_cast<jarray>(object));
}
