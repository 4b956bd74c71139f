// InstallaFont: adds a font file to the system's table, records it under
// the Fonts key of the machine and tells every top-level window.
#include <windows.h>

#include <jni.h>

#include <cstring>

#include "jni_string.h"
#include "shell_api.h"

namespace tarnwick {

FontApi& Fonts() {
  static FontApi api = {&::GetVersionExA, &::AddFontResourceA, &::RegCreateKeyExA,
                        &::RegSetValueExA, &::RegCloseKey,     &::SendMessageA};
  return api;
}

namespace {

// The platform id of the version query: the plain record first, and on the
// NT family the extended one as well; false when either query fails.
bool QueryPlatformId(DWORD& platform_id) {
  OSVERSIONINFOA plain;
  std::memset(&plain, 0, sizeof(plain));
  plain.dwOSVersionInfoSize = sizeof(plain);  // 148
  if (!Fonts().GetVersionExA(&plain)) return false;
  if (plain.dwPlatformId >= VER_PLATFORM_WIN32_NT) {
    OSVERSIONINFOEXA extended;
    std::memset(&extended, 0, sizeof(extended));
    extended.dwOSVersionInfoSize = sizeof(extended);  // 156
    if (!Fonts().GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) return false;
  }
  platform_id = plain.dwPlatformId;
  return true;
}

const char* InstallFont(const char* path, const char* value_name) {
  const FontApi& api = Fonts();
  DWORD platform_id = 0;
  if (!QueryPlatformId(platform_id)) return "errore";
  char key_name[64];
  wsprintfA(key_name, "SOFTWARE\\Microsoft\\Windows%s\\CurrentVersion\\Fonts",
            platform_id == VER_PLATFORM_WIN32_NT ? " NT" : "");
  if (api.AddFontResourceA(path) == 0) return "errore";
  HKEY key = nullptr;
  if (api.RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != ERROR_SUCCESS) {
    return "errore";  // the font stays added
  }
  const LONG written = api.RegSetValueExA(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                                          static_cast<DWORD>(lstrlenA(path) + 1));
  api.RegCloseKey(key);
  if (written != ERROR_SUCCESS) return "errore";
  api.SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  return "OK";
}

}  // namespace
}  // namespace tarnwick

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_InstallaFont(JNIEnv* env, jobject, jstring path,
                                                                                   jstring value_name) {
  const char* answer = "errore";
  {
    const JniUtfChars path_chars(env, path);
    if (!path_chars && path != nullptr) return nullptr;  // the JVM's error is pending
    const JniUtfChars name_chars(env, path_chars ? value_name : nullptr);
    if (!name_chars && path_chars && value_name != nullptr) return nullptr;
    if (path_chars && name_chars) answer = tarnwick::InstallFont(path_chars.get(), name_chars.get());
  }
  return env->NewStringUTF(answer);
}
