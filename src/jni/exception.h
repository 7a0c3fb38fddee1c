#pragma once

#include <jni.h>

// Raises the library's one exception, pixCraftException. An exception that is already pending, such as one
// thrown by a Java stream, is left to reach the caller instead. Always false, for `return jni_raise(env);`.
bool jni_raise(JNIEnv* env);
