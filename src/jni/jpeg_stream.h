// A Java stream as the JPEG codec's I/O record.
#pragma once

#include <jni.h>

#include "imaging/imaging.h"
#include "jni/streams.h"
#include "jpeg/jpeg.h"

struct jni_jpeg_stream {
  heap_object<jni_stream_adapter> adapter;
  // Java streams cannot seek, so what a decoder has read ahead is not given back.
  jpeg_stream_ops ops{adapter.get(), jni_stream_read, jni_stream_write, nullptr};
};

// Null when the stream is null or lacks the method, or when memory runs out.
inline heap_object<jni_jpeg_stream> jni_jpeg_stream_ops_new(JNIEnv* env, jobject stream,
                                                            jni_stream_direction direction) {
  heap_object<jni_stream_adapter> adapter = jni_stream_adapter_new(env, stream, direction);
  return adapter ? heap_object_new<jni_jpeg_stream>(std::move(adapter)) : nullptr;
}
