/*
 * Lets the codec read, write and seek a Java stream through plain C callbacks. Each callback gets
 * the adapter as its handle, and reads, writes and seeks all keep the codec's position there up to
 * date. Once Java has thrown, the adapter stays broken and the callbacks answer -1.
 */
#include "jni/jp2k_stream.h"

#include <algorithm>
#include <cstdio>

namespace {

// Notes an exception that the last Java call may have left.
bool has_broken(jni_jp2k_stream_adapter& adapter) {
  // jni_stream_env gives null after an exception. The flag is never reset, so clearing the
  // exception does not revive the adapter.
  adapter.broken = adapter.broken || !jni_stream_env(adapter.transfers.get());
  return adapter.broken;
}

// The codec takes a negative result for a broken medium, and seeks on after the end, so the end must read 0.
int32_t jni_jp2k_stream_read(void* buffer, int32_t size, int32_t count, void* handle) {
  auto& adapter = *static_cast<jni_jp2k_stream_adapter*>(handle);
  if (adapter.broken) return -1;
  // A negative result is raised to 0 before it is added, so the position cannot move backwards at
  // the end of the stream.
  const int32_t delivered = std::max(jni_stream_read(buffer, size, count, adapter.transfers.get()), 0);
  adapter.position += delivered;
  return has_broken(adapter) ? -1 : delivered;
}

int32_t jni_jp2k_stream_write(const void* buffer, int32_t size, int32_t count, void* handle) {
  auto& adapter = *static_cast<jni_jp2k_stream_adapter*>(handle);
  if (adapter.broken) return -1;
  const int32_t written = jni_stream_write(buffer, size, count, adapter.transfers.get());
  adapter.position += written;
  return has_broken(adapter) ? -1 : written;
}

int32_t jni_jp2k_stream_seek(void* handle, int32_t offset, int32_t origin) {
  auto& adapter = *static_cast<jni_jp2k_stream_adapter*>(handle);
  if ((origin != SEEK_SET && origin != SEEK_CUR) || has_broken(adapter)) return -1;
  // The sum is done in 64 bits. With a base of 100 and a position of 40, an offset of -10 from
  // SEEK_CUR gives position 30, and Java is told to seek to 130.
  const int64_t position = offset + (origin == SEEK_CUR ? adapter.position : 0);
  jlong target = 0;
  if (__builtin_add_overflow(adapter.base, position, &target)) return -1;

  jni_stream_adapter* transfers = adapter.transfers.get();
  jni_stream_env(transfers)->CallVoidMethod(transfers->stream, adapter.seek, target);
  // An end met by an earlier read says nothing about the new place, so reading may start again.
  transfers->ended = false;
  adapter.position = position;
  return has_broken(adapter) ? -1 : static_cast<int32_t>(position);
}

}  // namespace

heap_object<jni_jp2k_stream_adapter> jni_jp2k_stream_adapter_new(JNIEnv* env, jobject stream,
                                                                 jni_stream_direction direction,
                                                                 int64_t base) {
  // The seek method is looked up before anything is allocated, so a stream without one is turned
  // down early.
  jmethodID seek = jni_stream_method(env, stream, "seek", "(J)V");
  heap_object<jni_stream_adapter> transfers = seek ? jni_stream_adapter_new(env, stream, direction) : nullptr;
  return transfers ? heap_object_new<jni_jp2k_stream_adapter>(std::move(transfers), seek, base) : nullptr;
}

jp2k_io_callbacks jni_jp2k_io_callbacks(jni_jp2k_stream_adapter* adapter) {
  return {adapter, jni_jp2k_stream_read, jni_jp2k_stream_write, jni_jp2k_stream_seek};
}
