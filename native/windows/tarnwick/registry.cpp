// Leggiregistry, LeggiregistryEx and Scriviregistry: registry values as text
// or as 32-bit numbers. Each native takes its strings in an inner scope, so
// that they are released before the answer is made.
#include <windows.h>

#include <jni.h>

#include <cstring>

#include "jni_string.h"
#include "registry_calls.h"
#include "value_text.h"

namespace tarnwick {

RegistryCalls g_registry_calls = {
    &RegOpenKeyExA, &RegCreateKeyExA, &RegQueryValueExA, &RegSetValueExA, &RegCloseKey,
};

}  // namespace tarnwick

namespace {

using tarnwick::g_registry_calls;

using tarnwick::kRegistryTextBytes;

constexpr char kError[] = "errore";
constexpr char kDone[] = "OK";

// The root key of a root code; null for codes that name none.
HKEY RootKey(jint code) {
  switch (code) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_USER;
    case 2: return HKEY_LOCAL_MACHINE;
    default: return nullptr;
  }
}

// A registry key, closed when the scope ends.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) g_registry_calls.close_key(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // The key is kept only from a call that succeeded: what a failed call
  // leaves in its output is not a handle to close.
  bool Open(jint root, const char* subkey) {
    HKEY parent = RootKey(root);
    HKEY opened = nullptr;
    if (parent == nullptr ||
        g_registry_calls.open_key_ex(parent, subkey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
      return false;
    }
    key_ = opened;
    return true;
  }
  // Missing keys along the path are made.
  bool Create(jint root, const char* subkey) {
    HKEY parent = RootKey(root);
    HKEY created = nullptr;
    if (parent == nullptr || g_registry_calls.create_key_ex(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                            KEY_ALL_ACCESS, nullptr, &created,
                                                            nullptr) != ERROR_SUCCESS) {
      return false;
    }
    key_ = created;
    return true;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The answer of a read: the value's text, its decimal form or "errore".
using ReadAnswer = char[kRegistryTextBytes + 1];

void SetAnswer(ReadAnswer& answer, const char* text) { std::strcpy(answer, text); }

void ReadValue(jint root, const char* subkey, const char* name, bool as_number, ReadAnswer& answer) {
  Key key;
  if (!key.Open(root, subkey)) return SetAnswer(answer, kError);
  if (as_number) {
    unsigned char data[4] = {0, 0, 0, 0};
    DWORD size = sizeof(data);
    if (g_registry_calls.query_value_ex(key.get(), name, nullptr, nullptr, data, &size) != ERROR_SUCCESS ||
        size > sizeof(data)) {
      return SetAnswer(answer, kError);
    }
    char decimal[tarnwick::kSigned32TextSize];
    tarnwick::FormatSigned32(tarnwick::RegistryDataNumber(data, size), decimal);
    return SetAnswer(answer, decimal);
  }
  unsigned char data[kRegistryTextBytes];
  DWORD size = sizeof(data);
  // Larger data fails with ERROR_MORE_DATA, which reads as no value.
  if (g_registry_calls.query_value_ex(key.get(), name, nullptr, nullptr, data, &size) != ERROR_SUCCESS ||
      size > sizeof(data)) {
    return SetAnswer(answer, "");
  }
  tarnwick::RegistryDataText(data, size, answer);
}

jstring Read(JNIEnv* env, jint root, jstring subkey, jstring name, bool as_number) {
  ReadAnswer answer;
  {
    const JniUtfChars subkey_chars(env, subkey);
    if (subkey != nullptr && !subkey_chars) return nullptr;  // the JVM's error is pending
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;
    // A null name would select the default value: nulls are refused instead.
    if (!subkey_chars || !name_chars) {
      SetAnswer(answer, kError);
    } else {
      ReadValue(root, subkey_chars.get(), name_chars.get(), as_number, answer);
    }
  }
  return env->NewStringUTF(answer);
}

const char* WriteValue(jint root, const char* subkey, const char* name, jint type, const char* data) {
  Key key;
  if (!key.Create(root, subkey)) return kError;
  LONG status;
  if (type == 1) {
    const uint32_t number = tarnwick::DecimalLikeAtol(data);
    status = g_registry_calls.set_value_ex(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                           sizeof(number));
  } else {
    status = g_registry_calls.set_value_ex(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                           static_cast<DWORD>(std::strlen(data) + 1));
  }
  return status == ERROR_SUCCESS ? kDone : kError;
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_Leggiregistry(JNIEnv* env, jobject, jint root,
                                                                                   jstring subkey, jstring name) {
  return Read(env, root, subkey, name, false);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_LeggiregistryEx(JNIEnv* env, jobject, jint root,
                                                                                     jstring subkey, jstring name,
                                                                                     jint kind) {
  return Read(env, root, subkey, name, kind == 1);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_Scriviregistry(JNIEnv* env, jobject, jint root,
                                                                                    jstring subkey, jstring name,
                                                                                    jint type, jstring data) {
  const char* answer;
  {
    const JniUtfChars subkey_chars(env, subkey);
    if (subkey != nullptr && !subkey_chars) return nullptr;
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;
    const JniUtfChars data_chars(env, data);
    if (data != nullptr && !data_chars) return nullptr;
    if (!subkey_chars || !name_chars || !data_chars) {
      answer = kError;
    } else {
      answer = WriteValue(root, subkey_chars.get(), name_chars.get(), type, data_chars.get());
    }
  }
  return env->NewStringUTF(answer);
}
