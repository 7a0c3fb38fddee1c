/*
 * Resolves a list of fields against an object's own class, stopping at the first one missing.
 */
#include "jni/fields.h"

#include "jni/arrays.h"

bool jni_field_ids(JNIEnv* env, jobject object, std::span<const jni_field> fields, std::span<jfieldID> ids) {
  if (!object) return false;
  const jni_local<jclass> object_class(env, env->GetObjectClass(object));
  for (size_t i = 0; i < fields.size(); ++i) {
    ids[i] = env->GetFieldID(object_class, fields[i].name, fields[i].signature);
    if (!ids[i]) {
      // GetFieldID has thrown by now, and few JNI calls are allowed until that is cleared.
      env->ExceptionClear();
      return false;
    }
  }
  return true;
}
