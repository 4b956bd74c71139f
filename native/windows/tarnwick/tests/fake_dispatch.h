// A scripted automation object that stands for the shell object and the
// objects it hands out: it records every call and answers as the Windows
// Script Host does (CreateShortcut hands out a shortcut object,
// SpecialFolders a collection, Item a path text).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

// One record per Invoke; a lookup adds none and only leaves its locale for the calls that follow
// on the same object.
struct DispatchCall {
  std::wstring object;  // "shell", "shortcut" or "folders"
  std::wstring member;
  WORD kind;
  UINT args;
  UINT named;
  DISPID named_id;
  std::wstring text;  // the one argument's text
  bool has_result;
  LCID lookup_locale;
  LCID invoke_locale;
};

// Owns each object listed in objects and deletes them in its destructor, so it must outlive every
// pointer a client still holds.
struct DispatchScript {
  std::vector<DispatchCall> calls;
  HRESULT lookup_result = S_OK;   // for every GetIDsOfNames
  std::wstring failing_member;    // Invoke of this member answers invoke_result
  HRESULT invoke_result = S_OK;
  std::wstring item_path = L"C:\\Cartella\\Desktop";
  std::vector<class FakeDispatch*> objects;  // every object made, the shell first
  // Defined below FakeDispatch, because delete needs the complete class to run its destructor.
  ~DispatchScript();
};

class FakeDispatch : public IDispatch {
 public:
  // The object registers itself for deletion by the script, so it must be created with new.
  FakeDispatch(DispatchScript& script, const wchar_t* role) : script_(script), role_(role) {
    script.objects.push_back(this);
  }
  virtual ~FakeDispatch() = default;
  // Starts at 1 for the creator's reference; a client that balances its calls brings it to 0, and
  // the count can still be read then because Release deletes nothing.
  LONG refs() const { return refs_; }
  const std::wstring& role() const { return role_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }  // the script frees
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // An id is 0x100 plus the name's index: "Save", at index 5, gets 0x105. Names match
  // case-sensitively, one per call. The locale is kept even when the lookup fails.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    last_locale_ = locale;
    if (FAILED(script_.lookup_result)) return script_.lookup_result;
    if (count != 1) return E_INVALIDARG;
    static const wchar_t* const kMembers[] = {L"CreateShortcut", L"TargetPath", L"WorkingDirectory", L"Arguments",
                                              L"IconLocation",   L"Save",       L"SpecialFolders",   L"Item"};
    for (DISPID i = 0; i < 8; ++i) {
      if (lstrcmpW(names[0], kMembers[i]) == 0) {
        ids[0] = 0x100 + i;
        names_.resize(9);
        names_[i] = kMembers[i];
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD kind, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    DispatchCall call;
    call.object = role_;
    // Undoes the numbering of GetIDsOfNames, so 0x105 reads names_[5]. The name must have been
    // looked up on this same object first, since names_ is per object and has no entries before
    // that.
    call.member = id >= 0x100 && id < 0x108 ? names_[id - 0x100] : L"?";
    call.kind = kind;
    call.args = params->cArgs;
    call.named = params->cNamedArgs;
    call.named_id = params->cNamedArgs > 0 ? params->rgdispidNamedArgs[0] : 0;
    // SysStringLen keeps embedded zeros. A null BSTR falls to the marker below, while a call with
    // no argument or several leaves text empty.
    if (params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR && params->rgvarg[0].bstrVal != nullptr) {
      call.text = std::wstring(params->rgvarg[0].bstrVal, SysStringLen(params->rgvarg[0].bstrVal));
    } else if (params->cArgs == 1) {
      call.text = L"<not a text>";
    }
    call.has_result = result != nullptr;
    call.lookup_locale = last_locale_;
    call.invoke_locale = locale;
    // Recorded before the scripted failure is checked, so failed calls are listed too.
    script_.calls.push_back(call);
    if (call.member == script_.failing_member) return script_.invoke_result;
    if (result != nullptr) {
      if (call.member == L"CreateShortcut" || call.member == L"SpecialFolders") {
        result->vt = VT_DISPATCH;
        // The new object's initial reference passes to the caller, who must release it; sharing
        // script_ puts its calls in the same list, in order.
        result->pdispVal = new FakeDispatch(script_, call.member == L"CreateShortcut" ? L"shortcut" : L"folders");
      } else if (call.member == L"Item") {
        result->vt = VT_BSTR;
        // The caller owns this string and frees it.
        result->bstrVal = SysAllocString(script_.item_path.c_str());
      }
    }
    return S_OK;
  }

 private:
  DispatchScript& script_;
  std::wstring role_;
  LONG refs_ = 1;
  LCID last_locale_ = 0;
  std::vector<std::wstring> names_;
};

inline DispatchScript::~DispatchScript() {
  for (FakeDispatch* object : objects) delete object;
}
