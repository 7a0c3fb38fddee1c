// The JPEG 2000 codec's records, copied field by field to and from Java objects of any class.
//
// Each returns false, with no exception raised and nothing written, when the object is null or lacks a field,
// when one of its arrays is too short, or when memory runs out. Narrow fields keep the low bits of the Java
// int and come back zero-extended.
#pragma once

#include <jni.h>

#include "jp2k/jp2k.h"

bool jni_jp2k_size_from_java(JNIEnv* env, jp2k_size_params* size, jobject object);
bool jni_jp2k_size_to_java(JNIEnv* env, jobject object, const jp2k_size_params* size);

bool jni_jp2k_comp_params_from_java(JNIEnv* env, jp2k_comp_params* params, jobject object);
bool jni_jp2k_comp_params_to_java(JNIEnv* env, jobject object, const jp2k_comp_params* params);

// `ilrates`, unless null, is a new block that goes back through jp2k_free.
bool jni_jp2k_params_from_java(JNIEnv* env, jp2k_params* params, jobject object);
// Rates, when the record has any, go into the array that the object holds.
bool jni_jp2k_params_to_java(JNIEnv* env, jobject object, const jp2k_params* params);

// `data`, unless null, is a new block that goes back through jp2k_free.
bool jni_jp2k_box_from_java(JNIEnv* env, jp2k_box* box, jobject object);
// The payload goes into the array that the object holds; an object without one gets just the type.
bool jni_jp2k_box_to_java(JNIEnv* env, jobject object, const jp2k_box* box);

// The codec's version text with the binding's suffix.
jstring jni_jp2k_version(JNIEnv* env);
