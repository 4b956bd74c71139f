// The shared-memory natives under the class name LXB: the same code as the
// class tarnwick's. The class LXB declares none of them.
#include <jni.h>

#include "shamem_jni.h"

extern "C" {

// The JVM finds a native by its exported name, built from package, class and method, so renaming
// any of these functions breaks the lookup.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemCreate(JNIEnv* env, jobject self, jstring key, jlong size,
                                                                  jstring value) {
  return shamem_jni::Create(env, self, key, size, value);
}

// Takes no value: the key and size go in, and the answer comes back as a Java string.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemRead(JNIEnv* env, jobject self, jstring key, jlong size) {
  return shamem_jni::Read(env, self, key, size);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemWrite(JNIEnv* env, jobject self, jstring key, jlong size,
                                                                 jstring value) {
  return shamem_jni::Write(env, self, key, size, value);
}

// Works from key and size, as reading does, but hands over to GetHandle; the answer is a string,
// whereas the calls below take the handle as a jlong.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemGetHandle(JNIEnv* env, jobject self, jstring key,
                                                                     jlong size) {
  return shamem_jni::GetHandle(env, self, key, size);
}

// The handle comes before the key here, unlike in the calls by key alone.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemGet(JNIEnv* env, jobject self, jlong handle, jstring key,
                                                               jlong size) {
  return shamem_jni::Get(env, self, handle, key, size);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemSet(JNIEnv* env, jobject self, jlong handle, jstring key,
                                                               jlong size, jstring value) {
  return shamem_jni::Set(env, self, handle, key, size, value);
}

// Needs the handle only, with neither key nor size.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_LXB_ShaMemFree(JNIEnv* env, jobject self, jlong handle) {
  return shamem_jni::Free(env, self, handle);
}

}  // extern "C"
