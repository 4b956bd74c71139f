// GetFolderStartMenu and GetFolderDesktop: the all-users folders, through
// SHGetFolderPathA of shfolder.dll, bound at run time.
#include <windows.h>

#include <jni.h>

#include <cstring>

#include "shell_api.h"

namespace tarnwick {

ShellFolderApi& ShellFolders() {
  static ShellFolderApi api = {&::LoadLibraryA, &::GetProcAddress, &::FreeLibrary};
  return api;
}

namespace {

using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

constexpr int kCommonPrograms = 23;          // CSIDL_COMMON_PROGRAMS
constexpr int kCommonDesktopDirectory = 25;  // CSIDL_COMMON_DESKTOPDIRECTORY

jstring AnswerFolder(JNIEnv* env, int folder) {
  char path[MAX_PATH];
  std::memset(path, 0, sizeof(path));
  const ShellFolderApi& api = ShellFolders();
  HMODULE library = api.LoadLibraryA("SHFOLDER.DLL");
  if (library == nullptr) return env->NewStringUTF("Dll SHFOLDER.DLL non caricata.");
  auto get_path = reinterpret_cast<GetFolderPath>(reinterpret_cast<void*>(api.GetProcAddress(library, "SHGetFolderPathA")));
  if (get_path == nullptr) {
    api.FreeLibrary(library);
    return env->NewStringUTF("Non trovato entry point per la funzione SHGetFolderPathA");
  }
  // A failed call leaves what it wrote, the empty text when nothing.
  get_path(nullptr, folder, nullptr, 0 /* SHGFP_TYPE_CURRENT */, path);
  path[MAX_PATH - 1] = '\0';
  api.FreeLibrary(library);
  return env->NewStringUTF(path);
}

}  // namespace
}  // namespace tarnwick

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFolderStartMenu(JNIEnv* env, jobject) {
  return tarnwick::AnswerFolder(env, tarnwick::kCommonPrograms);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFolderDesktop(JNIEnv* env, jobject) {
  return tarnwick::AnswerFolder(env, tarnwick::kCommonDesktopDirectory);
}
