// The shared-memory natives under Wine, on mappings with names of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dll_natives.h"
#include "fake_jni.h"

namespace {

using Create = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jlong, jstring);
using Read = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jlong);
using Write = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jlong, jstring);
using Get = jstring(JNICALL*)(JNIEnv*, jobject, jlong, jstring, jlong);
using Set = jstring(JNICALL*)(JNIEnv*, jobject, jlong, jstring, jlong, jstring);
using Free = jstring(JNICALL*)(JNIEnv*, jobject, jlong);

// Calls the six shared-memory natives of the DLL through a fake JNI environment and checks their
// answers against what Windows itself shows of the mapping. An answer is text that starts with a
// status digit; a successful read puts the mapping's text after its "0". Creation hands the handle
// over by writing the field hid, which Hid() picks up for the calls that work by handle, while the
// others find the mapping by name. A mapping lives only as long as some handle to it is open, so
// the order of creating, using and freeing decides what each test can see.
class SharedMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    create_ = dll_.Bind<Create>("ShaMemCreate");
    read_ = dll_.Bind<Read>("ShaMemRead");
    write_ = dll_.Bind<Write>("ShaMemWrite");
    get_ = dll_.Bind<Get>("ShaMemGet");
    set_ = dll_.Bind<Set>("ShaMemSet");
    free_ = dll_.Bind<Free>("ShaMemFree");
    // A missing export has to stop here: a fatal failure in SetUp keeps the test body from
    // running, so no test calls through a null pointer.
    for (void* native : {reinterpret_cast<void*>(create_), reinterpret_cast<void*>(read_),
                         reinterpret_cast<void*>(write_), reinterpret_cast<void*>(get_), reinterpret_cast<void*>(set_),
                         reinterpret_cast<void*>(free_)}) {
      ASSERT_NE(nullptr, native);
    }
    char name[64];
    // The process id keeps parallel runs apart. Tests of one process that start within the same
    // tick get the same name, so a handle left open by one could answer for the next.
    std::snprintf(name, sizeof(name), "TarnwickTest_%lu_%lu", GetCurrentProcessId(), GetTickCount());
    name_ = name;
  }
  void TearDown() override { ExpectStringsGivenBack(jni_); }

  std::string CreateMapping(const std::string& name, jlong size, const std::string& value) {
    return AnswerText(jni_, create_(jni_.env(), jni_.object(), jni_.NewString(name), size, jni_.NewString(value)));
  }
  // The size passed is 0 and the reads still answer the whole text, so a read does not depend on
  // it.
  std::string ReadMapping(const std::string& name) {
    return AnswerText(jni_, read_(jni_.env(), jni_.object(), jni_.NewString(name), 0));
  }
  std::string WriteMapping(const std::string& name, jlong size, const std::string& value) {
    return AnswerText(jni_, write_(jni_.env(), jni_.object(), jni_.NewString(name), size, jni_.NewString(value)));
  }
  // The name and the size are deliberately wrong: the tests expect the text behind the handle,
  // which shows that neither takes part.
  std::string GetText(jlong handle) {
    return AnswerText(jni_, get_(jni_.env(), jni_.object(), handle, jni_.NewString("any name"), 12345));
  }
  // Here the name is ignored as well, but the size counts: it limits the text and says how many
  // bytes are zeroed.
  std::string SetText(jlong handle, jlong size, const std::string& value) {
    return AnswerText(jni_, set_(jni_.env(), jni_.object(), handle, jni_.NewString("any name"), size,
                                 jni_.NewString(value)));
  }
  std::string FreeHandle(jlong handle) { return AnswerText(jni_, free_(jni_.env(), jni_.object(), handle)); }

  // The value of the last write of hid; -1 when there was none.
  jlong Hid() const {
    // Every write is walked and the last one wins, so after a second creation this is the newer
    // handle. -1 cannot be mistaken for one, since a handle is widened without sign.
    jlong hid = -1;
    for (const FakeJni::FieldWrite& w : jni_.field_writes()) {
      if (w.name == "hid") hid = w.long_value;
    }
    return hid;
  }
  // The bytes of the named mapping, seen through a view of this test.
  std::string Bytes(const std::string& name, std::size_t count) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    if (mapping == nullptr) return "<none>";
    const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    // The bytes are copied by count, not up to a NUL, so that zeroed tails can be compared; count
    // must stay within the view. The copy is made before the view goes away.
    std::string bytes = view != nullptr ? std::string(view, count) : "<no view>";
    if (view != nullptr) UnmapViewOfFile(view);
    CloseHandle(mapping);
    return bytes;
  }

  TarnwickDll dll_;
  FakeJni jni_;
  Create create_ = nullptr;
  Read read_ = nullptr;
  Write write_ = nullptr;
  Get get_ = nullptr;
  Set set_ = nullptr;
  Free free_ = nullptr;
  std::string name_;
};

TEST_F(SharedMemory, CreateReadGetAndFree) {
  ASSERT_EQ("0", CreateMapping(name_, 256, "prima"));
  const jlong hid = Hid();
  ASSERT_GT(hid, 0);
  EXPECT_LT(hid, jlong{1} << 32);  // widened without sign
  // The explicit length keeps the NULs of the literal: five letters and three zero bytes make 8.
  EXPECT_EQ(std::string("prima\0\0\0", 8), Bytes(name_, 8));
  EXPECT_EQ("0prima", ReadMapping(name_));
  EXPECT_EQ("0prima", GetText(hid));

  // The name is taken while the handle is open; the first text stays.
  EXPECT_EQ("4", CreateMapping(name_, 256, "seconda"));
  // The refused creation has not replaced the handle in hid, so the caller can still free the
  // first mapping.
  EXPECT_EQ(hid, Hid());
  EXPECT_EQ("0prima", ReadMapping(name_));

  EXPECT_EQ("0", FreeHandle(hid));
  // Closing this one handle removes the name, which also shows that the earlier reads and the
  // refused creation left no handle of their own open.
  EXPECT_EQ("4", ReadMapping(name_));
  EXPECT_EQ("1", WriteMapping(name_, 16, "x"));
  // The name is free again.
  ASSERT_EQ("0", CreateMapping(name_, 16, "terza"));
  EXPECT_EQ("0terza", ReadMapping(name_));
  // Hid() is asked again because the second creation wrote a new handle.
  EXPECT_EQ("0", FreeHandle(Hid()));
}

TEST_F(SharedMemory, AShorterTextReplacesALongerOne) {
  ASSERT_EQ("0", CreateMapping(name_, 64, "un testo lungo"));
  const jlong hid = Hid();
  EXPECT_EQ("0", WriteMapping(name_, 64, "breve"));
  EXPECT_EQ("0breve", ReadMapping(name_));
  // The old text had 14 bytes: 5 now hold "breve" and the other 9 must be zero, not the rest of
  // the longer text.
  EXPECT_EQ(std::string("breve\0\0\0\0\0\0\0\0\0", 14), Bytes(name_, 14));
  EXPECT_EQ("0", SetText(hid, 64, "b"));
  EXPECT_EQ("0b", GetText(hid));
  EXPECT_EQ(std::string("b\0\0\0\0\0", 6), Bytes(name_, 6));
  // Only the first size bytes are zeroed: a smaller size leaves the rest.
  EXPECT_EQ("0", SetText(hid, 64, "un testo lungo"));
  EXPECT_EQ("0", SetText(hid, 3, "xy"));
  EXPECT_EQ("0xy", GetText(hid));
  // Bytes 0 to 2 were zeroed and then hold "xy" and its NUL; bytes 3 to 7 still hold "testo" from
  // the text before.
  EXPECT_EQ(std::string("xy\0testo", 8), Bytes(name_, 8));
  EXPECT_EQ("0", FreeHandle(hid));
}

TEST_F(SharedMemory, SizeIsItsLowThirtyTwoBits) {
  // 2^32 + 64 makes a mapping of 64 bytes.
  ASSERT_EQ("0", CreateMapping(name_, (jlong{1} << 32) + 64, "alto"));
  const jlong hid = Hid();
  EXPECT_EQ("0alto", ReadMapping(name_));
  // The low half is 16, enough for the five letters and their NUL; the 7 in the high half has no
  // effect.
  EXPECT_EQ("0", WriteMapping(name_, (jlong{7} << 32) + 16, "basso"));
  EXPECT_EQ("0basso", GetText(hid));
  // 2^32 alone is a size of 0, which no text fits.
  EXPECT_EQ("6", WriteMapping(name_, jlong{1} << 32, "x"));
  EXPECT_EQ("0basso", GetText(hid));
  EXPECT_EQ("0", FreeHandle(hid));
}

TEST_F(SharedMemory, TextsThatDoNotFitAreRefusedUntouched) {
  ASSERT_EQ("0", CreateMapping(name_, 16, "fisso"));
  const jlong hid = Hid();
  // A value must be shorter than the size: its NUL has to fit.
  EXPECT_EQ("6", WriteMapping(name_, 5, "12345"));
  EXPECT_EQ("6", SetText(hid, 5, "12345"));
  // Five letters and the NUL are exactly 6 bytes, the smallest size that takes this value.
  EXPECT_EQ("0", WriteMapping(name_, 6, "12345"));
  // A size beyond the view would zero past its end.
  EXPECT_EQ("6", WriteMapping(name_, 1 << 20, "x"));
  EXPECT_EQ("6", SetText(hid, 1 << 20, "x"));
  // The first 0 is the status and "12345" the text, so the two refused calls before this changed
  // nothing.
  EXPECT_EQ("012345", GetText(hid));
  // Creating with a value that does not fit makes nothing.
  const std::string other = name_ + "_b";
  EXPECT_EQ("6", CreateMapping(other, 4, "1234"));
  EXPECT_EQ("4", ReadMapping(other));
  EXPECT_EQ("0", FreeHandle(hid));
}

TEST_F(SharedMemory, ReadAnswersHoldAtMost510TextBytes) {
  ASSERT_EQ("0", CreateMapping(name_, 4096, std::string(510, 'a')));
  const jlong hid = Hid();
  EXPECT_EQ("0" + std::string(510, 'a'), ReadMapping(name_));
  // The limit of 510 belongs to reading, not to storing: a text of 511 bytes is written without
  // complaint, and only the reads that follow answer 6.
  EXPECT_EQ("0", SetText(hid, 4096, std::string(511, 'b')));
  EXPECT_EQ("6", ReadMapping(name_));
  EXPECT_EQ("6", GetText(hid));
  EXPECT_EQ("0", FreeHandle(hid));
}

TEST_F(SharedMemory, AMappingWithoutAnyZeroByteIsNeverReadPastItsView) {
  // Filled to the last byte by another writer: no text ends inside it.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name_.c_str());
  ASSERT_NE(nullptr, mapping);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(nullptr, view);
  // 4096 bytes fill the page completely. With a smaller mapping the zero bytes at the end of its
  // page would end the text, and the test would prove nothing.
  memset(view, 'z', 4096);
  UnmapViewOfFile(view);
  EXPECT_EQ("6", ReadMapping(name_));
  // The handle goes through uintptr_t so that it is widened without sign, as hid is. The mapping
  // belongs to this test, which closes it itself.
  EXPECT_EQ("6", GetText(static_cast<jlong>(reinterpret_cast<uintptr_t>(mapping))));
  CloseHandle(mapping);
}

TEST_F(SharedMemory, OnlyTheCommittedPagesOfAReservedMappingAreTouched) {
  // Another writer's mapping of 64 KiB, made with SEC_RESERVE: its pages are
  // reserved until a view commits them.
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, 65536, name_.c_str());
  ASSERT_NE(nullptr, mapping);
  const jlong handle = static_cast<jlong>(reinterpret_cast<uintptr_t>(mapping));
  // The name and the handle are both valid here, but no page is committed, so touching the view
  // would fault; all four calls must answer 6 instead.
  EXPECT_EQ("6", ReadMapping(name_));
  EXPECT_EQ("6", WriteMapping(name_, 16, "abc"));
  EXPECT_EQ("6", GetText(handle));
  EXPECT_EQ("6", SetText(handle, 16, "abc"));

  // The first page committed, with a text in it.
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(nullptr, view);
  // Committing through one view commits the page for the mapping itself, so it stays usable after
  // this view is unmapped. Only the first of the 16 pages is committed.
  ASSERT_NE(nullptr, VirtualAlloc(view, 4096, MEM_COMMIT, PAGE_READWRITE));
  std::memcpy(view, "primo", 6);
  UnmapViewOfFile(view);
  EXPECT_EQ("0primo", ReadMapping(name_));
  // 4097 bytes would reach one byte into the second page, which is still only reserved; 4096,
  // tried below, ends exactly with the first.
  EXPECT_EQ("6", WriteMapping(name_, 4097, "abc"));
  EXPECT_EQ("0primo", GetText(handle));
  EXPECT_EQ("0", WriteMapping(name_, 4096, "secondo"));
  EXPECT_EQ("0secondo", GetText(handle));
  CloseHandle(mapping);
}

TEST_F(SharedMemory, HandlesThatAreNoMapping) {
  // A handle of this process with no mapping behind it.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, event);
  const jlong not_a_mapping = static_cast<jlong>(reinterpret_cast<uintptr_t>(event));
  EXPECT_EQ("7", GetText(not_a_mapping));
  EXPECT_EQ("7", SetText(not_a_mapping, 8, "x"));
  // Freeing closes whatever handle it is given, mapping or not, so the test does not close the
  // event itself.
  EXPECT_EQ("0", FreeHandle(not_a_mapping));
  // Closed already.
  EXPECT_EQ("1", FreeHandle(not_a_mapping));
  EXPECT_EQ("7", GetText(not_a_mapping));
  EXPECT_EQ("1", FreeHandle(0));
}

TEST_F(SharedMemory, TheHighHalfOfAHandleIsIgnored) {
  ASSERT_EQ("0", CreateMapping(name_, 32, "alto"));
  const jlong hid = Hid();
  EXPECT_EQ("0alto", GetText(hid | (jlong{0x12345678} << 32)));
  // Bit 40 lies above the 32 bits in use, so this closes the real handle; the read by name below
  // confirms that the mapping is gone.
  EXPECT_EQ("0", FreeHandle(hid | (jlong{1} << 40)));
  EXPECT_EQ("4", ReadMapping(name_));
}

TEST_F(SharedMemory, TextBytesAreNotConverted) {
  ASSERT_EQ("0", CreateMapping(name_, 16, "\xC3\xA8"));
  // The two bytes are one letter in UTF-8. Any conversion to a code page would change them or
  // their number.
  EXPECT_EQ(std::string("\xC3\xA8\0", 3), Bytes(name_, 3));
  EXPECT_EQ("0\xC3\xA8", ReadMapping(name_));
  EXPECT_EQ("0", FreeHandle(Hid()));
}

// The peer half of the next test, in a second process: it reads the text by
// name and answers with one of its own. Run alone, it has no peer.
TEST_F(SharedMemory, PeerProcess) {
  char name[64];
  // Without the variable the result is 0 and the test is skipped, so an ordinary run of all tests
  // passes over it.
  if (GetEnvironmentVariableA("TARNWICK_SHAMEM_PEER", name, sizeof(name)) == 0) GTEST_SKIP() << "no peer";
  EXPECT_EQ("0dal primo processo", ReadMapping(name));
  EXPECT_EQ("0", WriteMapping(name, 64, "dal secondo"));
}

TEST_F(SharedMemory, AnotherProcessReadsAndWritesByName) {
  ASSERT_EQ("0", CreateMapping(name_, 64, "dal primo processo"));
  const jlong hid = Hid();
  // Set before the peer starts, because a process gets its environment when it is created. The
  // handle stays open meanwhile, or the peer would find no mapping under the name.
  ASSERT_TRUE(SetEnvironmentVariableA("TARNWICK_SHAMEM_PEER", name_.c_str()));
  EXPECT_EQ(0, RunThisProgram("--gtest_filter=SharedMemory.PeerProcess"));
  // A null value removes the variable, so that PeerProcess is still skipped if it runs later in
  // this process.
  SetEnvironmentVariableA("TARNWICK_SHAMEM_PEER", nullptr);
  // A skipped test does not fail a run, so the result of the peer alone would not prove that it
  // did its work; this text does.
  EXPECT_EQ("0dal secondo", GetText(hid));
  EXPECT_EQ("0", FreeHandle(hid));
}

TEST_F(SharedMemory, AMissingHidFieldLeavesNoMapping) {
  jni_.RemoveField("hid");
  EXPECT_EQ(nullptr, create_(jni_.env(), jni_.object(), jni_.NewString(name_), 16, jni_.NewString("x")));
  EXPECT_EQ("java/lang/NoSuchFieldError", jni_.pending_error());
  EXPECT_TRUE(jni_.answers().empty());
  // Without the field the caller never learns the handle and could not free it, so the native has
  // to close the mapping before it returns.
  EXPECT_EQ("<none>", Bytes(name_, 1));
}

TEST_F(SharedMemory, NullStringsAreRefusedWithoutReachingTheJvm) {
  const jstring name = jni_.NewString(name_);
  const jstring value = jni_.NewString("x");
  EXPECT_EQ("6", AnswerText(jni_, create_(jni_.env(), jni_.object(), nullptr, 16, value)));
  EXPECT_EQ("6", AnswerText(jni_, create_(jni_.env(), jni_.object(), name, 16, nullptr)));
  EXPECT_EQ("<none>", Bytes(name_, 1));
  EXPECT_TRUE(jni_.field_writes().empty());
  EXPECT_EQ("6", AnswerText(jni_, read_(jni_.env(), jni_.object(), nullptr, 16)));
  EXPECT_EQ("6", AnswerText(jni_, write_(jni_.env(), jni_.object(), nullptr, 16, value)));

  ASSERT_EQ("0", CreateMapping(name_, 16, "resta"));
  const jlong hid = Hid();
  EXPECT_EQ("6", AnswerText(jni_, write_(jni_.env(), jni_.object(), name, 16, nullptr)));
  // The 6 comes from the null value, not from the null name: the same call with a value succeeds
  // below.
  EXPECT_EQ("6", AnswerText(jni_, set_(jni_.env(), jni_.object(), hid, nullptr, 16, nullptr)));
  // ShaMemGet and ShaMemSet take no name at all.
  EXPECT_EQ("0resta", AnswerText(jni_, get_(jni_.env(), jni_.object(), hid, nullptr, 0)));
  EXPECT_EQ("0", AnswerText(jni_, set_(jni_.env(), jni_.object(), hid, nullptr, 16, value)));
  EXPECT_EQ("0x", GetText(hid));
  EXPECT_EQ("0", FreeHandle(hid));
}

}  // namespace
