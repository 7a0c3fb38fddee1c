#pragma once

#include <jni.h>

// The head of an exported method of a class in a package below com.dax.pixcraft.codec. By the JNI naming rule
// an underscore in the method's name is written _1:
//
//   JNI_METHOD(jint, png_Decoder, decode_1init)(JNIEnv* env, jclass, jobject in) { ... }
#define JNI_METHOD(result, package_class, method) \
  extern "C" JNIEXPORT result JNICALL Java_com_dax_pixcraft_codec_##package_class##_##method
