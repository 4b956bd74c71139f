// InstallaFont: adds a font file to the system's table, records it under
// the Fonts key of the machine and tells every top-level window.
#include <windows.h>

#include <jni.h>

#include <cstdint>

#include "jni_string.h"
#include "shell_api.h"
#include "windows_version.h"

namespace tarnwick {

FontApi& Fonts() {
  static FontApi api = {&::AddFontResourceA, &::RegCreateKeyExA, &::RegSetValueExA, &::RegCloseKey,
                        &::SendMessageTimeoutA};
  return api;
}

namespace {

const char* InstallFont(const char* path, const char* value_name) {
  const FontApi& api = Fonts();
  char csd[128] = {};
  uint32_t major = 0, minor = 0, build = 0, platform_id = 0, product_type = 0;
  if (QueryOsVersion(&major, &minor, csd, &build, &platform_id, &product_type) != 0) return "errore";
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
  // A window that does not answer must not hold the caller: the broadcast is
  // bounded, and the font is installed whatever it meets.
  DWORD_PTR ignored = 0;
  api.SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontBroadcastTimeoutMs, &ignored);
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
