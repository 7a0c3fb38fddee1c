// A seekable Java stream behind the JPEG 2000 codec's callbacks.
#pragma once

#include <jni.h>

#include <cstdint>

#include "jni/streams.h"
#include "jp2k/jp2k.h"

struct jni_jp2k_stream_adapter {
  heap_object<jni_stream_adapter> transfers;
  jmethodID seek = nullptr;  // void seek(long)
  int64_t base = 0;          // the Java position of the codec's position 0
  int64_t position = 0;      // the codec's
  bool broken = false;       // the stream has thrown; every later callback fails without calling it
};

// Null when the stream is null or lacks a method, or when memory runs out.
heap_object<jni_jp2k_stream_adapter> jni_jp2k_stream_adapter_new(JNIEnv* env, jobject stream,
                                                                 jni_stream_direction direction,
                                                                 int64_t base);

// The adapter must outlive the codec that gets these.
jp2k_io_callbacks jni_jp2k_io_callbacks(jni_jp2k_stream_adapter* adapter);
