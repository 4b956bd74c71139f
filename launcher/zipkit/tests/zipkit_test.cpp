/*
 * Builds archives in memory, feeds them to the kit, and compares the answer code, the recorded
 * callbacks and the files on disk with what a test or table row expects. The `Kit` fixture owns a
 * scratch folder and a `Calls` record, which the callbacks reach through `g_calls`. The usual path
 * is Build, Archive, Extract or List, then a look at `calls` and `Tree(Dest())`. Loops over a
 * table have to reset folder and record between rows, or files and counts carry over. Failing
 * writes come from `FullDisk`, and cases that could block run in a forked child through `InChild`.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "zip_builder.h"
#include "zipkit.h"
#include "zipkit_internal.h"

namespace {

using ziptest::Build;
using ziptest::Dir;
using ziptest::Entry;
using ziptest::File;
using ziptest::Noise;
using ziptest::ScratchDir;
using ziptest::Symlink;
using ziptest::Tree;

// What the kit told its callbacks during one call.
struct Calls {
  // Text from successive `print` calls is joined without separators, so a test can search for a
  // message even when the kit hands it over in pieces.
  std::string printed;
  std::vector<std::string> serviced;
  std::vector<std::string> listed;
  std::vector<char> kinds;
  std::vector<char> encrypted_marks;
  int sounds = 0;
  // The default of -1 can't equal a count of calls, so the service answers 0 throughout unless a
  // test sets this.
  int stop_after = -1;  // service answers 1 at this call (1-based)
  // What `Replace` answers when asked about an existing file: 1 lets the new file in, 0 keeps the
  // old one.
  int replace_answer = 1;
  int replaced = 0;
};
// The callbacks carry no context argument, so the current record is reached through this pointer.
// It is set only between `SetUp` and `TearDown`; a callback that runs outside that span
// dereferences null.
Calls* g_calls = nullptr;

// Takes the text by its length and doesn't count on a terminating NUL. Answering `len` tells the
// caller that the whole piece was taken.
uint32_t Print(const char* text, uint32_t len) {
  g_calls->printed.append(text, len);
  return len;
}
int Replace(const char*) {
  ++g_calls->replaced;
  return g_calls->replace_answer;
}
void Sound() { ++g_calls->sounds; }
void Message(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char* name,
             const char*, uint32_t, char encrypted, char kind) {
  g_calls->listed.push_back(name);
  g_calls->kinds.push_back(kind);
  g_calls->encrypted_marks.push_back(encrypted);
}
// Records the path before it compares, so the count includes the current call: with `stop_after` 2
// the second call answers 1 and both paths are in the record.
int Service(const char* path, uint32_t) {
  g_calls->serviced.push_back(path);
  return static_cast<int>(g_calls->serviced.size()) == g_calls->stop_after ? 1 : 0;
}

ZipKitCallbacks AllCallbacks() {
  ZipKitCallbacks cb = {};
  cb.print = Print;
  cb.sound = Sound;
  cb.replace = Replace;
  cb.message = Message;
  cb.service = Service;
  return cb;
}

class Kit : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }

  // Writes over a file of the same name, so a loop that keeps its scratch folder can reuse
  // "a.zip". Some tests rely on that default name, either to find the archive again or to list
  // what the scratch folder may hold.
  std::string Archive(const std::string& bytes, const std::string& name = "a.zip") {
    const std::string path = dir->Path(name);
    ziptest::WriteFile(path, bytes);
    return path;
  }
  // The folder isn't made here or in `SetUp`. The kit creates it, and a test that plants something
  // in it first has to make it itself.
  std::string Dest() const { return dir->Path("dest"); }

  // Extracts with this fixture's defaults, working on a copy of the caller's options. `dir_mode` 0
  // is turned into 1, so a test of junked paths has to call the kit directly. `overwrite` is
  // remapped too: -1 becomes 0 (keep), anything else, the zero default included, becomes 1. The
  // local `dest` must live until the call returns, since the options hold only a pointer to its
  // text.
  int Extract(const std::string& archive, ZipKitOptions options = {}) {
    options.archive = archive.c_str();
    const std::string dest = Dest();
    options.dest_dir = dest.c_str();
    if (options.dir_mode == 0) options.dir_mode = 1;
    options.overwrite = options.overwrite == -1 ? 0 : 1;
    ZipKitCallbacks cb = AllCallbacks();
    return ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &cb);
  }

  // `cb` is filled here, so callers may pass it uninitialised, and it is handed back because the
  // kit stores the archive's totals in it. No destination is set, as a listing writes no files.
  int List(const std::string& archive, ZipKitCallbacks* cb) {
    ZipKitOptions options = {};
    options.verbose_list = 1;
    options.dir_mode = 1;
    options.archive = archive.c_str();
    *cb = AllCallbacks();
    return ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, cb);
  }

  // Maps each path below the destination to its content. `Tree` ends folder names with a slash,
  // and those get the marker "<dir>", so one comparison covers names, kinds and bytes together.
  std::map<std::string, std::string> Extracted() const {
    std::map<std::string, std::string> files;
    for (const std::string& rel : Tree(Dest())) {
      std::string data;
      if (rel.back() == '/') {
        files[rel] = "<dir>";
      } else {
        EXPECT_TRUE(ziptest::ReadFile(Dest() + "/" + rel, &data)) << rel;
        files[rel] = data;
      }
    }
    return files;
  }

  // A new scratch folder and a clean record, for each case of a table.
  void Fresh() {
    // Paths taken from `Dest()` or `dir->Path()` before this call still name the old folder, so
    // compute them afterwards. The record is assigned in place and not replaced by another object,
    // which keeps `g_calls` valid.
    dir = std::make_unique<ScratchDir>();
    calls = Calls{};
  }

  std::unique_ptr<ScratchDir> dir = std::make_unique<ScratchDir>();
  Calls calls;
};

// Each layout that common tools write, extracted byte for byte.
TEST_F(Kit, ExtractsEveryLayoutCommonToolsWrite) {
  // 1,024,000 bytes: 716,800 of noise, then 307,200 of a single letter, so one member has both a
  // varied part and a long run that deflate shrinks to very little.
  const std::string big = Noise(700 * 1024, 1) + std::string(300 * 1024, 'z');
  Entry descriptor = File("dd/deflated.bin", big);
  descriptor.descriptor = true;
  // Stored data have no end mark of their own, unlike a deflate stream. With the sizes behind the
  // data in a descriptor, the reader has to take the length from the central directory.
  Entry stored_descriptor = File("dd/stored.txt", "stored with a descriptor", 0);
  stored_descriptor.descriptor = true;
  Entry zip64 = File("z64/member.bin", big);
  zip64.zip64 = true;
  Entry zip64_descriptor = File("z64/descriptor.txt", "zip64 and a descriptor");
  zip64_descriptor.zip64 = true;
  zip64_descriptor.descriptor = true;
  // `expected` also lists parent folders that have no entry of their own, such as "dd/" for
  // "dd/deflated.bin": the kit has to make them on the way to the file.
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    ziptest::Layout layout;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"stored and deflated",
       {File("s.txt", "plain", 0), File("d.txt", std::string(5000, 'a'))},
       {},
       {{"s.txt", "plain"}, {"d.txt", std::string(5000, 'a')}}},
      {"data descriptors",
       {descriptor, stored_descriptor},
       {},
       {{"dd/", "<dir>"}, {"dd/deflated.bin", big}, {"dd/stored.txt", "stored with a descriptor"}}},
      {"ZIP64 fields and end record",
       {zip64, zip64_descriptor},
       {true, "", ""},
       {{"z64/", "<dir>"}, {"z64/member.bin", big}, {"z64/descriptor.txt", "zip64 and a descriptor"}}},
      {"directories, empty members, UTF-8 names",
       {Dir("empty/"), Dir("a/"), File("a/b/c/deep.txt", "deep"), File("a/zero", ""), File("a/zero0", "", 0),
        File("a/\xc3\xa8 caff\xc3\xa8.txt", "utf")},
       {},
       {{"empty/", "<dir>"}, {"a/", "<dir>"}, {"a/b/", "<dir>"}, {"a/b/c/", "<dir>"},
        {"a/b/c/deep.txt", "deep"}, {"a/zero", ""}, {"a/zero0", ""}, {"a/\xc3\xa8 caff\xc3\xa8.txt", "utf"}}},
      {"comment and a stub in front",
       {File("x.txt", "x")},
       {false, "a comment with PK\x05\x06 inside", std::string(1000, 'M')},
       {{"x.txt", "x"}}},
      {"members of folders in turn",
       {File("a/1", "1"), File("b/2", "2"), File("a/3", "3"), File("a/b/4", "4"), File("c/5", "5"),
        File("a/b/6", "6"), File("7", "7")},
       {},
       {{"a/", "<dir>"}, {"b/", "<dir>"}, {"c/", "<dir>"}, {"a/b/", "<dir>"}, {"a/1", "1"}, {"b/2", "2"},
        {"a/3", "3"}, {"a/b/4", "4"}, {"c/5", "5"}, {"a/b/6", "6"}, {"7", "7"}}},
      {"directory in another order than the members",
       {File("one", Noise(3000, 8)), File("two", "2", 0), File("three", std::string(4000, '3'))},
       {false, "", "stub", true},
       {{"one", Noise(3000, 8)}, {"two", "2"}, {"three", std::string(4000, '3')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    calls = Calls{};
    const std::string archive = Archive(Build(c.entries, c.layout));
    EXPECT_EQ(kZipOk, Extract(archive)) << calls.printed;
    EXPECT_EQ(c.expected, Extracted());
    size_t files = 0;
    // Adds 1 for a name that doesn't end in a slash and 0 for a folder entry, so {Dir("a/"),
    // File("a/zero", "")} counts as 1.
    for (const Entry& e : c.entries) files += e.name.back() != '/';
    // One service call (and one sound) per file member, none per directory.
    EXPECT_EQ(files, calls.serviced.size());
    EXPECT_EQ(static_cast<int>(files), calls.sounds);
  }
}

TEST_F(Kit, ServiceGetsTheOutputPathOfEachFileInOrder) {
  const std::string archive = Archive(Build({File("one.txt", "1"), Dir("d/"), File("d/two.txt", "2")}));
  ASSERT_EQ(kZipOk, Extract(archive));
  // The path handed over is the full output path, destination included, and not the name stored in
  // the archive. The folder entry "d/" between the two files leaves no trace in the list.
  EXPECT_EQ((std::vector<std::string>{Dest() + "/one.txt", Dest() + "/d/two.txt"}), calls.serviced);
}

TEST_F(Kit, ListingCountsDirectoriesAndFillsTotals) {
  std::vector<Entry> entries = {Dir("d/"), File("d/a.txt", std::string(1000, 'a')), File("b.txt", "bb", 0),
                                Symlink("l", "d/a.txt")};
  // Bit 0 of a ZIP member's flags marks it as encrypted. A listing needs only the directory, so
  // the member still counts in the totals and merely gets the mark 'E'.
  entries[1].flags = 1;  // listed all the same
  for (bool zip64_end : {false, true}) {
    SCOPED_TRACE(zip64_end);
    calls = Calls{};
    const std::string bytes = Build(entries, {zip64_end, "note", ""});
    ZipKitCallbacks cb;
    ASSERT_EQ(kZipOk, List(Archive(bytes), &cb));
    EXPECT_EQ(4u, cb.member_count);
    // 1000 bytes of "a", 2 of "bb" and 7 for the link, whose data are its target "d/a.txt"; the
    // folder adds nothing. 1000 + 2 + 7 = 1009.
    EXPECT_EQ(1009u, cb.total_uncompressed);
    EXPECT_EQ(4u, cb.comment_length);
    // A loose bound on purpose: the long run of one letter makes up nearly all the data, while the
    // exact deflated size depends on the compressor that built the archive.
    EXPECT_GT(cb.compression_factor, 50);
    EXPECT_EQ((std::vector<std::string>{"d/", "d/a.txt", "b.txt", "l"}), calls.listed);
    EXPECT_EQ((std::vector<char>{'d', '-', '-', 'l'}), calls.kinds);
    EXPECT_EQ((std::vector<char>{' ', 'E', ' ', ' '}), calls.encrypted_marks);
    EXPECT_TRUE(calls.serviced.empty());
    // Neither a file nor a folder with content may stand at the destination path, since listing
    // must not write there.
    EXPECT_FALSE(ziptest::ReadFile(Dest(), nullptr) || !Tree(Dest()).empty());
  }
}

// Calls the kit directly because `Extract` passes no name lists. "c.txt" is in both lists and
// isn't written, so exclusion wins over inclusion. Case counts as well: "A.TXT" doesn't select
// "a.txt", and a call that selects nothing answers `kZipNoMatch`.
TEST_F(Kit, IncludeAndExcludeListsSelectByExactName) {
  const std::string archive = Archive(Build({File("a.txt", "a"), File("b.txt", "b"), File("c.txt", "c")}));
  ZipKitOptions options = {};
  const std::string dest = Dest();
  options.archive = archive.c_str();
  options.dest_dir = dest.c_str();
  options.dir_mode = 1;
  options.overwrite = 1;
  ZipKitCallbacks cb = AllCallbacks();
  const char* include[] = {"a.txt", "c.txt"};
  const char* exclude[] = {"c.txt"};
  EXPECT_EQ(kZipOk, ZipKitProcessArchive(2, include, 1, exclude, &options, &cb));
  EXPECT_EQ((std::set<std::string>{"a.txt"}), Tree(dest));
  const char* none[] = {"A.TXT"};
  EXPECT_EQ(kZipNoMatch, ZipKitProcessArchive(1, none, 0, nullptr, &options, &cb));
}

// The question is put only when `overwrite` is off and `ask_overwrite` is on; the `questions`
// column checks that it isn't asked in the other rows. Keeping the old file is a normal outcome,
// so each row answers `kZipOk`.
TEST_F(Kit, OverwriteSwitchesAndReplaceQuestion) {
  const std::string archive = Archive(Build({File("f.txt", "new")}));
  struct Case {
    int overwrite;
    int ask;
    int answer;
    const char* expected;
    int questions;
  } cases[] = {
      {1, 0, 0, "new", 0},
      {0, 0, 0, "old and longer", 0},
      {0, 1, 1, "new", 1},
      {0, 1, 0, "old and longer", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.overwrite << c.ask << c.answer);
    calls = Calls{};
    calls.replace_answer = c.answer;
    // Only the destination is cleared, not the whole scratch folder, because `archive` was built
    // once before the loop and has to stay readable.
    ziptest::RemoveTree(Dest());
    mkdir(Dest().c_str(), 0755);
    // The old content is longer than the member on purpose. If the kit wrote over it without
    // truncating, the file would read "new and longer" and the comparison would catch it.
    ziptest::WriteFile(Dest() + "/f.txt", "old and longer");
    ZipKitOptions options = {};
    options.overwrite = c.overwrite ? 1 : -1;
    options.ask_overwrite = c.ask;
    EXPECT_EQ(kZipOk, Extract(archive, options));
    std::string data;
    ASSERT_TRUE(ziptest::ReadFile(Dest() + "/f.txt", &data));
    EXPECT_EQ(c.expected, data);
    EXPECT_EQ(c.questions, calls.replaced);
  }
}

// Hostile names: each lands below the destination or is not extracted, and
// nothing appears anywhere else in the scratch folder.
TEST_F(Kit, HostileNamesStayInsideTheDestination) {
  // Taken from the scratch folder, so a kit that honoured the absolute name would write where the
  // check of that folder sees it. The table expects the same path without its leading slash below
  // the destination. No `Fresh()` in the loop, or this path would name an old folder.
  const std::string abs = dir->Path("outside/abs.txt");
  // The rows show the rules. Parts ".." are dropped, not resolved against the part before:
  // "a/../../../outside/mid.txt" lands at "a/outside/mid.txt", with "a" kept. Backslashes separate
  // like slashes, and a leading drive or server and share go. A colon further on, a NUL byte or a
  // device name refuses the whole member. The NUL row needs its explicit length of 12, as a plain
  // literal would end at the third letter.
  struct Case {
    std::string name;
    std::string lands;  // relative path below the destination, "" = not extracted
  } cases[] = {
      {"../outside/up.txt", "outside/up.txt"},
      {"a/../../../outside/mid.txt", "a/outside/mid.txt"},
      {"..\\..\\outside\\back.txt", "outside/back.txt"},
      {abs, abs.substr(1)},
      {"C:\\outside\\drive.txt", "outside/drive.txt"},
      {"c:relative.txt", "relative.txt"},
      {"\\\\server\\share\\outside\\unc.txt", "outside/unc.txt"},
      {"//server/share/unc2.txt", "unc2.txt"},
      {"./x/./y.txt", "x/y.txt"},
      {"sub\\win.txt", "sub/win.txt"},
      {"stream.txt:hidden", ""},
      {"dir/C:/x.txt", ""},
      {"../..", ""},
      {std::string("nul\0byte.txt", 12), ""},
      // Windows device names, in any folder, case and extension.
      {"NUL", ""},
      {"nul.txt", ""},
      {"bin/Nul.log", ""},
      {"nul.", ""},
      {"nul .txt", ""},
      {"Nul. . ", ""},
      {"AUX", ""},
      {"lib/aux.txt", ""},
      {"con", ""},
      {"PRN.tar.gz", ""},
      {"COM1", ""},
      {"logs/com1.log", ""},
      {"com9", ""},
      {"LPT1", ""},
      {"doc/lpt9.txt", ""},
      {"CONIN$", ""},
      {"conout$.log", ""},
      {"nul/inside.txt", ""},
      {"a/COM3/b.txt", ""},
      {"com\xb9", ""},
      {"LPT\xc2\xb2.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ziptest::RemoveTree(Dest());
    calls = Calls{};
    const std::string archive = Archive(Build({File(c.name, "payload")}));
    const int code = Extract(archive);
    // Stays empty for a refused name, so the comparison below also fails when the kit leaves
    // behind a parent folder of a member it didn't write, such as "dir/" for "dir/C:/x.txt".
    std::set<std::string> expected_dest;
    if (c.lands.empty()) {
      EXPECT_EQ(kZipWarning, code);
      EXPECT_NE(std::string::npos, calls.printed.find("unsafe name")) << calls.printed;
      EXPECT_TRUE(calls.serviced.empty());
    } else {
      EXPECT_EQ(kZipOk, code) << calls.printed;
      std::string data;
      EXPECT_TRUE(ziptest::ReadFile(Dest() + "/" + c.lands, &data));
      EXPECT_EQ("payload", data);
      // Adds each parent folder of the landing path, slash included: "a/outside/mid.txt" gives
      // "a/" and "a/outside/", and the file itself follows after the loop.
      for (size_t i = c.lands.find('/'); i != std::string::npos; i = c.lands.find('/', i + 1)) {
        expected_dest.insert(c.lands.substr(0, i + 1));
      }
      expected_dest.insert(c.lands);
    }
    EXPECT_EQ(expected_dest, Tree(Dest()));
    std::set<std::string> top = Tree(dir->path());
    // Drops what lies below the destination, checked above, but keeps the folder's own entry:
    // "dest/" has exactly 5 characters and stays, "dest/x/" has 7 and goes. The result is whatever
    // else exists in the scratch folder. "dest/" is expected for refused names too, so the kit
    // makes the destination even when it writes no member.
    for (auto it = top.begin(); it != top.end();) it = it->size() > 5 && it->rfind("dest/", 0) == 0 ? top.erase(it) : ++it;
    EXPECT_EQ((std::set<std::string>{"a.zip", "dest/"}), top);
  }
}

// The answer depends on what else the archive holds. A skipped member beside a file that was
// written gives `kZipWarning`, while an archive with nothing but encrypted or nothing but
// unsupported members gets a code of its own. `flags` and `central_flags` are separate so that a
// row can set the mark in the directory entry alone.
TEST_F(Kit, SymlinkAndEncryptedMembersAreNotExtracted) {
  Entry secret = File("secret.txt", "hidden");
  secret.flags = 1;
  Entry secret_in_directory = File("secret.txt", "hidden");
  secret_in_directory.central_flags = 1;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int code;
    std::set<std::string> tree;
    const char* printed;
  } cases[] = {
      {"symlink beside a file", {Symlink("link", "../../etc/passwd"), File("f.txt", "f")}, kZipWarning,
       {"f.txt"}, "symbolic link"},
      {"encrypted beside a file", {secret, File("f.txt", "f")}, kZipWarning, {"f.txt"}, "encrypted"},
      {"encrypted only", {secret}, kZipBadPassword, {}, "encrypted"},
      {"encrypted in the directory entry alone", {secret_in_directory, File("f.txt", "f")}, kZipWarning,
       {"f.txt"}, "secret.txt: encrypted"},
      {"unsupported method only", {File("b.bz2", "data", 12)}, kZipAllUnsupported, {}, "unsupported"},
      {"unsupported beside a file", {File("b.bz2", "data", 12), File("f.txt", "f")}, kZipWarning, {"f.txt"},
       "unsupported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    calls = Calls{};
    EXPECT_EQ(c.code, Extract(Archive(Build(c.entries))));
    EXPECT_EQ(c.tree, Tree(Dest()));
    EXPECT_NE(std::string::npos, calls.printed.find(c.printed)) << calls.printed;
  }
}

// The encrypted flag in the directory entry alone (the local header
// without it): the listing marks the member, and it is neither extracted
// nor read into memory.
TEST_F(Kit, EncryptedFlagOfTheDirectoryAloneCounts) {
  Entry secret = File("secret.txt", "hidden");
  secret.central_flags = 1;
  const std::string archive = Archive(Build({secret, File("plain.txt", "p")}));
  ZipKitCallbacks cb;
  ASSERT_EQ(kZipOk, List(archive, &cb));
  EXPECT_EQ((std::vector<std::string>{"secret.txt", "plain.txt"}), calls.listed);
  EXPECT_EQ((std::vector<char>{'E', ' '}), calls.encrypted_marks);
  ZipKitBuffer buffer = {};
  cb = AllCallbacks();
  // An encrypted member answers 0 and leaves no buffer behind, so there is nothing to free. After
  // an answer of 1 the data belong to the caller, who releases them with `free`.
  EXPECT_EQ(0, ZipKitMemberToMemory(archive.c_str(), "secret.txt", &cb, &buffer));
  EXPECT_EQ(nullptr, buffer.data);
  EXPECT_EQ(1, ZipKitMemberToMemory(archive.c_str(), "plain.txt", &cb, &buffer));
  free(buffer.data);
}

// `dir_mode` stays 0 here, which is why the test doesn't use `Extract`: that helper would turn it
// into 1. The folder entry "a/" has no last part to keep and makes nothing, and "../up/d.txt"
// becomes "d.txt" directly in the destination.
TEST_F(Kit, JunkedPathsKeepOnlyTheLastPart) {
  const std::string archive = Archive(Build({Dir("a/"), File("a/b/c.txt", "c"), File("../up/d.txt", "d")}));
  ZipKitOptions options = {};
  options.archive = archive.c_str();
  const std::string dest = Dest();
  options.dest_dir = dest.c_str();
  options.overwrite = 1;
  ZipKitCallbacks cb = AllCallbacks();
  EXPECT_EQ(kZipOk, ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &cb));
  EXPECT_EQ((std::set<std::string>{"c.txt", "d.txt"}), Tree(dest));
}

// Damaged members: an archive error, the damaged file removed, the others
// extracted; the service entry still hears of the damaged member.
TEST_F(Kit, DamagedMembersAreArchiveErrors) {
  const std::string data = Noise(100000, 7);
  Entry bad_crc = File("bad.bin", data);
  // One row flips the lowest bit of the checksum and the next the highest, so a comparison that
  // looks at only part of the 32 bits fails one of them.
  bad_crc.crc_xor = 1;
  Entry bad_crc_stored = File("bad.bin", data, 0);
  bad_crc_stored.crc_xor = 0x80000000u;
  Entry longer = File("bad.bin", data);
  // The declared size is one byte less than the data here and one byte more in the stored case
  // below. Both are reported with the same "bad CRC" text as a wrong checksum.
  longer.size_delta = -1;
  Entry shorter = File("bad.bin", data, 0);
  shorter.size_delta = 1;
  Entry corrupt = File("bad.bin", std::string(200000, 'q') + data);
  corrupt.corrupt_data = true;
  for (const Entry& bad : {bad_crc, bad_crc_stored, longer, shorter, corrupt}) {
    SCOPED_TRACE(testing::Message() << bad.method << " " << bad.crc_xor << " " << bad.size_delta);
    Fresh();
    calls = Calls{};
    EXPECT_EQ(kZipArchiveError, Extract(Archive(Build({File("a.txt", "a"), bad, File("z.txt", "z")}))));
    EXPECT_EQ((std::set<std::string>{"a.txt", "z.txt"}), Tree(Dest()));
    // Three calls for three members, the damaged one included, although its file is gone from the
    // destination by the time the call returns.
    EXPECT_EQ(3u, calls.serviced.size());
    EXPECT_NE(std::string::npos, calls.printed.find("bad.bin: bad CRC")) << calls.printed;
  }
}

TEST_F(Kit, MissingBrokenAndTruncatedArchives) {
  const std::string good = Build({File("a.txt", Noise(50000, 3)), File("b.txt", Noise(50000, 4))});
  // Finds the first directory entry from the end: the inner search gives the second of the two
  // entries, the outer one goes on from the byte before it. Searching backwards reaches the
  // directory before the noise of the member data, where the same four bytes might turn up by
  // chance.
  const size_t central = good.rfind(std::string("PK\x01\x02", 4), good.rfind(std::string("PK\x01\x02", 4)) - 1);
  std::string dir_past_end = good;
  dir_past_end[dir_past_end.size() - 6] = '\x7F';  // directory offset far past its place
  std::string split = good;
  // Without a comment the end record is the last 22 bytes of the archive, and its disk number
  // starts at byte 4 of it: 22 - 4 = 18 from the end.
  split[split.size() - 18] = 1;  // the end record's disk number: one part of several
  std::string bad_entry = good;
  // Changes the last of the four signature bytes, 2 to 9, in the second directory entry. The first
  // entry stays readable, so the damage shows up only partway through the directory.
  bad_entry[good.rfind(std::string("PK\x01\x02", 4)) + 3] = 9;
  struct Case {
    const char* what;
    std::string bytes;  // "" = no file
    int code;
  } cases[] = {
      {"missing", "", kZipNotFound},
      {"empty file", std::string(), kZipNotFound},
      {"text file", std::string(100, 't'), kZipNotFound},
      {"cut in the first member", good.substr(0, 20000), kZipEndOfFile},
      {"cut in the directory", good.substr(0, central + 10), kZipEndOfFile},
      {"cut before the end record's comment", Build({File("a", "a")}, {false, "comment", ""}).substr(0, 70),
       kZipEndOfFile},
      {"directory offset past the end", dir_past_end, kZipEndOfFile},
      {"a part of a split archive", split, kZipSevere},
      {"end record counts an entry more", Build({File("a", "a")}, {false, "", "", false, 1}), kZipSevere},
      {"directory entry with a bad signature", bad_entry, kZipSevere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = dir->Path("missing.zip");
    // The choice goes by `what` and not by `bytes`, so the row "empty file" does get a file, while
    // "missing" points at a path that was not written.
    if (c.what != std::string("missing")) archive = Archive(c.bytes, "broken.zip");
    EXPECT_EQ(c.code, Extract(archive)) << calls.printed;
    ZipKitCallbacks cb;
    // A listing has to answer the same code as an extraction, so that a caller can tell a broken
    // archive without writing files.
    EXPECT_EQ(c.code, List(archive, &cb));
  }
}

TEST_F(Kit, MemberDataReachingIntoTheDirectoryAreDamaged) {
  // The directory survives, the second member's data do not: the archive is
  // rebuilt with the second member's bytes cut short under its directory,
  // which then claims bytes of the directory for that member.
  std::string bytes = Build({File("a.txt", "first"), File("b.bin", Noise(90000, 5), 0)});
  const size_t central = bytes.find(std::string("PK\x01\x02", 4));
  // The first 200 bytes hold the whole of "a.txt", the header of "b.bin" and the start of its
  // data. The directory follows at once but still claims 90,000 stored bytes for "b.bin", so these
  // would run on into the directory.
  std::string cut = bytes.substr(0, 200) + bytes.substr(central);
  // Point the directory at its new place.
  const uint32_t offset = 200;
  // The directory offset is the 4-byte field that ends 2 bytes before the end of an archive
  // without a comment, lowest byte first. 200 is written as C8 00 00 00 at size - 6 to size - 3.
  for (int i = 0; i < 4; ++i) cut[cut.size() - 6 + i] = static_cast<char>(offset >> (8 * i));
  EXPECT_EQ(kZipArchiveError, Extract(Archive(cut)));
  EXPECT_EQ((std::set<std::string>{"a.txt"}), Tree(Dest()));
  EXPECT_NE(std::string::npos, calls.printed.find("b.bin: overlaps")) << calls.printed;
}

// Archives whose members share bytes: each shape is damaged (2) and only the
// members that share nothing are written; the one that shares nothing at
// the edge is sound.
TEST_F(Kit, OverlappingMembersAreDamaged) {
  // A row with `overlapping` 0 is the sound one at the edge: its members are written and can be
  // read into memory. In the other rows just "ok.txt" comes through both ways, and `overlapping`
  // says how many times the kit must report "overlaps".
  for (const ziptest::SharedBytes& c : ziptest::SharedBytesArchives()) {
    SCOPED_TRACE(c.what);
    Fresh();
    const bool sound = c.overlapping == 0;
    EXPECT_EQ(sound ? kZipOk : kZipArchiveError, Extract(Archive(c.bytes))) << calls.printed;
    std::set<std::string> written = {"ok.txt"};
    if (sound) written.insert(c.members.begin(), c.members.end());
    EXPECT_EQ(written, Tree(Dest()));
    std::string data;
    EXPECT_TRUE(ziptest::ReadFile(Dest() + "/ok.txt", &data));
    EXPECT_EQ("plain", data);
    // Counts the messages, so a member that shares bytes but is dropped without a word, or is
    // reported twice, fails the row.
    size_t reported = 0;
    for (size_t at = calls.printed.find("overlaps"); at != std::string::npos; at = calls.printed.find("overlaps", at + 1)) {
      ++reported;
    }
    EXPECT_EQ(c.overlapping, reported) << calls.printed;
    ZipKitCallbacks cb = AllCallbacks();
    ZipKitBuffer buffer = {};
    const std::string archive = dir->Path("a.zip");
    EXPECT_EQ(1, ZipKitMemberToMemory(archive.c_str(), "ok.txt", &cb, &buffer));
    free(buffer.data);
    for (const std::string& member : c.members) {
      // Cleared before each call, because the pointer of the previous round has been freed. If a
      // refused call left the buffer untouched, the `free` below would release the same block
      // twice.
      buffer = {};
      EXPECT_EQ(sound ? 1 : 0, ZipKitMemberToMemory(archive.c_str(), member.c_str(), &cb, &buffer)) << member;
      free(buffer.data);
    }
  }
  // The same members without the sharing extract cleanly.
  Fresh();
  // A mebibyte of zeros deflates to a tiny member, so this also shows that a high ratio between
  // the two sizes isn't taken for shared bytes.
  EXPECT_EQ(kZipOk, Extract(Archive(Build({File("ok.txt", "plain"), File("twice.txt", "t"),
                                           File("zeros.bin", std::string(1 << 20, '\0'))}))))
      << calls.printed;
  EXPECT_EQ((std::set<std::string>{"ok.txt", "twice.txt", "zeros.bin"}), Tree(Dest()));
}

// An end record that counts more entries than the directory holds: the
// members before the damage are extracted, then the call ends with 3.
TEST_F(Kit, DirectoryWithFewerEntriesThanClaimed) {
  // The last layout value adds 1 to the count in the end record: it claims 3 entries where the
  // directory holds 2. Both real members are written and reported to the service before the call
  // answers `kZipSevere`.
  const std::string archive =
      Archive(Build({File("a.txt", "a"), File("b/c.txt", "c")}, {false, "", "", false, 1}));
  EXPECT_EQ(kZipSevere, Extract(archive));
  EXPECT_EQ((std::set<std::string>{"a.txt", "b/", "b/c.txt"}), Tree(Dest()));
  EXPECT_EQ(2u, calls.serviced.size());
  EXPECT_NE(std::string::npos, calls.printed.find("damaged central directory")) << calls.printed;
}

// A folder or file of the destination that is a symbolic link is never
// written through; the rest of the archive is extracted.
TEST_F(Kit, LinksInTheDestinationAreNotFollowed) {
  const std::string outside = dir->Path("outside");
  ASSERT_EQ(0, mkdir(outside.c_str(), 0755));
  ziptest::WriteFile(outside + "/target.txt", "kept");
  struct Case {
    const char* what;
    std::string link;  // below the destination, pointing at `outside` or its file
    bool to_file;
    std::vector<Entry> entries;
    // `Tree` lists a link under its plain name, so "linked" without a slash means that the link is
    // still a link and wasn't swapped for a real folder.
    std::set<std::string> tree;  // of the destination, the link included
  } cases[] = {
      {"folder link", "linked", false, {File("linked/x.txt", "x"), File("ok.txt", "ok")}, {"linked", "ok.txt"}},
      {"folder link, new folder below it", "linked", false, {File("linked/new/x.txt", "x")}, {"linked"}},
      {"folder link as a directory entry", "linked", false, {Dir("linked/"), Dir("linked/sub/")}, {"linked"}},
      {"folder link deeper down", "a/b", false, {File("a/b/x.txt", "x"), File("a/y.txt", "y")},
       {"a/", "a/b", "a/y.txt"}},
      {"file link", "target.txt", true, {File("target.txt", "replaced"), File("ok.txt", "ok")}, {"target.txt", "ok.txt"}},
  };
  for (const Case& c : cases) {
    // Keeping existing files makes no difference here: a link in the way gives the warning in both
    // modes, even where the member's own name is the link.
    for (int overwrite : {1, -1}) {
      SCOPED_TRACE(testing::Message() << c.what << (overwrite == 1 ? ", overwrite" : ", keep"));
      ziptest::RemoveTree(Dest());
      calls = Calls{};
      const std::string link = Dest() + "/" + c.link;
      // Makes the destination and the folders above the link, such as "a" for "a/b". The link
      // itself must not exist yet, or `symlink` would fail.
      ASSERT_EQ(0, system(("mkdir -p \"$(dirname '" + link + "')\"").c_str()));
      ASSERT_EQ(0, symlink(c.to_file ? (outside + "/target.txt").c_str() : outside.c_str(), link.c_str()));
      ZipKitOptions options = {};
      options.overwrite = overwrite;
      EXPECT_EQ(kZipWarning, Extract(Archive(Build(c.entries)), options)) << calls.printed;
      EXPECT_NE(std::string::npos, calls.printed.find("link in the destination")) << calls.printed;
      EXPECT_EQ(c.tree, Tree(Dest()));
      EXPECT_EQ((std::set<std::string>{"target.txt"}), Tree(outside));
      std::string data;
      EXPECT_TRUE(ziptest::ReadFile(outside + "/target.txt", &data));
      EXPECT_EQ("kept", data);
    }
  }
  // The destination itself is the caller's: a link there is followed, and
  // folders and files that the kit made are written into again.
  ziptest::RemoveTree(Dest());
  ASSERT_EQ(0, symlink(outside.c_str(), Dest().c_str()));
  const std::string archive = Archive(Build({File("d/e/f.txt", "f"), File("d/g.txt", "g")}));
  // The second run finds the folders and files of the first one in place. They are real ones and
  // not links, so it has to succeed as well, with no warning.
  for (int run = 0; run < 2; ++run) {
    calls = Calls{};
    EXPECT_EQ(kZipOk, Extract(archive)) << calls.printed;
  }
  EXPECT_EQ((std::set<std::string>{"target.txt", "d/", "d/e/", "d/e/f.txt", "d/g.txt"}), Tree(outside));
}

// Runs `body` in a child process and answers its exit status, or -1 when it
// has not ended within `seconds` (it is then killed), so that a call that
// blocks fails its case instead of hanging the run.
int InChild(const std::function<int()>& body, int seconds = 10) {
  // Empties the stdio buffers before the fork; otherwise parent and child would each hold the
  // pending text and it could be printed twice.
  fflush(nullptr);
  const pid_t pid = fork();
  // `_exit` skips exit handlers and stdio flushing, so the child ends without running the test
  // program's own shutdown a second time.
  if (pid == 0) _exit(body());
  if (pid < 0) return -2;
  // Polls without blocking, one tick per 10 ms: 10 seconds are 1000 ticks.
  for (int tick = 0; tick < seconds * 100; ++tick) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  // Collects the killed child, which would otherwise stay behind as a zombie for the rest of the
  // run.
  waitpid(pid, nullptr, 0);
  return -1;
}

// Where a member goes, the destination holds a plain file, a hard link to a
// file outside or a named pipe (with or without a reader). Only the plain
// file of one link is replaced (truncated, or removed when the member is
// damaged); the others are never written into, truncated or waited on, with
// a good or a wrong CRC, and the rest of the archive is extracted.
TEST_F(Kit, OnlyPlainFilesOfOneLinkAreReplaced) {
  enum Planted { kPlainFile, kHardLink, kPipe, kPipeWithReader };
  const char* planted_names[] = {"plain file", "hard link to a file outside", "named pipe", "named pipe with a reader"};
  struct Mode {
    const char* what;
    int overwrite;
    int ask;
  } modes[] = {{"overwrite", 1, 0}, {"keep", -1, 0}, {"asked, yes", -1, 1}};
  const std::string old = "the old bytes, longer than the member";
  for (Planted planted : {kPlainFile, kHardLink, kPipe, kPipeWithReader}) {
    for (bool bad_crc : {false, true}) {
      for (const Mode& mode : modes) {
        SCOPED_TRACE(testing::Message() << planted_names[planted] << (bad_crc ? ", wrong CRC, " : ", ") << mode.what);
        Fresh();
        ASSERT_EQ(0, mkdir(Dest().c_str(), 0755));
        const std::string outside = dir->Path("outside.txt");
        const std::string target = Dest() + "/planted";
        int reader = -1;
        switch (planted) {
          case kPlainFile:
            ziptest::WriteFile(target, old);
            break;
          case kHardLink:
            ziptest::WriteFile(outside, old);
            ASSERT_EQ(0, link(outside.c_str(), target.c_str()));
            break;
          case kPipe:
          case kPipeWithReader:
            ASSERT_EQ(0, mkfifo(target.c_str(), 0644));
            // Without `O_NONBLOCK` this open would wait for a writer and hang the test itself.
            // With a reader in place the opposite danger is covered: a writer's open succeeds at
            // once, so a wrong write would go unnoticed if the pipe weren't read below.
            if (planted == kPipeWithReader) reader = open(target.c_str(), O_RDONLY | O_NONBLOCK);
            break;
        }
        Entry member = File("planted", "new");
        if (bad_crc) member.crc_xor = 1;
        const std::string archive = Archive(Build({member, File("ok.txt", "ok")}));
        ZipKitOptions options = {};
        options.overwrite = mode.overwrite;
        options.ask_overwrite = mode.ask;
        const int status = InChild([&] {
          const int code = Extract(archive, options);
          // The message text exists only in the child, so its presence travels as 100 added to the
          // code. Codes have to stay below 100 for the sum to be unambiguous.
          return code + (calls.printed.find("planted: not written (link in the destination)") != std::string::npos ? 100 : 0);
        });
        const bool keep = mode.overwrite == -1 && mode.ask == 0;
        // With overwriting off and no question asked, the kit leaves the existing entry alone,
        // whatever it is, and answers `kZipOk` with no message. A refusal arises only when it
        // would replace something other than a plain file of one link.
        const bool refused = planted != kPlainFile && !keep;
        int code = kZipOk;
        if (refused) code = kZipWarning;
        // The wrong CRC shows up only where the member is really written. A kept or refused target
        // isn't affected by it, so those cases expect the same code with a good and a wrong
        // checksum.
        if (!keep && !refused && bad_crc) code = kZipArchiveError;
        EXPECT_EQ(code + (refused ? 100 : 0), status) << "-1: blocked";
        std::string data;
        EXPECT_TRUE(ziptest::ReadFile(Dest() + "/ok.txt", &data));
        EXPECT_EQ("ok", data);
        struct stat st;
        const bool there = lstat(target.c_str(), &st) == 0;
        if (planted == kPlainFile) {
          const bool gone = !keep && bad_crc;
          EXPECT_EQ(!gone, there);
          if (!gone) {
            EXPECT_TRUE(ziptest::ReadFile(target, &data));
            EXPECT_EQ(keep ? old : "new", data);
          }
        } else if (planted == kHardLink) {
          // Two names still share the file. Had the kit removed the planted name, the count would
          // be 1 even though the outside file kept its bytes.
          EXPECT_TRUE(there && st.st_nlink == 2) << "the link was removed";
          EXPECT_TRUE(ziptest::ReadFile(outside, &data));
          EXPECT_EQ(old, data);
        } else {
          EXPECT_TRUE(there && S_ISFIFO(st.st_mode));
        }
        if (reader >= 0) {
          char got[16];
          // The child has ended, so the pipe has no writer left and an empty one reads as end of
          // file, 0. Anything the kit had written would still be buffered and give a positive
          // count.
          EXPECT_EQ(0, read(reader, got, sizeof got)) << "written into the pipe";
          close(reader);
        }
      }
    }
  }
}

// A folder entry whose name is a file, of the archive or of the
// destination: the kit's warning for a folder it cannot make, the file kept.
TEST_F(Kit, FolderEntryOnAnExistingFile) {
  struct Case {
    const char* what;
    bool planted;  // "same" is a file of the destination before the call
    std::vector<Entry> entries;
  } cases[] = {
      {"file of the archive", false, {File("same", "file"), Dir("same/"), File("ok.txt", "ok")}},
      {"file of the destination", true, {Dir("same/"), File("ok.txt", "ok")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    if (c.planted) {
      ASSERT_EQ(0, mkdir(Dest().c_str(), 0755));
      ziptest::WriteFile(Dest() + "/same", "file");
    }
    EXPECT_EQ(kZipWarning, Extract(Archive(Build(c.entries)))) << calls.printed;
    EXPECT_NE(std::string::npos, calls.printed.find("skipping same/: cannot create folder")) << calls.printed;
    EXPECT_EQ((std::set<std::string>{"same", "ok.txt"}), Tree(Dest()));
    std::string data;
    EXPECT_TRUE(ziptest::ReadFile(Dest() + "/same", &data));
    EXPECT_EQ("file", data);
  }
}

TEST_F(Kit, NoArchiveNameAndIncompleteCallbacks) {
  ZipKitOptions options = {};
  ZipKitCallbacks cb = AllCallbacks();
  EXPECT_EQ(kZipNotFound, ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &cb));
  options.archive = "";
  EXPECT_EQ(kZipNotFound, ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &cb));
  const std::string archive = Archive(Build({File("a.txt", "a")}));
  options.archive = archive.c_str();
  const std::string dest = Dest();
  options.dest_dir = dest.c_str();
  // Round 0 clears `print` and round 1 `replace`. Both are required: with either one missing the
  // two entry points refuse, and the memory call answers 3 here, not the 0 it gives for a member
  // it can't deliver.
  for (int missing : {0, 1}) {
    ZipKitCallbacks partial = AllCallbacks();
    (missing == 0 ? partial.print : reinterpret_cast<ZipKitPrintFn&>(partial.replace)) = nullptr;
    EXPECT_EQ(kZipSevere, ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &partial));
    ZipKitBuffer buffer = {7, reinterpret_cast<char*>(&buffer)};
    EXPECT_EQ(3, ZipKitMemberToMemory(archive.c_str(), "a.txt", &partial, &buffer));
  }
  EXPECT_EQ(kZipSevere, ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, nullptr));
  EXPECT_EQ(kZipSevere, ZipKitProcessArchive(0, nullptr, 0, nullptr, nullptr, &cb));
  // The destination folder doesn't exist, so these refusals come before the kit creates anything
  // on disk.
  EXPECT_TRUE(Tree(dir->path()).count("dest/") == 0) << "the archive was touched";
}

// The service hears of a file once it is written, so stopping at the second call leaves "f0" and
// "f1" in place. The remaining three members are neither written nor reported.
TEST_F(Kit, StopFromTheServiceEndsTheCallAndKeepsWhatWasWritten) {
  std::vector<Entry> entries;
  for (int i = 0; i < 5; ++i) entries.push_back(File("f" + std::to_string(i), "data"));
  calls.stop_after = 2;
  EXPECT_EQ(kZipStopped, Extract(Archive(Build(entries))));
  EXPECT_EQ((std::set<std::string>{"f0", "f1"}), Tree(Dest()));
  EXPECT_EQ(2u, calls.serviced.size());
}

// A file layer whose writes fail with `failure` after a number of bytes.
class FullDisk : public zipkit::FileSystem {
 public:
  FullDisk(size_t room, zipkit::IoStatus failure) : room_(room), failure_(failure) {}
  char Separator() const override { return real_->Separator(); }
  std::unique_ptr<zipkit::InputFile> OpenInput(const char* path, zipkit::IoStatus* s) override {
    return real_->OpenInput(path, s);
  }
  std::unique_ptr<zipkit::OutputFile> CreateOutput(const char* path, size_t floor, bool replace,
                                                   zipkit::IoStatus* s) override {
    auto inner = real_->CreateOutput(path, floor, replace, s);
    // A refused creation passes through unwrapped, together with the status the real layer set, so
    // only writes fail artificially.
    if (!inner) return nullptr;
    return std::unique_ptr<zipkit::OutputFile>(new Limited(std::move(inner), &room_, failure_));
  }
  zipkit::IoStatus MakeDirectory(const char* path, size_t floor) override { return real_->MakeDirectory(path, floor); }
  void Remove(const char* path, size_t floor) override { real_->Remove(path, floor); }

 private:
  class Limited : public zipkit::OutputFile {
   public:
    Limited(std::unique_ptr<zipkit::OutputFile> inner, size_t* room, zipkit::IoStatus failure)
        : inner_(std::move(inner)), room_(room), failure_(failure) {}
    zipkit::IoStatus Write(const void* data, size_t len) override {
      // A write that doesn't fit is refused as a whole: no byte reaches the disk and the room
      // stays as it was.
      if (len > *room_) return failure_;
      *room_ -= len;
      return inner_->Write(data, len);
    }
    zipkit::IoStatus Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<zipkit::OutputFile> inner_;
    size_t* room_;
    zipkit::IoStatus failure_;
  };
  std::unique_ptr<zipkit::FileSystem> real_ = zipkit::NewPlatformFileSystem();
  size_t room_;
  zipkit::IoStatus failure_;
};

// A failed write stops the call; the partial file goes, earlier files stay.
TEST_F(Kit, WriteFailuresStopWithTheirCode) {
  const std::string archive = Archive(Build({File("a.txt", "aaaa"), File("b.bin", Noise(600000, 9)), File("c", "c")}));
  struct Case {
    zipkit::IoStatus failure;
    int code;
  } cases[] = {{zipkit::IoStatus::kDiskFull, kZipDiskFull}, {zipkit::IoStatus::kFailed, kZipSevere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ziptest::RemoveTree(Dest());
    calls = Calls{};
    // "a.txt" takes 4 of the 300,000 bytes, which leaves 299,996 for a member of 600,000. "b.bin"
    // therefore fails partway, whatever the size of the pieces the kit writes, and "c" isn't
    // reached.
    FullDisk fs(300000, c.failure);
    ZipKitOptions options = {};
    const std::string dest = Dest();
    options.archive = archive.c_str();
    options.dest_dir = dest.c_str();
    options.dir_mode = 1;
    options.overwrite = 1;
    ZipKitCallbacks cb = AllCallbacks();
    EXPECT_EQ(c.code, zipkit::ProcessArchive(fs, 0, nullptr, 0, nullptr, &options, &cb));
    EXPECT_EQ((std::set<std::string>{"a.txt"}), Tree(dest));
    // Only "a.txt" is reported. A member whose write failed isn't passed to the service, unlike
    // one with damaged data.
    EXPECT_EQ(1u, calls.serviced.size());
  }
}

TEST_F(Kit, MemberToMemory) {
  Entry bad = File("bad.txt", "bad data");
  bad.crc_xor = 4;
  Entry secret = File("secret.txt", "s");
  secret.flags = 1;
  const std::string big = Noise(300000, 2);
  const std::string archive =
      Archive(Build({Dir("META-INF/"), File("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"),
                     File("stored.bin", big, 0), File("deflated.bin", big), File("empty", ""), bad, secret}));
  struct Case {
    const char* member;
    int answer;
    std::string data;
  } cases[] = {
      {"META-INF/MANIFEST.MF", 1, "Manifest-Version: 1.0\r\n"},
      {"stored.bin", 1, big},
      {"deflated.bin", 1, big},
      {"empty", 1, ""},
      {"meta-inf/manifest.mf", 0, ""},
      {"META-INF/", 0, ""},
      {"bad.txt", 0, ""},
      {"secret.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    calls = Calls{};
    ZipKitCallbacks cb = AllCallbacks();
    // Starts with a false length and a pointer that must not be freed, so the checks below prove
    // that a failing call resets both fields and doesn't merely leave them alone.
    ZipKitBuffer buffer = {99, reinterpret_cast<char*>(&cb)};
    ASSERT_EQ(c.answer, ZipKitMemberToMemory(archive.c_str(), c.member, &cb, &buffer));
    if (c.answer == 1) {
      // Holds for the empty member too: success means a real allocation even for 0 bytes, which is
      // how a caller tells an empty member from one that couldn't be read.
      ASSERT_NE(nullptr, buffer.data);
      EXPECT_EQ(c.data.size(), buffer.length);
      EXPECT_EQ(c.data, std::string(buffer.data, buffer.length));
      // One byte more than `length` is allocated and set to NUL, so text such as a manifest can be
      // used as a C string.
      EXPECT_EQ('\0', buffer.data[buffer.length]);
      // The service gets the member's name here, as there is no output path.
      EXPECT_EQ(std::vector<std::string>{c.member}, calls.serviced);
      free(buffer.data);
    } else {
      EXPECT_EQ(nullptr, buffer.data);
      EXPECT_EQ(0u, buffer.length);
    }
  }
  ZipKitCallbacks cb = AllCallbacks();
  ZipKitBuffer buffer = {};
  EXPECT_EQ(0, ZipKitMemberToMemory(dir->Path("none.zip").c_str(), "a", &cb, &buffer));
  // The last table row started a clean record, and neither its encrypted member nor the archive
  // that doesn't exist counts as a service call, so this is call 1. Stopping it turns a member
  // that was read well into the answer 0 with no buffer.
  calls.stop_after = 1;
  EXPECT_EQ(0, ZipKitMemberToMemory(archive.c_str(), "empty", &cb, &buffer));
  EXPECT_EQ(nullptr, buffer.data);
}

// With `keep` false only the last part of the name remains, but the check covers the whole name:
// "a/b:c/d" is unsafe although the part with the colon would go. A device name is recognised by
// what stands before the first dot, so "x.nul" passes, and a leading space makes it an ordinary
// name while a trailing one doesn't. `kEmpty` means that nothing is left to write.
TEST(SanitizeMemberName, JunkedAndKeptPaths) {
  struct Case {
    const char* name;
    bool keep;
    zipkit::NameVerdict verdict;
    const char* out;
  } cases[] = {
      {"a/b/c.txt", true, zipkit::NameVerdict::kSafe, "a/b/c.txt"},
      {"a/b/c.txt", false, zipkit::NameVerdict::kSafe, "c.txt"},
      {"a/b/", false, zipkit::NameVerdict::kEmpty, ""},
      {"/", true, zipkit::NameVerdict::kEmpty, ""},
      {"C:", true, zipkit::NameVerdict::kEmpty, ""},
      {"\\\\srv", true, zipkit::NameVerdict::kEmpty, ""},
      {"a/b:c/d", false, zipkit::NameVerdict::kUnsafe, ""},
      {"...", true, zipkit::NameVerdict::kSafe, "..."},
      {"..a/b..", true, zipkit::NameVerdict::kSafe, "..a/b.."},
      // Names that only look like devices.
      {"console/nul_/com10/lpt/comx", true, zipkit::NameVerdict::kSafe, "console/nul_/com10/lpt/comx"},
      {"aux2.txt", true, zipkit::NameVerdict::kSafe, "aux2.txt"},
      {".nul", true, zipkit::NameVerdict::kSafe, ".nul"},
      {"x.nul", true, zipkit::NameVerdict::kSafe, "x.nul"},
      {" nul", true, zipkit::NameVerdict::kSafe, " nul"},
      {"conin", true, zipkit::NameVerdict::kSafe, "conin"},
      {"com\xc2\xb4", true, zipkit::NameVerdict::kSafe, "com\xc2\xb4"},
      // A device anywhere in the name is unsafe, even in a part that goes.
      {"nul/a.txt", false, zipkit::NameVerdict::kUnsafe, ""},
      {"a/com2.txt", false, zipkit::NameVerdict::kUnsafe, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with text that no row expects, so a verdict other than `kSafe` has to clear the
    // output and not just leave it as it was.
    std::string out = "junk";
    EXPECT_EQ(c.verdict, zipkit::SanitizeMemberName(c.name, std::strlen(c.name), c.keep, &out));
    EXPECT_EQ(c.out, out);
  }
}

}  // namespace
