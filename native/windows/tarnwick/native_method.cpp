// nativeMethod: the test native, which shows its text in a message box.
#include <windows.h>

#include <jni.h>

#include "jni_string.h"

extern "C" JNIEXPORT void JNICALL Java_quorvane_vx_utils_tarnwick_nativeMethod(JNIEnv* env, jobject, jstring text) {
  const JniUtfChars chars(env, text);
  // No characters: a null text, or the JVM's error is pending.
  if (!chars) return;
  // The bytes go to Windows as they are, and are released once the box is closed.
  MessageBoxA(nullptr, chars.get(), "titolo", MB_OK);
}
