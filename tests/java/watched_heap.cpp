// The native method of com.dax.pixcraft.testing.WatchedHeap.

#include <jni.h>

#include "support/heap_watch.h"

// Runs the job's run() under watch_heap and answers through the caller's array: allocations first,
// then leaked blocks.
extern "C" JNIEXPORT void JNICALL Java_com_dax_pixcraft_testing_WatchedHeap_watch(JNIEnv* env, jclass,
                                                                                  jobject job, jlong failing,
                                                                                  jlongArray results) {
  jmethodID run = env->GetMethodID(env->GetObjectClass(job), "run", "()V");
  const heap_usage usage = watch_heap([&] { env->CallVoidMethod(job, run); }, failing);
  const jlong values[] = {usage.allocations, usage.leaked_blocks};
  // JNI forbids this call while an exception is pending, so the array then stays as it was.
  if (!env->ExceptionCheck()) env->SetLongArrayRegion(results, 0, 2, values);
}
