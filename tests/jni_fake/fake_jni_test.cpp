// The test-side JNI environment catches the faults it exists to catch.
#include "fake_jni.h"

#include <cstring>

#include "modified_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FakeJni, EachTakeIsAFreshCopyAndReleasesPairWithTheirOwnString) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  jstring a = jni.NewString("abc");
  jstring b = jni.NewString("abc");
  const char* first = env->GetStringUTFChars(a, nullptr);
  const char* second = env->GetStringUTFChars(a, nullptr);
  EXPECT_NE(first, second);
  EXPECT_STREQ("abc", first);
  EXPECT_EQ(2, jni.outstanding());

  env->ReleaseStringUTFChars(b, first);  // another string's release
  EXPECT_EQ(1, jni.mismatched_releases());
  EXPECT_EQ(2, jni.outstanding());
  env->ReleaseStringUTFChars(a, first);
  env->ReleaseStringUTFChars(a, second);
  EXPECT_EQ(0, jni.outstanding());
  env->ReleaseStringUTFChars(a, second);  // released twice
  EXPECT_EQ(2, jni.mismatched_releases());
  EXPECT_EQ(2, jni.takes());
  EXPECT_EQ(4, jni.releases());
}

TEST(FakeJni, UtfSixteenCharactersAndTheirLength) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  // "è", "€", a NUL in modified UTF-8, "😀" as a surrogate pair, a stray byte.
  jstring s = jni.NewString("\xC3\xA8\xE2\x82\xAC\xC0\x80\xF0\x9F\x98\x80\xFF");
  EXPECT_EQ(6, env->GetStringLength(s));
  const jchar* chars = env->GetStringChars(s, nullptr);
  const jchar expected[] = {0x00E8, 0x20AC, 0x0000, 0xD83D, 0xDE00, 0xFFFD};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], chars[i]) << i;

  // Characters of one kind are not given back with the other kind's release.
  env->ReleaseStringUTFChars(s, reinterpret_cast<const char*>(chars));
  EXPECT_EQ(1, jni.mismatched_releases());
  env->ReleaseStringChars(s, chars);
  EXPECT_EQ(0, jni.outstanding());
  EXPECT_EQ(1, jni.mismatched_releases());
}

TEST(FakeJni, AnswersThatAreNotModifiedUtf8AreCounted) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xC3\xA8\xE4\xB8\xAD\xC0\x80", true},       // è, 中, U+0000
      {"\xED\xA0\xBD\xED\xB8\x80", true},             // a surrogate pair, each half three bytes
      {"\xC3", false},                                 // a lone lead byte
      {"a\xE4\xB8", false},                            // a cut three-byte character
      {"\xA8", false},                                 // a lone continuation byte
      {"\xC1\xA1", false},                             // overlong "a"
      {"\xE0\x81\xA1", false},                         // overlong "a" in three bytes
      {"\xF0\x9F\x98\x80", false},                     // four-byte standard UTF-8
      {"\xFF", false},
  };
  FakeJni jni;
  int invalid = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, modified_utf8::IsValid(c.bytes, std::strlen(c.bytes))) << c.bytes;
    jni.env()->NewStringUTF(c.bytes);
    invalid += c.valid ? 0 : 1;
    EXPECT_EQ(invalid, jni.invalid_answers()) << c.bytes;
  }
}

TEST(FakeJni, RefusedLookupLeavesAnErrorAndLaterCallsAreRecorded) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  jstring s = jni.NewString("x");
  const char* chars = env->GetStringUTFChars(s, nullptr);
  jclass cls = env->GetObjectClass(jni.object());
  EXPECT_EQ(jni.object_class(), cls);
  EXPECT_NE(nullptr, env->GetStaticFieldID(cls, "dwMajorVersion", "J"));
  EXPECT_EQ(nullptr, env->GetStaticFieldID(cls, "dwMajorVersion", "I"));  // wrong signature
  EXPECT_EQ("java/lang/NoSuchFieldError", jni.pending_error());

  // Releases are allowed while the error is pending; nothing else is.
  env->ReleaseStringUTFChars(s, chars);
  EXPECT_FALSE(jni.called_while_pending());
  env->NewStringUTF("errore");
  EXPECT_TRUE(jni.called_while_pending());
}

TEST(FakeJni, DeclaredRemovedAndInstanceFields) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  jclass cls = env->GetObjectClass(jni.object());
  EXPECT_NE(nullptr, env->GetFieldID(cls, "szWindowsEdition", "Ljava/lang/String;"));
  EXPECT_EQ(nullptr, env->GetFieldID(cls, "dwMajorVersion", "J"));  // static, not an instance field
  EXPECT_TRUE(jni.exception_pending());

  FakeJni other;
  JNIEnv* other_env = other.env();
  jclass other_cls = other_env->GetObjectClass(other.object());
  other.DeclareField("extra", "J", true);
  EXPECT_NE(nullptr, other_env->GetStaticFieldID(other_cls, "extra", "J"));
  other.RemoveField("extra");
  EXPECT_EQ(nullptr, other_env->GetStaticFieldID(other_cls, "extra", "J"));
  EXPECT_EQ((std::vector<std::string>{"extra J", "extra J"}), other.field_lookups());
}

TEST(FakeJni, WritesAreRecordedInOrder) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  jclass cls = env->GetObjectClass(jni.object());
  env->SetStaticLongField(cls, env->GetStaticFieldID(cls, "hid", "J"), -1);
  env->SetObjectField(jni.object(), env->GetFieldID(cls, "szCSDVersion", "Ljava/lang/String;"), env->NewStringUTF("SP1"));
  env->SetObjectField(jni.object(), env->GetFieldID(cls, "szCSDVersion", "Ljava/lang/String;"), nullptr);
  jstring s = jni.NewString("x");
  const char* chars = env->GetStringUTFChars(s, nullptr);
  jstring early = env->NewStringUTF("early");
  env->ReleaseStringUTFChars(s, chars);
  jstring late = env->NewStringUTF("late");
  EXPECT_EQ(1, jni.held_when_made(early));
  EXPECT_EQ(0, jni.held_when_made(late));

  const auto& w = jni.field_writes();
  ASSERT_EQ(3u, w.size());
  EXPECT_EQ("hid", w[0].name);
  EXPECT_TRUE(w[0].is_static);
  EXPECT_EQ(-1, w[0].long_value);
  EXPECT_EQ("szCSDVersion", w[1].name);
  EXPECT_EQ("SP1", w[1].string_value);
  EXPECT_FALSE(w[1].string_is_null);
  EXPECT_TRUE(w[2].string_is_null);
  EXPECT_EQ((std::vector<std::string>{"SP1", "early", "late"}), jni.answers());
}

TEST(FakeJniDeathTest, UnservedSlotsAndMisuseAbort) {
  FakeJni jni;
  JNIEnv* env = jni.env();
  // The sanitizers of the host build stop the call to the slot's entry first,
  // which has its own type; either way the message names slot 6.
  EXPECT_DEATH(env->FindClass("java/lang/String"), "unserved JNI function table slot 6|Unserved<6");
  jclass cls = env->GetObjectClass(jni.object());
  jfieldID instance = env->GetFieldID(cls, "szCSDVersion", "Ljava/lang/String;");
  EXPECT_DEATH(env->SetStaticLongField(cls, instance, 1), "instance field");
  jfieldID si = env->GetStaticFieldID(cls, "si", "I");
  EXPECT_DEATH(env->SetStaticLongField(cls, si, 1), "not a long");
  EXPECT_DEATH(env->GetObjectClass(nullptr), "other than the one");
  int not_a_string = 0;
  EXPECT_DEATH(env->GetStringUTFChars(reinterpret_cast<jstring>(&not_a_string), nullptr), "did not make");
}

}  // namespace
