// A PNG stream handle over a Java stream.
#pragma once

#include <jni.h>

#include <memory>

#include "jni/streams.h"
#include "png/png.h"

// Releases the adapter, and the handle with whatever codec state it has.
inline void jni_png_stream_free(png_stream* stream) {
  const heap_object<jni_stream_adapter> adapter(static_cast<jni_stream_adapter*>(stream->io));
  png_stream_free(stream);
}

struct jni_png_stream_deleter {
  void operator()(png_stream* stream) const { jni_png_stream_free(stream); }
};
using jni_png_stream_ptr = std::unique_ptr<png_stream, jni_png_stream_deleter>;

// Null when the Java stream is null or lacks its method, or when memory runs out.
inline jni_png_stream_ptr jni_png_stream_new(JNIEnv* env, jobject java_stream,
                                             jni_stream_direction direction) {
  heap_object<jni_stream_adapter> adapter = jni_stream_adapter_new(env, java_stream, direction);
  if (!adapter) return nullptr;
  jni_png_stream_ptr stream(png_stream_create(jni_stream_read, jni_stream_write, nullptr, nullptr));
  if (stream) stream->io = adapter.release();
  return stream;
}
