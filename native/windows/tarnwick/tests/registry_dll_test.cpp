// The registry natives under Wine, on keys of their own below
// HKEY_CURRENT_USER\Software\TarnwickTest, removed after each test. The
// natives of the DLL are called as the JVM calls them; this program also
// links their source, so that the handle tests can count the keys opened and
// closed through the natives' call table.
#define _WIN32_WINNT 0x0600  // RegDeleteTreeA
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dll_natives.h"
#include "fake_jni.h"
#include "handle_ledger.h"
#include "registry_calls.h"

extern "C" {
jstring JNICALL Java_quorvane_vx_utils_tarnwick_Leggiregistry(JNIEnv*, jobject, jint, jstring, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_LeggiregistryEx(JNIEnv*, jobject, jint, jstring, jstring, jint);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_Scriviregistry(JNIEnv*, jobject, jint, jstring, jstring, jint,
                                                               jstring);
}

namespace {

using ReadNative = jstring(JNICALL*)(JNIEnv*, jobject, jint, jstring, jstring);
using ReadExNative = jstring(JNICALL*)(JNIEnv*, jobject, jint, jstring, jstring, jint);
using WriteNative = jstring(JNICALL*)(JNIEnv*, jobject, jint, jstring, jstring, jint, jstring);

constexpr jint kClassesRoot = 0, kCurrentUser = 1, kLocalMachine = 2;
constexpr char kTestRoot[] = "Software\\TarnwickTest";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    read_ = dll_.Bind<ReadNative>("Leggiregistry");
    read_ex_ = dll_.Bind<ReadExNative>("LeggiregistryEx");
    write_ = dll_.Bind<WriteNative>("Scriviregistry");
    ASSERT_NE(nullptr, read_);
    ASSERT_NE(nullptr, read_ex_);
    ASSERT_NE(nullptr, write_);
    // One key per test case, so that a leftover of a crashed run is found
    // and removed by the next.
    key_ = std::string(kTestRoot) + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &hkey_, nullptr));
  }
  void TearDown() override {
    if (hkey_ != nullptr) RegCloseKey(hkey_);
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestRoot);  // only once it is empty
    ExpectStringsGivenBack(jni_);
  }

  void Set(const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(hkey_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size())));
  }
  void SetDword(const char* name, uint32_t value) {
    Set(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
  }
  // The value as the registry holds it: its type and bytes.
  bool Get(const std::string& subkey, const char* name, DWORD* type, std::string* data) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    char buffer[256];
    DWORD size = sizeof(buffer);
    const LONG status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    data->assign(buffer, size);
    return true;
  }

  std::string ReadText(jint root, const std::string& subkey, const std::string& name) {
    return AnswerText(jni_, read_(jni_.env(), jni_.object(), root, jni_.NewString(subkey), jni_.NewString(name)));
  }
  std::string ReadEx(jint root, const std::string& subkey, const std::string& name, jint kind) {
    return AnswerText(jni_, read_ex_(jni_.env(), jni_.object(), root, jni_.NewString(subkey), jni_.NewString(name),
                                     kind));
  }
  std::string WriteValue(jint root, const std::string& subkey, const std::string& name, jint type,
                         const std::string& data) {
    return AnswerText(jni_, write_(jni_.env(), jni_.object(), root, jni_.NewString(subkey), jni_.NewString(name),
                                   type, jni_.NewString(data)));
  }

  TarnwickDll dll_;
  FakeJni jni_;
  ReadNative read_ = nullptr;
  ReadExNative read_ex_ = nullptr;
  WriteNative write_ = nullptr;
  std::string key_;
  HKEY hkey_ = nullptr;
};

TEST_F(Registry, MissingKeyIsErroreMissingValueIsEmpty) {
  const std::string missing = key_ + "\\no\\such\\key";
  EXPECT_EQ("errore", ReadText(kCurrentUser, missing, "x"));
  EXPECT_EQ("errore", ReadEx(kCurrentUser, missing, "x", 0));
  EXPECT_EQ("errore", ReadEx(kCurrentUser, missing, "x", 1));
  EXPECT_EQ("", ReadText(kCurrentUser, key_, "no value"));
  EXPECT_EQ("", ReadEx(kCurrentUser, key_, "no value", 5));
  EXPECT_EQ("errore", ReadEx(kCurrentUser, key_, "no value", 1));
}

TEST_F(Registry, TextOfEachValueType) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    std::string text;
  };
  const Case cases[] = {
      {"sz", REG_SZ, std::string("Programmi\0", 10), "Programmi"},
      {"expand", REG_EXPAND_SZ, std::string("%WINDIR%\\x\0", 11), "%WINDIR%\\x"},
      {"multi", REG_MULTI_SZ, std::string("uno\0due\0\0", 9), "uno"},
      {"dword", REG_DWORD, std::string("\x01\0\0\0", 4), "\x01"},
      {"binary", REG_BINARY, std::string("ab\0cd", 5), "ab"},
      {"binary80", REG_BINARY, std::string(80, 'b'), std::string(80, 'b')},
      {"sz79", REG_SZ, std::string(79, 's') + '\0', std::string(79, 's')},
      {"sz80", REG_SZ, std::string(80, 's') + '\0', ""},
      {"binary81", REG_BINARY, std::string(81, 'b'), ""},
  };
  for (const Case& c : cases) Set(c.name, c.type, c.data);
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, ReadText(kCurrentUser, key_, c.name)) << c.name;
    EXPECT_EQ(c.text, ReadEx(kCurrentUser, key_, c.name, 0)) << c.name;
  }
}

TEST_F(Registry, KindOneReadsFourBytesAsASignedNumber) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
    const char* answer;
  };
  const Case cases[] = {
      {"one", REG_DWORD, std::string("\x01\0\0\0", 4), "1"},
      {"all_ones", REG_DWORD, "\xFF\xFF\xFF\xFF", "-1"},
      {"top_bit", REG_DWORD, std::string("\0\0\0\x80", 4), "-2147483648"},
      {"twelve", REG_SZ, std::string("12\0", 3), "12849"},  // 0x00003231
      {"short_binary", REG_BINARY, "\x05\x01", "261"},
      {"long_sz", REG_SZ, std::string("12345\0", 6), "errore"},
      {"qword", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8), "errore"},
  };
  for (const Case& c : cases) Set(c.name, c.type, c.data);
  for (const Case& c : cases) EXPECT_EQ(c.answer, ReadEx(kCurrentUser, key_, c.name, 1)) << c.name;
}

TEST_F(Registry, WritesDwordsTheWayAtolReadsThem) {
  struct Case {
    const char* data;
    uint32_t value;
  };
  for (const Case& c : {Case{"abc", 0}, Case{"-1", 0xFFFFFFFFu}, Case{" 42xyz", 42}, Case{"4294967297", 1},
                        Case{"2147483648", 0x80000000u}}) {
    ASSERT_EQ("OK", WriteValue(kCurrentUser, key_, "n", 1, c.data)) << c.data;
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(Get(key_, "n", &type, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type) << c.data;
    ASSERT_EQ(4u, data.size());
    EXPECT_EQ(c.value, *reinterpret_cast<const uint32_t*>(data.data())) << c.data;
  }
}

TEST_F(Registry, OtherWriteTypesStoreTheTextWithItsNul) {
  for (jint type : {0, 2, 4, 7, -1}) {
    ASSERT_EQ("OK", WriteValue(kCurrentUser, key_, "s", type, "C:\\Programmi")) << type;
    DWORD stored_type = 0;
    std::string data;
    ASSERT_TRUE(Get(key_, "s", &stored_type, &data));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), stored_type) << type;
    EXPECT_EQ(std::string("C:\\Programmi\0", 13), data) << type;
  }
  EXPECT_EQ("C:\\Programmi", ReadText(kCurrentUser, key_, "s"));
}

TEST_F(Registry, WriteCreatesEveryMissingLevel) {
  const std::string deep = key_ + "\\a\\b\\c";
  EXPECT_EQ("errore", ReadText(kCurrentUser, deep, "v"));
  EXPECT_EQ("OK", WriteValue(kCurrentUser, deep, "v", 0, "valore"));
  EXPECT_EQ("valore", ReadText(kCurrentUser, deep, "v"));
  // An existing key is opened, and its values stay.
  EXPECT_EQ("OK", WriteValue(kCurrentUser, deep, "w", 1, "7"));
  EXPECT_EQ("valore", ReadText(kCurrentUser, deep, "v"));
  EXPECT_EQ("7", ReadEx(kCurrentUser, deep, "w", 1));
}

TEST_F(Registry, EmptyNameIsTheDefaultValue) {
  EXPECT_EQ("OK", WriteValue(kCurrentUser, key_, "", 0, "predefinito"));
  LONG size = 64;
  char buffer[64];
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CURRENT_USER, key_.c_str(), buffer, &size));
  EXPECT_STREQ("predefinito", buffer);
  EXPECT_EQ("predefinito", ReadText(kCurrentUser, key_, ""));
}

TEST_F(Registry, NamesReachWindowsAsTheirModifiedUtf8Bytes) {
  // "città" and "è": the bytes 0xC3 0xA0 and 0xC3 0xA8, not converted.
  const std::string subkey = key_ + "\\citt\xC3\xA0";
  EXPECT_EQ("OK", WriteValue(kCurrentUser, subkey, "\xC3\xA8", 0, "\xC3\xA8"));
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(Get(subkey, "\xC3\xA8", &type, &data));
  EXPECT_EQ(std::string("\xC3\xA8\0", 3), data);
  EXPECT_EQ("\xC3\xA8", ReadText(kCurrentUser, subkey, "\xC3\xA8"));
}

TEST_F(Registry, RootCodes) {
  // The machine's own keys, present in every prefix.
  EXPECT_NE("errore", ReadText(kLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion"));
  EXPECT_NE("", ReadText(kLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion"));
  EXPECT_NE("errore", ReadText(kClassesRoot, "CLSID", ""));
  EXPECT_EQ("errore", ReadText(kClassesRoot, "TarnwickNoSuchClass", ""));
  // Codes that name no root key: as a key that cannot be opened.
  Set("v", REG_SZ, std::string("x\0", 2));
  for (jint root : {3, -1, 0x7FFFFFFF}) {
    EXPECT_EQ("errore", ReadText(root, key_, "v")) << root;
    EXPECT_EQ("errore", ReadEx(root, key_, "v", 1)) << root;
    EXPECT_EQ("errore", WriteValue(root, key_ + "\\nuovo", "v", 0, "x")) << root;
  }
  EXPECT_EQ("errore", ReadText(kCurrentUser, key_ + "\\nuovo", "v"));
}

TEST_F(Registry, NullStringsAreRefusedWithoutReachingTheJvm) {
  Set("", REG_SZ, std::string("default\0", 8));
  const jstring key = jni_.NewString(key_);
  const jstring name = jni_.NewString("v");
  const jstring data = jni_.NewString("1");
  EXPECT_EQ("errore", AnswerText(jni_, read_(jni_.env(), jni_.object(), kCurrentUser, nullptr, name)));
  // A null name must not select the default value.
  EXPECT_EQ("errore", AnswerText(jni_, read_(jni_.env(), jni_.object(), kCurrentUser, key, nullptr)));
  EXPECT_EQ("errore", AnswerText(jni_, read_ex_(jni_.env(), jni_.object(), kCurrentUser, key, nullptr, 0)));
  EXPECT_EQ("errore", AnswerText(jni_, write_(jni_.env(), jni_.object(), kCurrentUser, nullptr, name, 0, data)));
  EXPECT_EQ("errore", AnswerText(jni_, write_(jni_.env(), jni_.object(), kCurrentUser, key, nullptr, 0, data)));
  EXPECT_EQ("errore", AnswerText(jni_, write_(jni_.env(), jni_.object(), kCurrentUser, key, name, 1, nullptr)));
  DWORD type;
  std::string stored;
  EXPECT_FALSE(Get(key_, "v", &type, &stored));
  EXPECT_TRUE(Get(key_, "", &type, &stored));
  EXPECT_EQ(std::string("default\0", 8), stored);
}

TEST_F(Registry, NoCharactersFromTheJvmAnswersNullWithTheErrorPending) {
  for (int native = 0; native < 3; ++native) {
    FakeJni jni;
    const jstring key = jni.NewString(key_);
    const jstring name = jni.NewString("v");
    jni.FailStringTakes();
    const jstring answer = native == 0   ? read_(jni.env(), jni.object(), kCurrentUser, key, name)
                           : native == 1 ? read_ex_(jni.env(), jni.object(), kCurrentUser, key, name, 1)
                                         : write_(jni.env(), jni.object(), kCurrentUser, key, name, 0, name);
    EXPECT_EQ(nullptr, answer) << native;
    EXPECT_EQ("java/lang/OutOfMemoryError", jni.pending_error());
    EXPECT_TRUE(jni.answers().empty());
    ExpectStringsGivenBack(jni);
  }
}

// Counting wrappers of the real registry calls, and refusals as Windows
// gives them: RegCreateKeyExA and RegSetValueExA answer a nonzero error code
// and hand out no key (their reference pages, "Return value").
HandleLedger g_keys;
LONG WINAPI CountedOpen(HKEY parent, LPCSTR subkey, DWORD options, REGSAM access, PHKEY key) {
  const LONG status = RegOpenKeyExA(parent, subkey, options, access, key);
  if (status == ERROR_SUCCESS) g_keys.Opened(*key);
  return status;
}
LONG WINAPI CountedCreate(HKEY parent, LPCSTR subkey, DWORD reserved, LPSTR key_class, DWORD options,
                          REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
  const LONG status =
      RegCreateKeyExA(parent, subkey, reserved, key_class, options, access, security, key, disposition);
  if (status == ERROR_SUCCESS) g_keys.Opened(*key);
  return status;
}
LONG WINAPI CountedClose(HKEY key) {
  g_keys.Closed(key);
  return RegCloseKey(key);
}
LONG WINAPI RefusedCreate(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD) {
  return ERROR_ACCESS_DENIED;
}
LONG WINAPI RefusedSet(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_ACCESS_DENIED; }
// The reference page promises nothing of the output of a failed open: this
// refusal leaves a value there that is no key of the caller's.
LONG WINAPI RefusedOpenWithLeftover(HKEY, LPCSTR, DWORD, REGSAM, PHKEY key) {
  *key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x5A5A5A58));
  return ERROR_ACCESS_DENIED;
}

// The natives of this program's own copy, on the counting wrappers.
class RegistryHandles : public Registry {
 protected:
  void SetUp() override {
    Registry::SetUp();
    saved_calls_ = tarnwick::g_registry_calls;
    tarnwick::g_registry_calls.open_key_ex = &CountedOpen;
    tarnwick::g_registry_calls.create_key_ex = &CountedCreate;
    tarnwick::g_registry_calls.close_key = &CountedClose;
    read_ = &Java_quorvane_vx_utils_tarnwick_Leggiregistry;
    read_ex_ = &Java_quorvane_vx_utils_tarnwick_LeggiregistryEx;
    write_ = &Java_quorvane_vx_utils_tarnwick_Scriviregistry;
  }
  void TearDown() override {
    tarnwick::g_registry_calls = saved_calls_;
    Registry::TearDown();
  }
  tarnwick::RegistryCalls saved_calls_;
};

TEST_F(RegistryHandles, EveryPathClosesTheKeyItOpened) {
  Set("sz", REG_SZ, std::string("valore\0", 7));
  Set("long", REG_SZ, std::string(100, 'l') + '\0');
  SetDword("n", 7);
  enum Native { kRead, kReadEx0, kReadEx1, kWrite };
  struct Case {
    const char* path;
    Native native;
    jint root;
    std::string subkey;
    const char* name;
    const char* answer;
    int keys_opened;
    void (*refuse)();  // swaps in a refusal, or null
  };
  const std::string missing = key_ + "\\manca";
  const std::string fresh = key_ + "\\nuovo\\livello";
  const Case cases[] = {
      {"text read", kRead, kCurrentUser, key_, "sz", "valore", 1, nullptr},
      {"text of a missing value", kRead, kCurrentUser, key_, "manca", "", 1, nullptr},
      {"text over 80 bytes", kRead, kCurrentUser, key_, "long", "", 1, nullptr},
      {"text of a missing key", kRead, kCurrentUser, missing, "sz", "errore", 0, nullptr},
      {"text under no root", kRead, 3, key_, "sz", "errore", 0, nullptr},
      {"kind 0 read", kReadEx0, kCurrentUser, key_, "sz", "valore", 1, nullptr},
      {"kind 0 of a missing value", kReadEx0, kCurrentUser, key_, "manca", "", 1, nullptr},
      {"kind 0 of a missing key", kReadEx0, kCurrentUser, missing, "sz", "errore", 0, nullptr},
      {"number read", kReadEx1, kCurrentUser, key_, "n", "7", 1, nullptr},
      {"number over 4 bytes", kReadEx1, kCurrentUser, key_, "sz", "errore", 1, nullptr},
      {"number of a missing value", kReadEx1, kCurrentUser, key_, "manca", "errore", 1, nullptr},
      {"number of a missing key", kReadEx1, kCurrentUser, missing, "n", "errore", 0, nullptr},
      {"write to an existing key", kWrite, kCurrentUser, key_, "w", "OK", 1, nullptr},
      {"write making the key", kWrite, kCurrentUser, fresh, "w", "OK", 1, nullptr},
      {"write under no root", kWrite, 3, key_, "w", "errore", 0, nullptr},
      {"write refused", kWrite, kCurrentUser, key_, "w", "errore", 1,
       [] { tarnwick::g_registry_calls.set_value_ex = &RefusedSet; }},
      {"key creation refused", kWrite, kCurrentUser, key_, "w", "errore", 0,
       [] { tarnwick::g_registry_calls.create_key_ex = &RefusedCreate; }},
      {"key open refused, a leftover in its output", kRead, kCurrentUser, key_, "sz", "errore", 0,
       [] { tarnwick::g_registry_calls.open_key_ex = &RefusedOpenWithLeftover; }},
  };
  for (const Case& c : cases) {
    const tarnwick::RegistryCalls counting = tarnwick::g_registry_calls;
    if (c.refuse != nullptr) c.refuse();
    g_keys.Clear();
    for (int round = 0; round < 3; ++round) {
      for (jint type : {0, 1}) {
        if (c.native != kWrite && type == 1) continue;
        const std::string answer = c.native == kRead    ? ReadText(c.root, c.subkey, c.name)
                                   : c.native == kWrite ? WriteValue(c.root, c.subkey, c.name, type, "5")
                                                        : ReadEx(c.root, c.subkey, c.name, c.native == kReadEx1);
        EXPECT_EQ(c.answer, answer) << c.path << ", type " << type;
        EXPECT_EQ(0, g_keys.still_open()) << c.path << ", round " << round << ", type " << type;
      }
    }
    const int calls = c.native == kWrite ? 6 : 3;
    EXPECT_EQ(calls * c.keys_opened, g_keys.opens()) << c.path;
    EXPECT_EQ(g_keys.opens(), g_keys.closes()) << c.path;
    EXPECT_EQ(0, g_keys.stray_closes()) << c.path;
    tarnwick::g_registry_calls = counting;
  }
}

}  // namespace
