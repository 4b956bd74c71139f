// The JNI half of the shared-memory natives on a fake JNIEnv and real
// System V segments: every string is given back, before the answer is made,
// on every path; a refused field lookup returns null with nothing else
// called while the error is pending.
#include "shamem_jni.h"

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"

// Declared by hand for the last test. The C linkage must match the definitions, or the names would
// not resolve at link time.
extern "C" void sigint_handler(int);
extern "C" void JNICALL Java_quorvane_vx_utils_tarnwick_print(JNIEnv*, jobject);

namespace {

// FakeJni with the class and static field functions the natives call.
class Env {
 public:
  Env() {
    // Starts from a copy of the fake's table, so every function not replaced below still goes to
    // the fake.
    table_ = *fake_.env()->functions;
    table_.GetObjectClass = &GetObjectClass;
    table_.GetStaticFieldID = &GetStaticFieldID;
    table_.SetStaticLongField = &SetStaticLongField;
    table_.NewStringUTF = &NewStringUTF;
    // Must be saved before the table is swapped: read afterwards, it would be the replacement
    // itself, which would then call itself without end.
    original_new_string_ = fake_.env()->functions->NewStringUTF;
    fake_.env()->functions = &table_;
    current_ = this;
  }
  ~Env() { current_ = nullptr; }

  JNIEnv* env() { return fake_.env(); }
  FakeJni& fake() { return fake_; }
  jstring Str(const std::string& s) { return fake_.NewString(s); }

  std::vector<std::string> missing_fields;  // lookups of these fail
  // Field name and value of each static long write, in call order.
  std::vector<std::pair<std::string, jlong>> writes;
  // Counts answers made while a string taken from the JVM had not been given back; the fixture
  // expects 0.
  int answers_with_strings_held = 0;
  // Counts field writes as well as lookups made while an exception was pending.
  int lookups_while_pending = 0;

 private:
  // The address serves only as a non-null token; a null class would make the natives return early.
  static jclass JNICALL GetObjectClass(JNIEnv*, jobject) { return reinterpret_cast<jclass>(&current_->cls_); }
  static jfieldID JNICALL GetStaticFieldID(JNIEnv*, jclass, const char* name, const char* sig) {
    Env* self = current_;
    if (self->fake_.exception_pending()) ++self->lookups_while_pending;
    EXPECT_STREQ("J", sig);
    for (const std::string& m : self->missing_fields) {
      if (m == name) {
        self->fake_.set_exception_pending(true);
        return nullptr;
      }
    }
    self->names_.push_back(name);
    // The id is the one-based position in names_, so the first field gets 1 and no successful
    // lookup looks like the null of a failed one. SetStaticLongField subtracts the 1 again to find
    // the name.
    return reinterpret_cast<jfieldID>(self->names_.size());
  }
  static void JNICALL SetStaticLongField(JNIEnv*, jclass, jfieldID field, jlong value) {
    Env* self = current_;
    if (self->fake_.exception_pending()) ++self->lookups_while_pending;
    self->writes.emplace_back(self->names_.at(reinterpret_cast<size_t>(field) - 1), value);
  }
  static jstring JNICALL NewStringUTF(JNIEnv* env, const char* utf) {
    if (current_->fake_.outstanding() != 0) ++current_->answers_with_strings_held;
    return current_->original_new_string_(env, utf);
  }

  // JNI table entries are plain functions with no room for an object pointer, so they reach their
  // Env through this. Only one Env may therefore be alive at a time.
  static Env* current_;
  FakeJni fake_;
  JNINativeInterface_ table_;
  jstring(JNICALL* original_new_string_)(JNIEnv*, const char*);
  int cls_ = 0;
  std::vector<std::string> names_;
};
Env* Env::current_ = nullptr;

class ShaMemJni : public ::testing::Test {
 protected:
  // A key unique to this process that no segment has.
  int NewKey() {
    static int counter = 0;
    while (true) {
      // The process id fills bits 6 to 27 and the counter bits 0 to 5, below the fixed top bits,
      // so the parts never overlap. Process id 1000 with counter 0 gives 0x5000FA00. The result is
      // positive and within int32_t, as ParseKey demands.
      const int key = 0x50000000 | static_cast<int>((getpid() & 0x3FFFFF) << 6) | (counter++ & 0x3F);
      // Without IPC_CREAT this only looks, so the key is not reserved: the segment appears when a
      // test creates it.
      if (shmget(key, 0, 0) < 0) {
        keys_.push_back(key);
        return key;
      }
    }
  }
  // Removes whatever segments the test left, since System V segments outlive the process. The
  // checks that follow hold for each test of this fixture, so the test bodies do not repeat them.
  void TearDown() override {
    for (int key : keys_) {
      const int id = shmget(key, 0, 0);
      if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
    EXPECT_EQ(0, e_.fake().outstanding());
    EXPECT_EQ(0, e_.fake().mismatched_releases());
    EXPECT_EQ(e_.fake().takes(), e_.fake().releases());
    EXPECT_EQ(0, e_.answers_with_strings_held);
    EXPECT_EQ(0, e_.lookups_while_pending);
  }
  std::string Answer(jstring s) { return FakeJni::Utf8(s); }

  Env e_;
  // Another mere token: the natives hand it on to GetObjectClass, whose replacement ignores it.
  jobject self_ = reinterpret_cast<jobject>(&e_);
  std::vector<int> keys_;
};

TEST_F(ShaMemJni, EveryPathGivesTheStringsBackBeforeAnswering) {
  const std::string key = std::to_string(NewKey());
  // No segment exists for the first key yet, so only the advancing counter makes this one
  // different.
  const std::string missing = std::to_string(NewKey());
  JNIEnv* env = e_.env();
  // The calls run while the table is being built, and braced initialisers are evaluated in order,
  // so each row sees the segment as the rows above left it. Moving "read" below "write" would
  // change its answer from "0text" to "0new". In the "too long" rows the text fits but its NUL
  // does not: "text" needs 5 bytes and gets 4.
  const struct {
    const char* what;
    jstring answer;
    const char* expected;
  } cases[] = {
      {"create", shamem_jni::Create(env, self_, e_.Str(key), 32, e_.Str("text")), "0"},
      {"create again", shamem_jni::Create(env, self_, e_.Str(key), 32, e_.Str("text")), "2"},
      {"create bad key", shamem_jni::Create(env, self_, e_.Str("x1"), 32, e_.Str("text")), "1"},
      {"create null key", shamem_jni::Create(env, self_, nullptr, 32, e_.Str("text")), "1"},
      {"create null value", shamem_jni::Create(env, self_, e_.Str(missing), 32, nullptr), "1"},
      {"create too long", shamem_jni::Create(env, self_, e_.Str(missing), 4, e_.Str("text")), "1"},
      {"read", shamem_jni::Read(env, self_, e_.Str(key), 32), "0text"},
      {"read missing", shamem_jni::Read(env, self_, e_.Str(missing), 32), "4"},
      {"read too large", shamem_jni::Read(env, self_, e_.Str(key), 33), "1"},
      {"read null key", shamem_jni::Read(env, self_, nullptr, 32), "1"},
      {"write", shamem_jni::Write(env, self_, e_.Str(key), 32, e_.Str("new")), "0"},
      {"write missing", shamem_jni::Write(env, self_, e_.Str(missing), 32, e_.Str("new")), "4"},
      {"write too long", shamem_jni::Write(env, self_, e_.Str(key), 3, e_.Str("new")), "1"},
      {"write null value", shamem_jni::Write(env, self_, e_.Str(key), 3, nullptr), "1"},
      {"write null key", shamem_jni::Write(env, self_, nullptr, 3, e_.Str("new")), "1"},
      {"get", shamem_jni::Get(env, self_, 99, e_.Str(key), 32), "0new"},
      {"set", shamem_jni::Set(env, self_, 99, e_.Str(key), 32, e_.Str("set")), "0"},
      {"handle", shamem_jni::GetHandle(env, self_, e_.Str(key), 32), "0"},
      {"handle missing", shamem_jni::GetHandle(env, self_, e_.Str(missing), 32), "4"},
      {"handle null key", shamem_jni::GetHandle(env, self_, nullptr, 32), "1"},
      {"read after set", shamem_jni::Read(env, self_, e_.Str(key), 0), "0set"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Answer(c.answer)) << c.what;

  const int id = shmget(std::stoi(key), 0, 0);
  ASSERT_GE(id, 0);
  // Only the successful create and the successful handle call write a field; the refused calls
  // must leave both fields alone.
  ASSERT_EQ(2u, e_.writes.size());
  EXPECT_EQ("hid", e_.writes[0].first);
  EXPECT_EQ(id, e_.writes[0].second);
  EXPECT_EQ("hidtmp", e_.writes[1].first);
  EXPECT_EQ(id, e_.writes[1].second);

  EXPECT_EQ("0", Answer(shamem_jni::Free(env, self_, id)));
  // The id no longer exists, and whether the system reports EINVAL or EIDRM, a removal answers "1"
  // for it.
  EXPECT_EQ("1", Answer(shamem_jni::Free(env, self_, id)));
  EXPECT_EQ("4", Answer(shamem_jni::Read(env, self_, e_.Str(key), 0)));
}

TEST_F(ShaMemJni, AMissingHidReturnsNullAndRemovesTheNewSegment) {
  e_.missing_fields = {"hid"};
  const int key = NewKey();
  // Create looks the field up only after the segment is made and filled, so it has to undo that
  // work when the lookup fails.
  EXPECT_EQ(nullptr, shamem_jni::Create(e_.env(), self_, e_.Str(std::to_string(key)), 16, e_.Str("v")));
  EXPECT_TRUE(e_.fake().exception_pending());
  EXPECT_FALSE(e_.fake().called_while_pending());
  EXPECT_TRUE(e_.writes.empty());
  EXPECT_LT(shmget(key, 0, 0), 0);
}

TEST_F(ShaMemJni, AMissingHidtmpReturnsNullAndKeepsTheSegment) {
  const int key = NewKey();
  EXPECT_EQ("0", Answer(shamem_jni::Create(e_.env(), self_, e_.Str(std::to_string(key)), 16, e_.Str("v"))));
  // Set only after the create, which needs its own field lookup to succeed.
  e_.missing_fields = {"hidtmp"};
  EXPECT_EQ(nullptr, shamem_jni::GetHandle(e_.env(), self_, e_.Str(std::to_string(key)), 16));
  EXPECT_TRUE(e_.fake().exception_pending());
  EXPECT_FALSE(e_.fake().called_while_pending());
  EXPECT_EQ(1u, e_.writes.size());  // only the hid of the create
  // GetHandle did not make the segment, so its failure must not remove it.
  EXPECT_GE(shmget(key, 0, 0), 0);
}

// What a function writes to file descriptor 1.
template <typename F>
std::string Stdout(F f) {
  int fds[2];
  EXPECT_EQ(0, pipe(fds));
  const int saved = dup(1);
  dup2(fds[1], 1);
  // The pipe is read only after f returns, so its output must fit in the pipe's buffer or the
  // write would block. Output held in a stdio buffer would be missed, but the functions tested
  // here call write(2) directly.
  f();
  dup2(saved, 1);
  close(saved);
  // With descriptor 1 restored, this is the last write end. Left open, it would keep the read loop
  // below waiting for an end of file that never comes.
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;) out.append(buf, n);
  close(fds[0]);
  return out;
}

TEST(PlainEntries, WriteTheirTextsToStandardOutput) {
  // Called as a plain function with no signal raised; the handler ignores its argument, so the 2
  // has no effect.
  EXPECT_EQ("Operazione non interrompibile.\n", Stdout([] { sigint_handler(2); }));
  // Null arguments will do, because the function uses neither of them.
  EXPECT_EQ("ci siamo??\r\n", Stdout([] { Java_quorvane_vx_utils_tarnwick_print(nullptr, nullptr); }));
}

}  // namespace
