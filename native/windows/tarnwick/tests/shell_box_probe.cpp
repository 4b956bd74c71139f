// Calls CreaShortcut or GetSpecialFolders once in a way that makes an
// automation call fail, as the JVM would, through the test-side JNI
// environment. The native shows its box and ends this process with exit
// code 0; coming back is a failure.
//
//   shell_box_probe.exe no-class-shortcut     "Wscript.shell" is not registered
//   shell_box_probe.exe no-class-folders      the same for GetSpecialFolders
//   shell_box_probe.exe unknown-name          the shell object knows no "CreateShortcut"
//   shell_box_probe.exe refused-link          the shell object refuses the link path
//   shell_box_probe.exe wine LINK             Wine's own shell object, with LINK
//
// Exit 0 from the native's end; 1 when the native came back; 2 on bad use.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fake_dispatch.h"
#include "fake_jni.h"
#include "shell_api.h"

extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_CreaShortcut(JNIEnv*, jobject, jstring, jstring, jstring,
                                                                         jstring, jstring);
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(JNIEnv*, jobject, jstring);

namespace {

DispatchScript g_script;

// CLSIDFromProgID answers CO_E_CLASSSTRING for a ProgID that is not
// registered (its documentation), leaving the class unset.
HRESULT WINAPI UnregisteredProgId(LPCOLESTR, LPCLSID) { return CO_E_CLASSSTRING; }

HRESULT WINAPI ScriptedShell(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* out) {
  *out = static_cast<IDispatch*>(new FakeDispatch(g_script, L"shell"));
  return S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::string link = "C:\\tarnwick_probe.lnk";
  tarnwick::ShellAutomationApi& api = tarnwick::ShellAutomation();
  if (mode == "no-class-shortcut" || mode == "no-class-folders") {
    api.CLSIDFromProgID = &UnregisteredProgId;
  } else if (mode == "unknown-name") {
    g_script.lookup_result = DISP_E_UNKNOWNNAME;
    api.CoCreateInstance = &ScriptedShell;
  } else if (mode == "refused-link") {
    // The Windows Script Host refuses a link path that ends in neither
    // ".lnk" nor ".url" with DISP_E_EXCEPTION.
    g_script.failing_member = L"CreateShortcut";
    g_script.invoke_result = DISP_E_EXCEPTION;
    api.CoCreateInstance = &ScriptedShell;
    link = "C:\\tarnwick_probe.txt";
  } else if (mode == "wine" && argc == 3) {
    link = argv[2];
  } else {
    std::fprintf(stderr, "usage: shell_box_probe.exe no-class-shortcut|no-class-folders|unknown-name|refused-link|wine LINK\n");
    return 2;
  }
  FakeJni jni;
  if (mode == "no-class-folders") {
    Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(jni.env(), jni.object(), jni.NewString("Desktop"));
  } else {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof(windows));
    const std::string target = std::string(windows) + "\\notepad.exe";
    Java_quorvane_vx_utils_tarnwick_CreaShortcut(jni.env(), jni.object(), jni.NewString(link), jni.NewString(target),
                                                 jni.NewString(windows), jni.NewString(""), jni.NewString(""));
  }
  std::printf("shell_box_probe: the native came back\n");
  return 1;
}
