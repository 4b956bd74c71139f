// The scrambler natives of tarnwick.dll, loaded as the JVM loads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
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
    // "\u00E8" and ASCII, `len` bytes of modified UTF-8.
    for (int i = 0; static_cast<int>(text.size()) < len; ++i) {
      if (i % 3 == 0 && static_cast<int>(text.size()) + 2 <= len) {
        text += "\xC3\xA8";
      } else {
        text.push_back(static_cast<char>(0x21 + (i * 11) % 90));
      }
    }
    const std::string form = Crypt(text);
    ASSERT_EQ(128u, form.size());
    EXPECT_EQ(std::string::npos, form.find_first_not_of("0123456789ABCDEF"));
    EXPECT_EQ(text, Decrypt(form)) << "length " << len;
  }
}

TEST_F(ScramblerDll, LongTextsAreCutBetweenCharacters) {
  std::string e_grave, zhong = "a";
  for (int i = 0; i < 17; ++i) e_grave += "\xC3\xA8";
  for (int i = 0; i < 11; ++i) zhong += "\xE4\xB8\xAD";
  EXPECT_EQ(e_grave.substr(0, 32), Decrypt(Crypt(e_grave)));
  EXPECT_EQ(zhong.substr(0, 31), Decrypt(Crypt(zhong)));
}

// Bytes that the block restores but that are no modified UTF-8 reach
// NewStringUTF as U+FFFD. The form of an ASCII text is changed so that it
// restores other bytes: the key and the pad cancel out of the XOR.
TEST_F(ScramblerDll, RestoredBytesBecomeValidText) {
  struct Case {
    std::string ascii;
    std::string restored;
    std::string answer;
  };
  const Case cases[] = {
      {"ab", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
      {"pwx", "pw\xC3", "pw\xEF\xBF\xBD"},
      {"abc", "\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string form = Crypt(c.ascii);
    auto flip = [&form](size_t byte, int delta) {
      const int value = std::stoi(form.substr(2 * byte, 2), nullptr, 16) ^ delta;
      char hex[3];
      snprintf(hex, sizeof hex, "%02X", value & 0xFF);
      form.replace(2 * byte, 2, hex);
    };
    for (size_t i = 0; i < c.ascii.size(); ++i) flip(i + 1, c.ascii[i] ^ c.restored[i]);
    flip(0, c.ascii[0] ^ c.restored[0]);  // the header keeps the length
    EXPECT_EQ(c.answer, Decrypt(form)) << c.ascii;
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
