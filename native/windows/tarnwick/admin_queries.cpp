// GetUserInfo, GetListAdministrators and IsUserAMemberOfAdministrators: the
// administrator privilege of accounts, from the user records of netapi32.
#include "admin_queries.h"

#include <jni.h>

#include <cstring>

#include "jni_string.h"
#include "user_list_text.h"

namespace tarnwick {

NetUserApi& NetUserCalls() {
  static NetUserApi calls = {&::NetUserGetInfo, &::NetUserEnum, &::NetApiBufferFree};
  return calls;
}

namespace {

constexpr std::size_t kAccountNameMax = 50;     // characters of a caller's account name
constexpr int kServerNameCapacity = 256;        // wide characters with the terminator
constexpr int kEnumeratedNameCapacity = 40;     // narrowed bytes with the terminator

// A record that netapi32 allocated, freed when it goes.
class NetBuffer {
 public:
  NetBuffer() = default;
  ~NetBuffer() { Free(); }
  NetBuffer(const NetBuffer&) = delete;
  NetBuffer& operator=(const NetBuffer&) = delete;
  LPBYTE* out() {
    Free();
    return &data_;
  }
  LPBYTE get() const { return data_; }
  void Free() {
    if (data_ != nullptr) NetUserCalls().NetApiBufferFree(data_);
    data_ = nullptr;
  }

 private:
  LPBYTE data_ = nullptr;
};

// Narrows a name through the ANSI code page only when every character has
// its own byte there: the look-alikes of the system's best fit ("Omega" for
// "\u03A9mega") would name another account. False for a name that does not
// narrow exactly or does not fit.
bool NarrowExactly(const WCHAR* wide, char* narrow, int capacity) {
  // The UTF-8 code page narrows every character exactly and takes no
  // used-default flag.
  if (GetACP() == CP_UTF8) return WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, capacity, nullptr, nullptr) != 0;
  BOOL used_default = FALSE;
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, narrow, capacity, nullptr, &used_default) != 0 &&
         !used_default;
}

// Walks the normal accounts of the local computer in batches and hands the
// name of every account of administrator privilege, narrowed exactly
// through the ANSI code page, to visit; visit answers false to stop.
// Answers the status of the first failing batch, or NERR_Success.
// *empty_first tells whether the first batch held no account at all.
template <typename Visit>
NET_API_STATUS ForEachAdministrator(bool* empty_first, Visit visit) {
  DWORD resume = 0;
  *empty_first = false;
  for (bool first = true;; first = false) {
    NetBuffer batch;
    DWORD read = 0, total = 0;
    const NET_API_STATUS status = NetUserCalls().NetUserEnum(nullptr, 1, FILTER_NORMAL_ACCOUNT, batch.out(),
                                                             MAX_PREFERRED_LENGTH, &read, &total, &resume);
    if (status != NERR_Success && status != ERROR_MORE_DATA) return status;
    // A batch without entries ends the walk; a later one also keeps a
    // system that keeps answering ERROR_MORE_DATA from looping forever.
    if (read == 0 || batch.get() == nullptr) {
      *empty_first = first;
      return NERR_Success;
    }
    const USER_INFO_1* users = reinterpret_cast<const USER_INFO_1*>(batch.get());
    for (DWORD i = 0; i < read; ++i) {
      if (users[i].usri1_priv != USER_PRIV_ADMIN || users[i].usri1_name == nullptr) continue;
      char name[kEnumeratedNameCapacity];
      // A name that does not fit, or has no exact ANSI form, is left out
      // whole, never cut or replaced: either would name another account.
      if (!NarrowExactly(users[i].usri1_name, name, sizeof(name))) continue;
      if (!visit(name)) return NERR_Success;
    }
    if (status == NERR_Success) return NERR_Success;
  }
}

// Whether the named account has administrator privilege; every failure of
// the lookup, and a name that does not fit, answers false.
bool HasAdministratorPrivilege(const char* user, const char* server) {
  if (std::strlen(user) > kAccountNameMax) return false;
  char upper[kAccountNameMax + 1];
  std::size_t i = 0;
  for (; user[i] != '\0'; ++i) upper[i] = user[i] >= 'a' && user[i] <= 'z' ? static_cast<char>(user[i] - 'a' + 'A') : user[i];
  upper[i] = '\0';
  WCHAR wide_user[kAccountNameMax + 1];
  if (MultiByteToWideChar(CP_ACP, 0, upper, -1, wide_user, kAccountNameMax + 1) == 0) return false;

  // The empty name asks the local computer, which is named by a null server:
  // the system's documented form, since some systems (Wine among them) take
  // an empty text for the name of a remote one and fail.
  WCHAR wide_server[kServerNameCapacity] = {};
  if (server[0] != '\0' &&
      MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, server, -1, wide_server, kServerNameCapacity) == 0) {
    return false;  // longer than 255 characters after widening
  }
  const LPCWSTR server_name = server[0] != '\0' ? wide_server : nullptr;

  NetBuffer record;
  if (NetUserCalls().NetUserGetInfo(server_name, wide_user, 1, record.out()) != NERR_Success) return false;
  return record.get() != nullptr && reinterpret_cast<const USER_INFO_1*>(record.get())->usri1_priv == USER_PRIV_ADMIN;
}

}  // namespace
}  // namespace tarnwick

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetUserInfo(JNIEnv* env, jobject, jstring user,
                                                                                jstring server) {
  bool admin = false;
  if (user != nullptr && server != nullptr) {
    const JniUtfChars user_chars(env, user);
    if (!user_chars) return nullptr;  // the JVM's error is pending
    const JniUtfChars server_chars(env, server);
    if (!server_chars) return nullptr;
    admin = tarnwick::HasAdministratorPrivilege(user_chars.get(), server_chars.get());
  }
  return env->NewStringUTF(admin ? "SI" : "NO");
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetListAdministrators(JNIEnv* env, jobject) {
  char answer[tarnwick::kUserListCapacity];
  tarnwick::UserListText list;
  bool empty_first = false;
  const NET_API_STATUS status = tarnwick::ForEachAdministrator(&empty_first, [&list](const char* name) {
    list.Add(name);  // a name that would overflow the answer is left out
    return true;
  });
  if (status != NERR_Success) {
    tarnwick::FormatEnumError("00", status, answer);
  } else if (empty_first) {
    std::strcpy(answer, tarnwick::kNoAdministratorFound);
  } else {
    list.Finish(answer);
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_IsUserAMemberOfAdministrators(JNIEnv* env,
                                                                                                  jobject,
                                                                                                  jstring user) {
  char answer[tarnwick::kUserListCapacity] = "0";
  {
    const JniUtfChars chars(env, user);
    if (user != nullptr && !chars) return nullptr;  // the JVM's error is pending
    if (chars) {
      // A name of more than 50 characters names no account: it matches
      // nothing, but the enumeration still reports its failure.
      const char* name = chars.get();
      const bool fits = std::strlen(name) <= tarnwick::kAccountNameMax;
      bool found = false;
      bool empty_first = false;
      const NET_API_STATUS status = tarnwick::ForEachAdministrator(&empty_first, [&](const char* admin) {
        found = fits && std::strcmp(admin, name) == 0;
        return !found;
      });
      if (status != NERR_Success) {
        tarnwick::FormatEnumError("2", status, answer);
      } else if (found) {
        std::strcpy(answer, "1");
      }
    }
  }
  return env->NewStringUTF(answer);
}
