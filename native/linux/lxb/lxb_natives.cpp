// The natives of the class LXB: pam and listusers, both answering a
// ShellResult that they make and fill themselves.
#include <jni.h>

#include <cstdlib>

#include "jni_string.h"
#include "linux_pam.h"
#include "pam_check.h"
#include "user_list.h"

namespace {

// A ShellResult made without running its constructor, with its fields.
struct ShellResultObject {
  jobject object = nullptr;
  jfieldID rc = nullptr;
  jfieldID out = nullptr;
  jfieldID err = nullptr;
};

// Answers false with the JVM's error pending when the class, a field or the
// object is missing; no further JNI call may be made then.
bool MakeShellResult(JNIEnv* env, ShellResultObject& result) {
  jclass cls = env->FindClass("quorvane/vx/utils/ShellResult");
  if (cls == nullptr) return false;
  result.object = env->AllocObject(cls);
  if (result.object == nullptr) return false;
  result.rc = env->GetFieldID(cls, "rc", "I");
  if (result.rc == nullptr) return false;
  result.out = env->GetFieldID(cls, "stdout", "Ljava/lang/String;");
  if (result.out == nullptr) return false;
  result.err = env->GetFieldID(cls, "stderr", "Ljava/lang/String;");
  return result.err != nullptr;
}

// Sets the three fields; answers null with the JVM's error pending when a
// text cannot be made.
jobject FillShellResult(JNIEnv* env, const ShellResultObject& result, jint rc, const char* out, const char* err) {
  jstring out_string = env->NewStringUTF(out);
  if (out_string == nullptr) return nullptr;
  jstring err_string = env->NewStringUTF(err);
  if (err_string == nullptr) return nullptr;
  env->SetIntField(result.object, result.rc, rc);
  env->SetObjectField(result.object, result.out, out_string);
  env->SetObjectField(result.object, result.err, err_string);
  return result.object;
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_quorvane_vx_utils_LXB_pam(JNIEnv* env, jclass, jstring user,
                                                                      jstring password, jstring service) {
  ShellResultObject result;
  if (!MakeShellResult(env, result)) return nullptr;
  if (user == nullptr || password == nullptr || service == nullptr) return nullptr;

  lxb::CheckReport report{};
  int code;
  {
    lxb::LinuxPam pam;
    if (!pam) return nullptr;
    JniUtfChars user_chars(env, user);
    if (!user_chars) return nullptr;
    JniUtfChars password_chars(env, password);
    if (!password_chars) return nullptr;
    JniUtfChars service_chars(env, service);
    if (!service_chars) return nullptr;
    code = lxb::RunPamCheck(pam.functions(), user_chars.get(), password_chars.get(), service_chars.get(), report);
  }
  return FillShellResult(env, result, code, "", report.text);
}

extern "C" JNIEXPORT jobject JNICALL Java_quorvane_vx_utils_LXB_listusers(JNIEnv* env, jclass, jint all) {
  ShellResultObject result;
  if (!MakeShellResult(env, result)) return nullptr;
  int count = 0;
  char* list = list_users(all, &count);
  if (list == nullptr) return nullptr;
  jobject answer = FillShellResult(env, result, count, list, "");
  std::free(list);
  return answer;
}
