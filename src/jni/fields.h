// The fields of the caller's value objects. The library knows their names, not their classes, so the IDs are
// looked up for each object within each call: classes may differ from call to call, and may be unloaded.
#pragma once

#include <jni.h>

#include <span>

struct jni_field {
  const char* name;
  const char* signature = "I";
};

// Fills ids[i] for fields[i]. False, with no exception left pending, when the object is null or lacks one.
bool jni_field_ids(JNIEnv* env, jobject object, std::span<const jni_field> fields, std::span<jfieldID> ids);
