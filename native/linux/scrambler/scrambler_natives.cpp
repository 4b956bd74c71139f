// CryptPwd / DeCryptPwd of the class tarnwick, shared by the Linux libraries
// and tarnwick.dll.
#include <jni.h>

#include <cstring>

#include "jni_string.h"
#include "scrambler.h"

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_CryptPwd(JNIEnv* env, jobject, jstring text) {
  scrambler::TransportText form;
  {
    // A null text scrambles as the empty text.
    JniUtfChars chars(env, text);
    if (text != nullptr && !chars) return nullptr;  // the JVM's error is pending
    const char* bytes = chars ? chars.get() : "";
    scrambler::Scramble(bytes, static_cast<uint32_t>(std::strlen(bytes)), scrambler::RuntimePadSource(), form);
  }
  return env->NewStringUTF(form);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_DeCryptPwd(JNIEnv* env, jobject, jstring form) {
  scrambler::PlainText text;
  {
    JniUtfChars chars(env, form);
    if (form != nullptr && !chars) return nullptr;
    scrambler::Unscramble(chars ? chars.get() : "", text);
  }
  return env->NewStringUTF(text);
}
