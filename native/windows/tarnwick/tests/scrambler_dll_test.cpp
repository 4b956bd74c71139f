// The scrambler natives of tarnwick.dll, loaded as the JVM loads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fake_jni.h"

namespace {

using Native = jstring(JNICALL*)(JNIEnv*, jobject, jstring);

class ScramblerDll : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("tarnwick.dll");
    ASSERT_NE(nullptr, module_);
    crypt_ = reinterpret_cast<Native>(reinterpret_cast<void*>(GetProcAddress(module_, "Java_quorvane_vx_utils_tarnwick_CryptPwd")));
    decrypt_ = reinterpret_cast<Native>(reinterpret_cast<void*>(GetProcAddress(module_, "Java_quorvane_vx_utils_tarnwick_DeCryptPwd")));
    ASSERT_NE(nullptr, crypt_);
    ASSERT_NE(nullptr, decrypt_);
  }
  void TearDown() override {
    EXPECT_EQ(0, jni_.outstanding());
    EXPECT_EQ(0, jni_.mismatched_releases());
    EXPECT_EQ(jni_.takes(), jni_.releases());
    if (module_) FreeLibrary(module_);
  }
  std::string Crypt(const std::string& text) { return Answer(crypt_(jni_.env(), nullptr, jni_.NewString(text))); }
  std::string Decrypt(const std::string& form) { return Answer(decrypt_(jni_.env(), nullptr, jni_.NewString(form))); }
  // The answer is made only after the text was given back.
  std::string Answer(jstring answer) {
    EXPECT_EQ(0, jni_.held_when_made(answer));
    return FakeJni::Utf8(answer);
  }

  FakeJni jni_;
  HMODULE module_ = nullptr;
  Native crypt_ = nullptr;
  Native decrypt_ = nullptr;
};

TEST_F(ScramblerDll, TextsUpToThirtyTwoBytesComeBack) {
  for (int len = 0; len <= 32; ++len) {
    std::string text;
    for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(i % 3 == 0 ? 0xC3 : 0x21 + (i * 11) % 90));
    const std::string form = Crypt(text);
    ASSERT_EQ(128u, form.size());
    EXPECT_EQ(std::string::npos, form.find_first_not_of("0123456789ABCDEF"));
    EXPECT_EQ(text, Decrypt(form)) << "length " << len;
  }
}

TEST_F(ScramblerDll, SameSecondSameForm) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const time_t before = time(nullptr);
    const std::string a = Crypt("segreto");
    const std::string b = Crypt("segreto");
    if (time(nullptr) != before) continue;
    EXPECT_EQ(a, b);
    return;
  }
  FAIL() << "never stayed within one second";
}

TEST_F(ScramblerDll, MalformedFormsAndNullStrings) {
  EXPECT_EQ("", Decrypt("ABC"));
  EXPECT_EQ("", Decrypt(std::string(130, '0')));
  const int takes = jni_.takes();
  EXPECT_EQ("", FakeJni::Utf8(decrypt_(jni_.env(), nullptr, nullptr)));
  const std::string form_of_null = FakeJni::Utf8(crypt_(jni_.env(), nullptr, nullptr));
  EXPECT_EQ(takes, jni_.takes());  // a null string never reaches the JVM
  EXPECT_EQ(Crypt(""), form_of_null);
}

}  // namespace
