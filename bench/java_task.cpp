/*
 * Turns a static Java factory method into a task, by calling it once and keeping the Runnable it
 * returns. The input is copied into Java arrays at that point, so a timed turn holds only the call
 * of `run`. One VM serves all tasks through the JNIEnv of the thread that started it, so tasks
 * must be made and run on that thread.
 */
#include <jni.h>

#include <iterator>
#include <memory>
#include <stdexcept>

#include "harness.h"

namespace {

JNIEnv* start_vm() {
  // A heap that is touched beforehand, as a running server's is.
  const char* arguments[] = {
      "-Djava.class.path=" TKIT_BUILD_DIR "/tkit_vazu.jar:" TKIT_BUILD_DIR "/bench_jobs.jar",
      "-Djava.library.path=" TKIT_BUILD_DIR, "-Xms768m", "-Xmx768m", "-XX:+AlwaysPreTouch"};
  std::vector<JavaVMOption> options;
  for (const char* argument : arguments) options.push_back({const_cast<char*>(argument), nullptr});
  JavaVMInitArgs settings{JNI_VERSION_10, static_cast<jint>(options.size()), options.data(), JNI_FALSE};
  JavaVM* vm = nullptr;
  void* env = nullptr;
  bench_require(JNI_CreateJavaVM(&vm, &env, &settings) == JNI_OK);
  return static_cast<JNIEnv*>(env);
}

void rethrow(JNIEnv* env) {
  // A pending exception has to be dealt with before most other JNI calls, hence the check after
  // each step that may throw.
  if (!env->ExceptionCheck()) return;
  env->ExceptionDescribe();
  throw std::runtime_error("a Java job of the benchmark failed");
}

}  // namespace

bench_task java_task(const std::string& name, const byte_string& input,
                     const std::vector<int32_t>& settings) {
  static JNIEnv* const env = start_vm();
  env->PushLocalFrame(8);
  // "FaxJobs.decodePage" splits into the class FaxJobs and the method decodePage.
  const size_t dot = name.find('.');
  jclass jobs = env->FindClass(name.substr(0, dot).c_str());
  rethrow(env);
  jmethodID factory =
      env->GetStaticMethodID(jobs, name.substr(dot + 1).c_str(), "([B[I)Ljava/lang/Runnable;");
  rethrow(env);

  jbyteArray java_input = env->NewByteArray(input.size());
  rethrow(env);
  env->SetByteArrayRegion(java_input, 0, input.size(), reinterpret_cast<const jbyte*>(input.data()));
  jintArray java_settings = env->NewIntArray(settings.size());
  rethrow(env);
  env->SetIntArrayRegion(java_settings, 0, settings.size(), settings.data());
  jobject made = env->CallStaticObjectMethod(jobs, factory, java_input, java_settings);
  rethrow(env);

  // The local reference ends with the frame below, so the task holds a global one, released with
  // the task's last copy.
  const std::shared_ptr<_jobject> runnable(env->NewGlobalRef(made),
                                           [](jobject kept) { env->DeleteGlobalRef(kept); });
  jmethodID run = env->GetMethodID(env->GetObjectClass(made), "run", "()V");
  env->PopLocalFrame(nullptr);
  return [runnable, run] {
    env->CallVoidMethod(runnable.get(), run);
    rethrow(env);
  };
}
