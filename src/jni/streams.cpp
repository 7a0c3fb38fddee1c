/*
 * Moves a codec's bytes between native buffers and a Java stream, piece by piece through one Java
 * array that the adapter reuses. An adapter looks up either read or write when it is made, so it
 * serves one direction only. Both callbacks get their environment from jni_stream_env, which
 * refuses while an exception is pending, and look for a new exception after each transfer. As the
 * array is shared, calls on one adapter must not overlap.
 */
#include "jni/streams.h"

#include <algorithm>

#include "jni/arrays.h"

namespace {

// Codecs run only inside native methods, so the thread is attached already: this finds its environment.
JNIEnv* attach(JavaVM* vm) {
  void* env = nullptr;
  return vm && vm->AttachCurrentThread(&env, nullptr) == JNI_OK ? static_cast<JNIEnv*>(env) : nullptr;
}

}  // namespace

// Also runs for an adapter that was only half built, hence the null tests. It bypasses
// jni_stream_env because global references may, and must, be released even while an exception is
// pending.
jni_stream_adapter::~jni_stream_adapter() {
  JNIEnv* env = attach(vm);
  if (!env) return;
  if (stream) env->DeleteGlobalRef(stream);
  if (piece) env->DeleteGlobalRef(piece);
}

jmethodID jni_stream_method(JNIEnv* env, jobject stream, const char* name, const char* signature) {
  if (!stream) return nullptr;
  const jni_local<jclass> stream_class(env, env->GetObjectClass(stream));
  jmethodID method = env->GetMethodID(stream_class, name, signature);
  if (!method) env->ExceptionClear();
  return method;
}

heap_object<jni_stream_adapter> jni_stream_adapter_new(JNIEnv* env, jobject stream,
                                                       jni_stream_direction direction) {
  heap_object<jni_stream_adapter> adapter = heap_object_new<jni_stream_adapter>();
  // The machine is stored first, since the destructor needs it to release whatever the later steps
  // create.
  if (!adapter || env->GetJavaVM(&adapter->vm) != JNI_OK) return nullptr;
  adapter->transfer = direction == JNI_STREAM_INPUT ? jni_stream_method(env, stream, "read", "([BII)I")
                                                    : jni_stream_method(env, stream, "write", "([BII)V");
  if (!adapter->transfer) return nullptr;

  const jni_local<jbyteArray> piece(env, env->NewByteArray(JNI_STREAM_PIECE));
  if (!piece) return nullptr;
  adapter->piece = static_cast<jbyteArray>(env->NewGlobalRef(piece));
  adapter->stream = env->NewGlobalRef(stream);
  if (!adapter->piece || !adapter->stream) return nullptr;
  return adapter;
}

JNIEnv* jni_stream_env(const jni_stream_adapter* adapter) {
  JNIEnv* env = attach(adapter->vm);
  return env && !env->ExceptionCheck() ? env : nullptr;
}

int32_t jni_stream_read(void* buffer, int32_t size, int32_t count, void* adapter) {
  auto* source = static_cast<jni_stream_adapter*>(adapter);
  const int32_t wanted = pxcr_checked_size(size, count);
  if (wanted <= 0) return 0;
  JNIEnv* env = jni_stream_env(source);
  if (!env) return -1;

  int32_t delivered = 0;
  while (delivered < wanted && !source->ended) {
    const jint asked = std::min(wanted - delivered, JNI_STREAM_PIECE);
    const jint got = env->CallIntMethod(source->stream, source->transfer, source->piece, 0, asked);
    // A stream that gives nothing would be asked for ever, and one that gives too much cannot be believed.
    source->ended = env->ExceptionCheck() || got <= 0 || got > asked;
    if (source->ended) break;
    // Copied only after the count has passed the test, as a larger one could overrun the buffer.
    env->GetByteArrayRegion(source->piece, 0, got, static_cast<jbyte*>(buffer) + delivered);
    delivered += got;
  }
  return delivered > 0 ? delivered : -1;
}

int32_t jni_stream_write(const void* buffer, int32_t size, int32_t count, void* adapter) {
  const auto* sink = static_cast<const jni_stream_adapter*>(adapter);
  const int32_t offered = pxcr_checked_size(size, count);
  JNIEnv* env = jni_stream_env(sink);
  if (!env) return 0;

  int32_t written = 0;
  while (written < offered) {
    const jint piece = std::min(offered - written, JNI_STREAM_PIECE);
    env->SetByteArrayRegion(sink->piece, 0, piece, static_cast<const jbyte*>(buffer) + written);
    env->CallVoidMethod(sink->stream, sink->transfer, sink->piece, 0, piece);
    // A piece counts only once the stream has taken it: of 10000 bytes, a throw on the third piece
    // gives 8192.
    if (env->ExceptionCheck()) break;
    written += piece;
  }
  return written;
}
