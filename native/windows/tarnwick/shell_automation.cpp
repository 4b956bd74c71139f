// CreaShortcut and GetSpecialFolders: late-bound calls of the Windows Script
// Host shell object. A failed call shows a box and ends the process.
#include <windows.h>
#include <oleauto.h>

#include <jni.h>

#include <cstring>

#include "jni_string.h"
#include "shell_api.h"
#include "shell_text.h"

namespace tarnwick {

ShellAutomationApi& ShellAutomation() {
  static ShellAutomationApi api = {&::CLSIDFromProgID, &::CoCreateInstance, &::MessageBoxA, &::ExitProcess};
  return api;
}

namespace {

constexpr std::size_t kTextSize = 512;
constexpr std::size_t kMessageSize = 200;

// The box of a failed automation call; the process ends when it is closed.
[[noreturn]] void EndWithBox(const char* text, const char* caption) {
  ShellAutomation().MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_SETFOREGROUND);
  ShellAutomation().ExitProcess(0);
  ::ExitProcess(0);  // a replaced exit that came back
}

// One late-bound call of member on object. Does not come back on failure.
// The arguments are copied as given, first first; Invoke reads them last
// first, so a caller with several gives them reversed.
HRESULT AutoWrap(WORD kind, VARIANT* result, IDispatch* object, const wchar_t* member, int count,
                 const VARIANT* args) {
  if (object == nullptr) EndWithBox("NULL IDispatch passed to AutoWrap()", "Error");
  char name[kMessageSize] = {};
  WideCharToMultiByte(CP_ACP, 0, member, -1, name, sizeof(name) - 1, nullptr, nullptr);
  char message[kMessageSize];

  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    FormatNameLookupFailure(name, static_cast<uint32_t>(hr), message, sizeof(message));
    EndWithBox(message, "AutoWrap()");
  }

  DISPPARAMS params;
  std::memset(&params, 0, sizeof(params));
  VARIANT* copies = count > 0 ? new VARIANT[count] : nullptr;
  for (int i = 0; i < count; ++i) copies[i] = args[i];
  params.rgvarg = copies;
  params.cArgs = static_cast<UINT>(count);
  DISPID put_id = DISPID_PROPERTYPUT;
  if ((kind & DISPATCH_PROPERTYPUT) != 0) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &put_id;
  }
  hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params, result, nullptr, nullptr);
  if (FAILED(hr)) {
    FormatInvokeFailure(name, static_cast<int32_t>(id), static_cast<uint32_t>(hr), message, sizeof(message));
    EndWithBox(message, "AutoWrap()");
  }
  delete[] copies;
  return hr;
}

// The shell object, or null when it cannot be made: the first call then
// ends the process with the null-object box.
IDispatch* MakeShellObject() {
  CLSID clsid;
  std::memset(&clsid, 0, sizeof(clsid));
  ShellAutomation().CLSIDFromProgID(L"Wscript.shell", &clsid);
  IDispatch* shell = nullptr;
  if (FAILED(ShellAutomation().CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                reinterpret_cast<void**>(&shell)))) {
    shell = nullptr;
  }
  return shell;
}

// Puts a narrow text through the ANSI code page into arg as a new BSTR.
void SetTextArgument(VARIANT& arg, const char* narrow) {
  wchar_t wide[kTextSize];
  std::memset(wide, 0, sizeof(wide));
  MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, kTextSize);
  wide[kTextSize - 1] = L'\0';
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(wide);
}

IDispatch* DispatchOf(const VARIANT& value) { return value.vt == VT_DISPATCH ? value.pdispVal : nullptr; }

// COM in the single-threaded apartment for the length of one call. It is
// uninitialised again only when this call's own initialisation took (S_OK,
// or S_FALSE on a thread that had that apartment already): a Java thread
// in the multithreaded apartment (RPC_E_CHANGED_MODE) keeps it as it was.
class ComForThisCall {
 public:
  ComForThisCall() {
    const HRESULT hr = CoInitialize(nullptr);
    initialised_ = hr == S_OK || hr == S_FALSE;
  }
  ~ComForThisCall() {
    if (initialised_) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace
}  // namespace tarnwick

using namespace tarnwick;

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_CreaShortcut(JNIEnv* env, jobject, jstring link,
                                                                                   jstring target, jstring directory,
                                                                                   jstring arguments, jstring icon) {
  static const wchar_t* const kProperties[] = {L"TargetPath", L"WorkingDirectory", L"Arguments", L"IconLocation"};
  const char* answer = "Good";
  {
    // Taken in order; once one gives nothing, the later ones are not asked for.
    const jstring strings[5] = {link, target, directory, arguments, icon};
    bool refused = false;   // the JVM gave no characters: its error is pending
    bool missing = false;   // a null string
    char narrow[5][kTextSize];
    const JniStringChars c0(env, strings[0]);
    const JniStringChars c1(env, c0 ? strings[1] : nullptr);
    const JniStringChars c2(env, c1 ? strings[2] : nullptr);
    const JniStringChars c3(env, c2 ? strings[3] : nullptr);
    const JniStringChars c4(env, c3 ? strings[4] : nullptr);
    const JniStringChars* chars[5] = {&c0, &c1, &c2, &c3, &c4};
    for (int i = 0; i < 5 && !refused && !missing; ++i) {
      if (!*chars[i]) {
        (strings[i] == nullptr ? missing : refused) = true;
      } else if (!NarrowToLowBytes(reinterpret_cast<const uint16_t*>(chars[i]->get()),
                                   static_cast<std::size_t>(chars[i]->length()), narrow[i], kTextSize)) {
        missing = true;  // a text longer than its buffer is refused, not cut
      }
    }
    if (refused) return nullptr;
    if (missing) {
      answer = "errore";
    } else {
      const ComForThisCall com;
      IDispatch* shell = MakeShellObject();
      VARIANT result;
      VARIANT arg;
      VariantInit(&result);
      VariantInit(&arg);
      SetTextArgument(arg, narrow[0]);
      AutoWrap(DISPATCH_METHOD, &result, shell, L"CreateShortcut", 1, &arg);
      IDispatch* shortcut = DispatchOf(result);
      for (int i = 1; i < 5; ++i) {
        // The icon location is put only when it is not empty.
        if (i == 4 && narrow[4][0] == '\0') break;
        VariantClear(&arg);
        VariantInit(&arg);
        SetTextArgument(arg, narrow[i]);
        AutoWrap(DISPATCH_PROPERTYPUT, nullptr, shortcut, kProperties[i - 1], 1, &arg);
      }
      AutoWrap(DISPATCH_METHOD, nullptr, shortcut, L"Save", 0, nullptr);
      VariantClear(&arg);
      VariantClear(&result);  // releases the shortcut object
      shell->Release();
    }
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(JNIEnv* env, jobject,
                                                                                        jstring name) {
  char answer[kTextSize];
  std::memset(answer, 0, sizeof(answer));
  {
    const JniUtfChars chars(env, name);
    if (!chars && name != nullptr) return nullptr;  // the JVM's error is pending
    wchar_t wide[kTextSize];
    std::memset(wide, 0, sizeof(wide));
    // A null name, or one longer than the buffer, names no folder: the empty
    // text, as the shell answers for a name it does not know.
    if (chars && MultiByteToWideChar(CP_ACP, 0, chars.get(), -1, wide, kTextSize) != 0) {
      const ComForThisCall com;
      IDispatch* shell = MakeShellObject();
      VARIANT result;
      VARIANT arg;
      VariantInit(&result);
      VariantInit(&arg);
      AutoWrap(DISPATCH_PROPERTYGET, &result, shell, L"SpecialFolders", 0, nullptr);
      IDispatch* folders = DispatchOf(result);
      VariantInit(&result);  // the collection is held in folders
      arg.vt = VT_BSTR;
      arg.bstrVal = SysAllocString(wide);
      AutoWrap(DISPATCH_METHOD, &result, folders, L"Item", 1, &arg);
      // A path that a byte per character cannot hold is answered empty, not cut.
      if (result.vt == VT_BSTR && result.bstrVal != nullptr) {
        NarrowLatin1(reinterpret_cast<const uint16_t*>(result.bstrVal), answer, sizeof(answer));
      }
      VariantClear(&arg);
      VariantClear(&result);
      folders->Release();
      shell->Release();
    }
  }
  return env->NewStringUTF(answer);
}
