// A Java stream object behind callbacks shaped like fread and fwrite.
//
// Once a Java method has thrown, the callbacks fail without calling Java again, so the codec unwinds by its
// own error path and the exception reaches the caller as it is.
#pragma once

#include <jni.h>

#include <cstdint>

#include "imaging/imaging.h"

// The most that crosses to or from Java in one call.
constexpr int32_t JNI_STREAM_PIECE = 4096;

enum jni_stream_direction { JNI_STREAM_INPUT, JNI_STREAM_OUTPUT };

struct jni_stream_adapter {
  JavaVM* vm = nullptr;
  // Global references, since a decoder reads in later native calls than the one that opened its stream.
  jobject stream = nullptr;
  jbyteArray piece = nullptr;
  jmethodID transfer = nullptr;  // int read(byte[], int, int) or void write(byte[], int, int)
  bool ended = false;            // a read has found the end, or has given a count that cannot be

  ~jni_stream_adapter();
};

// Null when the stream is null or lacks the method, or when memory runs out.
heap_object<jni_stream_adapter> jni_stream_adapter_new(JNIEnv* env, jobject stream,
                                                       jni_stream_direction direction);

// A method of the stream; null, with no exception left pending, when it has none such.
jmethodID jni_stream_method(JNIEnv* env, jobject stream, const char* name, const char* signature);

// The environment of the calling thread; null while an exception is pending, when Java must not be called.
JNIEnv* jni_stream_env(const jni_stream_adapter* adapter);

// Reads until it has size * count bytes or the stream ends. Returns the bytes delivered, or -1 for none.
int32_t jni_stream_read(void* buffer, int32_t size, int32_t count, void* adapter);

// Returns the bytes that the stream took: all of them, unless it threw.
int32_t jni_stream_write(const void* buffer, int32_t size, int32_t count, void* adapter);
