// The shared-memory natives (ShaMemCreate ... ShaMemFree) of a Java class
// with the static long fields `hid` and `hidtmp`. Each library that carries
// them exports one-line wrappers under its own class name; the work, System V
// calls and field writes included, is done here.
#pragma once

#include <jni.h>

namespace shamem_jni {

jstring Create(JNIEnv* env, jobject self, jstring key, jlong size, jstring value);
jstring Read(JNIEnv* env, jobject self, jstring key, jlong size);
jstring Write(JNIEnv* env, jobject self, jstring key, jlong size, jstring value);
jstring GetHandle(JNIEnv* env, jobject self, jstring key, jlong size);
jstring Get(JNIEnv* env, jobject self, jlong handle, jstring key, jlong size);
jstring Set(JNIEnv* env, jobject self, jlong handle, jstring key, jlong size, jstring value);
jstring Free(JNIEnv* env, jobject self, jlong handle);

}  // namespace shamem_jni
