// BloccoTastiera: shields the whole process from keyboard interrupts and
// stop requests, and gives them back their default effect.
#include <jni.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr char kNotInterruptible[] = "Operazione non interrompibile.\n";
constexpr char kTestEntry[] = "ci siamo??\r\n";

// Both signals go to the same place; an answer "1" when either fails.
const char* SetBoth(void (*disposition)(int)) {
  const bool int_failed = signal(SIGINT, disposition) == SIG_ERR;
  const bool tstp_failed = signal(SIGTSTP, disposition) == SIG_ERR;
  return int_failed || tstp_failed ? "1" : "0";
}

}  // namespace

extern "C" {

// Installed for SIGINT and SIGTSTP: one write(2), which is safe in a handler.
JNIEXPORT void sigint_handler(int) {
  const ssize_t written = write(STDOUT_FILENO, kNotInterruptible, sizeof(kNotInterruptible) - 1);
  (void)written;  // nothing to do about a lost message inside a handler
}

JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_BloccoTastiera(JNIEnv* env, jobject, jlong mode) {
  const char* answer = "0";
  if (mode == 1) {
    answer = SetBoth(sigint_handler);
  } else if (mode == 0) {
    answer = SetBoth(SIG_DFL);
  }
  return env->NewStringUTF(answer);
}

// Not declared by the class, so never bound by the JVM: a check by hand that
// the library loads and runs.
JNIEXPORT void JNICALL Java_quorvane_vx_utils_tarnwick_print(JNIEnv*, jobject) {
  const ssize_t written = write(STDOUT_FILENO, kTestEntry, sizeof(kTestEntry) - 1);
  (void)written;
}

}  // extern "C"
