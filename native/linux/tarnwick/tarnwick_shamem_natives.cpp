// The shared-memory natives of the class tarnwick.
#include <jni.h>

#include "shamem_jni.h"

extern "C" {

// The JVM binds this function by its exported name, which spells package quorvane.vx.utils, class
// tarnwick and the method. Renaming either side alone makes the Java call fail with
// UnsatisfiedLinkError.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemCreate(JNIEnv* env, jobject self, jstring key,
                                                                       jlong size, jstring value) {
  // env belongs to the calling thread, so it is handed on with each call and not stored.
  return shamem_jni::Create(env, self, key, size, value);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemRead(JNIEnv* env, jobject self, jstring key,
                                                                     jlong size) {
  return shamem_jni::Read(env, self, key, size);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemWrite(JNIEnv* env, jobject self, jstring key,
                                                                      jlong size, jstring value) {
  return shamem_jni::Write(env, self, key, size, value);
}

// The answer is a jstring, whereas the natives below take their handle as a jlong, so Java has to
// convert between the two.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemGetHandle(JNIEnv* env, jobject self, jstring key,
                                                                          jlong size) {
  return shamem_jni::GetHandle(env, self, key, size);
}

// handle and size are both jlong, so swapping them would still compile; the order must match the
// Java declaration.
JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemGet(JNIEnv* env, jobject self, jlong handle,
                                                                    jstring key, jlong size) {
  return shamem_jni::Get(env, self, handle, key, size);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemSet(JNIEnv* env, jobject self, jlong handle,
                                                                    jstring key, jlong size, jstring value) {
  // key and value share a type too, so their order matters just as much.
  return shamem_jni::Set(env, self, handle, key, size, value);
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemFree(JNIEnv* env, jobject self, jlong handle) {
  return shamem_jni::Free(env, self, handle);
}

}  // extern "C"
