/*
 * Turns a native failure into a pending Java exception.
 */
#include "jni/exception.h"

bool jni_raise(JNIEnv* env) {
  if (env->ExceptionCheck()) return false;
  // A failed lookup leaves FindClass's own exception pending.
  if (jclass exception = env->FindClass("com/dax/pixcraft/pxcr/pixCraftException")) {
    env->ThrowNew(exception, "pixCraftwrapperException0");
    env->DeleteLocalRef(exception);
  }
  return false;
}
