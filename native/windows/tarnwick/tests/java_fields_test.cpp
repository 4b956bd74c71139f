// Field writes of the natives, driven through the test-side JNI environment.
// Built for the host and for Windows, where it runs under Wine.
#include "java_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "jni_string.h"

namespace {

using tarnwick::JavaFieldWriter;

// Shaped like the natives that publish a version: takes a text, writes three
// static fields and a String field, then answers.
jstring JNICALL WriteVersion(JNIEnv* env, jobject self, jstring text) {
  {
    // The inner block ends before the answer is made, so the destructor gives the characters back
    // first; the first test reads held_when_made(answer) as 0 for that reason.
    const JniUtfChars chars(env, text);
    // When the JVM gives no characters its error is already pending, so this returns without a
    // field lookup or an answer string.
    if (!chars) return nullptr;
    JavaFieldWriter fields(env, self);
    // The || chain stops at the first write that fails, so the order here is the order in which
    // the fields are written, and a failure at the third write leaves two written.
    if (!fields.WriteStaticLong("dwMajorVersion", 6) || !fields.WriteStaticLong("dwMinorVersion", 1) ||
        !fields.WriteStaticLong("dwBuildNumber", 0x80000001u) || !fields.WriteString("szCSDVersion", chars.get())) {
      return nullptr;  // the JVM's error is pending
    }
  }
  return env->NewStringUTF("OK");
}

// The teardown looks at jni_ alone. A test that makes a FakeJni of its own has to repeat these
// checks on it.
class JavaFields : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every string taken is released, each against its own string.
    EXPECT_EQ(0, jni_.outstanding());
    EXPECT_EQ(0, jni_.mismatched_releases());
    EXPECT_EQ(jni_.takes(), jni_.releases());
    EXPECT_FALSE(jni_.called_while_pending());
  }
  std::vector<std::string> WrittenNames() const {
    std::vector<std::string> names;
    for (const auto& w : jni_.field_writes()) names.push_back(w.name);
    return names;
  }

  FakeJni jni_;
};

// Two calls share one environment, so its logs hold both: four lookups and four writes for each
// call.
TEST_F(JavaFields, WritesEachFieldInOrderAfterItsOwnLookup) {
  for (int call = 1; call <= 2; ++call) {
    // \xC3\xA8 is one accented letter in two UTF-8 bytes; it must come back unchanged from the
    // String field below.
    jstring answer = WriteVersion(jni_.env(), jni_.object(), jni_.NewString("Service Pack \xC3\xA8"));
    EXPECT_EQ("OK", FakeJni::Utf8(answer));
    EXPECT_EQ(0, jni_.held_when_made(answer));
  }
  // Nothing is kept from one call to the next: the second call looks up again.
  const std::vector<std::string> one_call = {"dwMajorVersion J", "dwMinorVersion J", "dwBuildNumber J",
                                             "szCSDVersion Ljava/lang/String;"};
  std::vector<std::string> two_calls = one_call;
  two_calls.insert(two_calls.end(), one_call.begin(), one_call.end());
  EXPECT_EQ(two_calls, jni_.field_lookups());

  // ASSERT and not EXPECT, because the indexed reads below would run past the end of a shorter
  // list.
  ASSERT_EQ(8u, jni_.field_writes().size());
  const auto& w = jni_.field_writes();
  const std::vector<std::string> names = {"dwMajorVersion", "dwMinorVersion", "dwBuildNumber", "szCSDVersion",
                                          "dwMajorVersion", "dwMinorVersion", "dwBuildNumber", "szCSDVersion"};
  EXPECT_EQ(names, WrittenNames());
  EXPECT_EQ(6, w[0].long_value);
  EXPECT_EQ(1, w[1].long_value);
  // 0x80000001 is 2147483649 as an unsigned value; a signed widening would give -2147483647.
  EXPECT_EQ(2147483649LL, w[2].long_value);
  // The String goes to an instance field of the object, while the three numbers go to static
  // fields.
  EXPECT_FALSE(w[3].is_static);
  EXPECT_FALSE(w[3].string_is_null);
  EXPECT_EQ("Service Pack \xC3\xA8", w[3].string_value);
  EXPECT_FALSE(jni_.exception_pending());
}

// The values sit on both sides of the sign bit: 0x7FFFFFFF reads the same signed or unsigned,
// while 0xFFFFFFFF must arrive as 4294967295 and not as -1.
TEST_F(JavaFields, ThirtyTwoBitValuesWidenWithoutSign) {
  const uint32_t values[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
  JavaFieldWriter fields(jni_.env(), jni_.object());
  for (uint32_t v : values) ASSERT_TRUE(fields.WriteStaticLong("hid", v));
  ASSERT_EQ(6u, jni_.field_writes().size());
  for (std::size_t i = 0; i < 6; ++i) {
    const jlong read = jni_.field_writes()[i].long_value;
    EXPECT_EQ(static_cast<jlong>(values[i]), read);
    EXPECT_GE(read, 0);
    EXPECT_LT(read, jlong{1} << 32);
  }
}

TEST_F(JavaFields, SixtyFourBitValuesStayWhole) {
  JavaFieldWriter fields(jni_.env(), jni_.object());
  // 5000000000 needs more than 32 bits; cut to 32 it would read back as 705032704.
  ASSERT_TRUE(fields.WriteStaticLong64("TotalNumberOfBytes", 5000000000LL));
  // A zero is a value like another: it has to show up as a write of its own.
  ASSERT_TRUE(fields.WriteStaticLong64("FreeBytesAvailable", 0));
  ASSERT_EQ(2u, jni_.field_writes().size());
  EXPECT_EQ(5000000000LL, jni_.field_writes()[0].long_value);
  EXPECT_EQ(0, jni_.field_writes()[1].long_value);
}

TEST_F(JavaFields, AMissingFieldEndsTheWritesAndLeavesTheErrorPending) {
  const std::vector<std::string> order = {"dwMajorVersion", "dwMinorVersion", "dwBuildNumber", "szCSDVersion"};
  for (std::size_t missing = 0; missing < order.size(); ++missing) {
    SCOPED_TRACE(order[missing]);
    // Each round needs a fresh environment, since the pending error and the logs of the round
    // before would spoil the counts.
    FakeJni jni;
    jni.RemoveField(order[missing]);
    EXPECT_EQ(nullptr, WriteVersion(jni.env(), jni.object(), jni.NewString("text")));
    // The fields before the missing one keep their values; none after it is touched.
    std::vector<std::string> written;
    for (const auto& w : jni.field_writes()) written.push_back(w.name);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + missing), written);
    // The failed lookup is counted too. With dwBuildNumber missing (index 2) there are two writes
    // and three lookups.
    EXPECT_EQ(missing + 1, jni.field_lookups().size());
    EXPECT_EQ("java/lang/NoSuchFieldError", jni.pending_error());
    EXPECT_FALSE(jni.called_while_pending());
    // No answer string was made, so the native returned before its NewStringUTF.
    EXPECT_TRUE(jni.answers().empty());
    // The early return still runs the destructor of the characters, which gives back the one
    // string taken.
    EXPECT_EQ(1, jni.takes());
    EXPECT_EQ(1, jni.releases());
    EXPECT_EQ(0, jni.outstanding());
  }
}

TEST_F(JavaFields, AFailedLookupStopsEveryLaterWrite) {
  jni_.RemoveField("dwMinorVersion");
  JavaFieldWriter fields(jni_.env(), jni_.object());
  EXPECT_TRUE(fields.WriteStaticLong("dwMajorVersion", 10));
  EXPECT_FALSE(fields.WriteStaticLong("dwMinorVersion", 0));
  EXPECT_TRUE(fields.failed());
  // These three fields were not removed. The writes fail because the writer remembers the failure,
  // and the lookup count of 2 below shows that it does not ask the JVM again while the error is
  // pending.
  EXPECT_FALSE(fields.WriteStaticLong("dwBuildNumber", 19045));
  EXPECT_FALSE(fields.WriteStaticLong64("TotalNumberOfBytes", 1));
  EXPECT_FALSE(fields.WriteString("szWindowsEdition", "Pro"));
  EXPECT_EQ(2u, jni_.field_lookups().size());
  ASSERT_EQ(1u, jni_.field_writes().size());
  EXPECT_EQ(10, jni_.field_writes()[0].long_value);
  EXPECT_TRUE(jni_.exception_pending());
}

TEST_F(JavaFields, NoCharactersFromTheJvmMeansNoWrites) {
  // The refusal must be set before the native runs, as taking the text is its first step.
  jni_.FailStringTakes();
  EXPECT_EQ(nullptr, WriteVersion(jni_.env(), jni_.object(), jni_.NewString("text")));
  EXPECT_TRUE(jni_.field_writes().empty());
  EXPECT_TRUE(jni_.field_lookups().empty());
  EXPECT_EQ("java/lang/OutOfMemoryError", jni_.pending_error());
}

}  // namespace
