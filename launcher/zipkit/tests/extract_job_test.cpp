/*
 * Runs the two-pass unzip job and the manifest read on archives built in a scratch folder, and
 * checks what a fake view was shown, asked and told to log. The kit's callbacks carry no context
 * pointer, so they reach the running test's job through g_job, which the fixtures set before each
 * test and clear after it. Run writes the archive and starts both passes; during extraction
 * Service hands each finished file to OnMemberDone, which moves the bar and may ask to stop. Some
 * tests replace the kit's process call with FakeProcess to feed in chosen counts and codes.
 */
#include "extract_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "zip_builder.h"

namespace {

using unzipjob::JobView;
using ziptest::Build;
using ziptest::Dir;
using ziptest::Entry;
using ziptest::File;

// Dialog 131 and the log as the worker sees them. The bar behaves like the
// common control: a step past the maximum stays at the maximum.
class FakeView : public JobView {
 public:
  void SetFileNameText(const char* t) override { file_names.push_back(t); }
  void SetCaptionText(const char* t) override { caption = t; }
  // The position is left as it was, so a second run on the same view would go on from the old one.
  void SetBarRange(uint16_t max) override {
    range = max;
    ++range_sets;
  }
  void StepBar() override {
    ++steps;
    // steps counts every call while the position stops at the range, so the two differ once the
    // bar is full.
    position = position + 1 > range ? range : position + 1;
  }
  uint32_t BarPosition() override { return position; }
  void SetPercentText(const char* t) override { percents.push_back(t); }
  bool AskToStop() override {
    ++questions;
    return stop_answer;
  }
  void Log(const char* record) override { log.push_back(record); }

  std::vector<std::string> file_names, percents, log;
  std::string caption = "Static";
  uint32_t range = 100, position = 0, steps = 0;
  int range_sets = 0, questions = 0;
  bool stop_answer = false;
};

// The job record's fields that the kit's callbacks reach.
struct Job {
  FakeView view;
  uint32_t entry_count = 0;
  std::atomic<int32_t> cancel{0};
  // Members count from 1, so -1 never matches and the flag is left alone.
  int cancel_at_member = -1;  // the user closes the dialog after this many members
  int members = 0;
};
Job* g_job = nullptr;

uint32_t Print(const char*, uint32_t len) { return len; }
int Replace(const char*) { return 1; }
int Service(const char* path, uint32_t) {
  // The flag is raised before OnMemberDone runs, so the question comes with this same member: with
  // 3, the third file is already on disk when it is asked.
  if (++g_job->members == g_job->cancel_at_member) g_job->cancel.store(unzipjob::kCancelAsked);
  return unzipjob::OnMemberDone(path, g_job->entry_count, g_job->cancel, g_job->view);
}

ZipKitCallbacks Callbacks() {
  ZipKitCallbacks cb = {};
  cb.print = Print;
  cb.replace = Replace;
  cb.service = Service;
  return cb;
}

class ExtractJob : public ::testing::Test {
 protected:
  void SetUp() override { g_job = &job; }
  void TearDown() override { g_job = nullptr; }

  // Neither the view nor the destination is cleared here, so a test that calls this in a loop
  // resets what it compares. The two paths are kept in the fixture, where tests can use dest
  // afterwards.
  int32_t Run(const std::vector<Entry>& entries, unzipjob::KitCalls kit = unzipjob::RealKit()) {
    archive = dir.Path("vm.zip");
    ziptest::WriteFile(archive, Build(entries));
    dest = dir.Path("jre");
    ZipKitOptions options = {};
    ZipKitCallbacks cb = Callbacks();
    return unzipjob::RunUnzipPasses(kit, &options, &cb, archive.c_str(), dest.c_str(), "Decompressione files. Attendere...",
                                    &job.entry_count, job.view);
  }

  // The folders come first and count as entries too. All files go below d0/, even with dirs at 0,
  // when no entry names that folder.
  static std::vector<Entry> Files(int files, int dirs) {
    std::vector<Entry> entries;
    for (int d = 0; d < dirs; ++d) entries.push_back(Dir("d" + std::to_string(d) + "/"));
    for (int f = 0; f < files; ++f) entries.push_back(File("d0/f" + std::to_string(f), "x", 0));
    return entries;
  }

  ziptest::ScratchDir dir;
  std::string archive, dest;
  Job job;
};

TEST_F(ExtractJob, SuccessfulJobLogsDrivesTheBarAndLabels) {
  ASSERT_EQ(0, Run(Files(641, 39)));
  EXPECT_EQ((std::vector<std::string>{"Information acquired\r\n", "Totale file da unzippare=680\r\n",
                                      "All files extracted OK\r\n"}),
            job.view.log);
  EXPECT_EQ("Decompressione files. Attendere...", job.view.caption);
  EXPECT_EQ(680u, job.view.range);
  EXPECT_EQ(680u, job.entry_count);
  // 641 files and 39 folders make the range 680, but only files step the bar, so it ends short of
  // its maximum.
  EXPECT_EQ(641u, job.view.steps);
  // 641 * 100 / 680 is 94.26, and the fraction is dropped.
  EXPECT_EQ("94%", job.view.percents.back());
  // Two phase texts, then one path for each of the 641 files.
  ASSERT_EQ(643u, job.view.file_names.size());
  EXPECT_EQ("Getting info from zip file...", job.view.file_names[0]);
  EXPECT_EQ("Estrazione in corso...", job.view.file_names[1]);
  EXPECT_EQ(dest + "/d0/f0", job.view.file_names[2]);
  EXPECT_EQ(0, job.view.questions);
}

// The percentage is the position times 100 over all entries, rounded down: the first of 101 gives
// 0%, the first of 3 gives 33%, and 150 files beside one folder end at 150 of 151, which is 99%.
TEST_F(ExtractJob, PercentageAtTheEndAndAfterTheFirstMember) {
  struct Case {
    int files, dirs;
    const char* first, *last;
  } cases[] = {{100, 0, "1%", "100%"}, {101, 0, "0%", "100%"}, {150, 1, "0%", "99%"}, {3, 0, "33%", "100%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, " << c.dirs << " dirs");
    job.view = FakeView{};
    ASSERT_EQ(0, Run(Files(c.files, c.dirs)));
    ASSERT_EQ(static_cast<size_t>(c.files), job.view.percents.size());
    EXPECT_EQ(c.first, job.view.percents.front());
    EXPECT_EQ(c.last, job.view.percents.back());
  }
}

int g_listed_count = 0;
int g_extract_code = 0;
int g_info_code = 0;
// Stands in for both passes, told apart by verbose_list: the listing reports the count through the
// callbacks record, the extraction only returns its code and never calls service. The three
// globals keep their values from test to test, so a test sets the ones it depends on.
int FakeProcess(int, const char* const*, int, const char* const*, const ZipKitOptions* o, ZipKitCallbacks* cb) {
  if (o->verbose_list) {
    cb->member_count = static_cast<uint32_t>(g_listed_count);
    return g_info_code;
  }
  return g_extract_code;
}

TEST_F(ExtractJob, LargeCountsUseTheLowBitsForTheRangeOnly) {
  g_listed_count = 70000;
  g_info_code = 0;
  g_extract_code = 0;
  ASSERT_EQ(0, Run({}, {FakeProcess, ZipKitMemberToMemory}));
  // The range is a 16-bit value, so 70000 arrives as 4464, while the count and the log keep the
  // whole number.
  EXPECT_EQ(70000u - 65536u, job.view.range);
  EXPECT_EQ(70000u, job.entry_count);
  EXPECT_EQ("Totale file da unzippare=70000\r\n", job.view.log[1]);
  // The percentage divides by the whole count.
  job.view.position = 3500 - 1;
  job.view.range = 65535;
  // One step takes the position from 3499 to 3500, and 3500 * 100 / 70000 is 5.
  unzipjob::OnMemberDone("x", job.entry_count, job.cancel, job.view);
  EXPECT_EQ("5%", job.view.percents.back());
}

// Code 0 is no final result in the information pass: it gives -1 and no text, and the job goes on
// to extract. Code 80 also depends on the pass, being the user's stop only during extraction. Code
// 8 shares the result of 4, and codes outside the table, such as 10 and -3, become 99.
TEST_F(ExtractJob, ResultTableOfBothPasses) {
  struct Case {
    int code;
    int32_t info_result, extract_result;
    const char* info_text, *extract_text;
  } cases[] = {
      {0, -1, 0, nullptr, "All files extracted OK"},
      {1, 1, 1, "Warning occurred on one or more files", "Warning occurred on one or more files"},
      {2, 2, 2, "Error in archive", "Error in archive"},
      {3, 3, 3, "Error in archive", "Error in archive"},
      {4, 4, 4, "Insufficient memory", "Insufficient memory"},
      {8, 4, 4, "Insufficient memory", "Insufficient memory"},
      {9, 9, 9, "Archive not found", "Archive not found"},
      {10, 99, 99, "Unknown error", "Unknown error"},
      {11, 11, 11, "No files found", "No files found"},
      {50, 50, 50, "Disk full", "Disk full"},
      {51, 51, 51, "Unexpected end of file", "Unexpected end of file"},
      {80, 99, 7, "Unknown error", "Abort utente"},
      {81, 81, 81, "No files found: All unsupported", "No files found: All unsupported"},
      {82, 82, 82, "No files found: Bad password", "No files found: Bad password"},
      {-3, 99, 99, "Unknown error", "Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const unzipjob::Outcome info = unzipjob::MapKitCode(unzipjob::Pass::kInformation, c.code);
    const unzipjob::Outcome extract = unzipjob::MapKitCode(unzipjob::Pass::kExtraction, c.code);
    EXPECT_EQ(c.info_result, info.result);
    EXPECT_EQ(c.extract_result, extract.result);
    // EXPECT_STREQ takes two null pointers as equal, which the row for code 0 needs.
    EXPECT_STREQ(c.info_text, info.text);
    EXPECT_STREQ(c.extract_text, extract.text);
  }
  // An information pass that fails ends the job with one record.
  g_info_code = 80;
  EXPECT_EQ(99, Run({}, {FakeProcess, ZipKitMemberToMemory}));
  EXPECT_EQ(std::vector<std::string>{"Unknown error\r\n"}, job.view.log);
  // The bar gets its range only after a good listing.
  EXPECT_EQ(0, job.view.range_sets);
}

// Calls the passes directly, because Run would create the archive first.
TEST_F(ExtractJob, MissingArchiveIsReportedByTheInformationPass) {
  ZipKitOptions options = {};
  ZipKitCallbacks cb = Callbacks();
  const std::string missing = dir.Path("vm.zip");
  EXPECT_EQ(9, unzipjob::RunUnzipPasses(unzipjob::RealKit(), &options, &cb, missing.c_str(), dir.path().c_str(), "c",
                                        &job.entry_count, job.view));
  EXPECT_EQ(std::vector<std::string>{"Archive not found\r\n"}, job.view.log);
}

// The user closes the dialog; the next file member brings one question.
TEST_F(ExtractJob, StopQuestion) {
  // With No the flag goes back to 0, so the seven files after the third bring no second question.
  // With Yes it stays at 2 and the job ends with 7. In the last row the flag is up before the job
  // starts, yet the first file is still written, since the question waits for a finished member.
  struct Case {
    const char* what;
    int32_t cancel_before;
    int cancel_at;
    bool answer;
    int32_t result;
    size_t files_left;
    int32_t cancel_after;
  } cases[] = {
      {"No: runs to the end", 0, 3, false, 0, 10, 0},
      {"Yes: stops, the files so far stay", 0, 3, true, 7, 3, 2},
      {"asked during the listing, Yes after the first member", 2, -1, true, 7, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by the row before would be counted in this row's tree.
    ziptest::RemoveTree(dir.Path("jre"));
    job.view = FakeView{};
    job.view.stop_answer = c.answer;
    // Service compares this count for equality, so it has to start from 0 for each row.
    job.members = 0;
    job.cancel = c.cancel_before;
    job.cancel_at_member = c.cancel_at;
    EXPECT_EQ(c.result, Run(Files(10, 1)));
    EXPECT_EQ(1, job.view.questions);
    EXPECT_EQ(c.cancel_after, job.cancel.load());
    EXPECT_EQ(c.files_left + 1, ziptest::Tree(dest).size());  // the folder d0/ and its files
    EXPECT_EQ(c.result == 7 ? "Abort utente\r\n" : "All files extracted OK\r\n", job.view.log.back());
  }
}

// Names up to 69 characters pass unchanged. From 70 on the result is the first 33, three dots and
// the last 34, 70 in all: at length 100 the tail starts at 66. The letters change from place to
// place, so a tail taken one off would show.
TEST(ShortenDisplayName, CutsLongNamesInTheMiddle) {
  std::string name;
  for (int i = 1; i <= 100; ++i) name.push_back(static_cast<char>('A' + i % 26));
  struct Case {
    size_t len;
    std::string expected;
  } cases[] = {
      {69, name.substr(0, 69)},
      {70, name.substr(0, 33) + "..." + name.substr(36, 34)},
      {100, name.substr(0, 33) + "..." + name.substr(66, 34)},
      {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    // One byte more than the function may use; the fill of '#' shows a write past the end as well
    // as a terminator that was not written.
    char out[unzipjob::kDisplayNameSize + 1];
    std::memset(out, '#', sizeof out);
    unzipjob::ShortenDisplayName(name.substr(0, c.len).c_str(), out);
    EXPECT_EQ(c.expected, out);
    EXPECT_EQ('#', out[unzipjob::kDisplayNameSize]);  // nothing past the 71 bytes
  }
}

class Manifest : public ::testing::Test {
 protected:
  void SetUp() override { g_job = &job; }
  void TearDown() override { g_job = nullptr; }
  int32_t Read(const std::string& jar, const char* member) {
    ZipKitOptions options = {};
    ZipKitCallbacks cb = Callbacks();
    // Cleared before each read, so that text from an earlier read cannot pass for the result of a
    // failed one.
    std::memset(manifest, 0, sizeof manifest);
    return unzipjob::ReadManifestPasses(unzipjob::RealKit(), &options, &cb, jar.c_str(), dir.path().c_str(), member,
                                        &job.entry_count, manifest, job.view);
  }
  ziptest::ScratchDir dir;
  Job job;
  char manifest[unzipjob::kManifestSize];
};

TEST_F(Manifest, ReadsCutsAndFails) {
  const std::string short_text = "Manifest-Version: 1.0\r\nVersione-setup-hr: 7.2\r\n" + std::string(390 - 47, 'm');
  std::string long_text;
  // Numbered lines make each stretch of the text different, so a cut at the wrong place is
  // noticed.
  for (int i = 0; long_text.size() < 2000; ++i) long_text += "Line-" + std::to_string(i) + ": value\r\n";
  long_text.resize(2000);
  const std::string jar = dir.Path("setup.jar");
  // A manifest too long for the buffer still counts as success, 1, and is cut to 1023 characters.
  // An absent member gives 2, after a listing that went well.
  struct Case {
    const char* what;
    std::string content;  // "" = no such member
    int32_t result;
    std::string expected;
    std::string last_log;
  } cases[] = {
      {"390 bytes whole", short_text, 1, short_text, "Estrazione in memoria OK\r\n"},
      {"2000 bytes cut", long_text, 1, long_text.substr(0, 1023), "Estrazione in memoria OK\r\n"},
      {"missing member", "", 2, "", "Estrazione in memoria Errore.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    job.view = FakeView{};
    std::vector<Entry> entries = {Dir("META-INF/"), File("a.class", "cafe")};
    if (!c.content.empty()) entries.push_back(File("META-INF/MANIFEST.MF", c.content));
    ziptest::WriteFile(jar, Build(entries));
    EXPECT_EQ(c.result, Read(jar, "META-INF/MANIFEST.MF"));
    // strnlen stays inside the buffer even if no terminator was written.
    EXPECT_EQ(c.expected, std::string(manifest, strnlen(manifest, sizeof manifest)));
    EXPECT_EQ('\0', manifest[unzipjob::kManifestSize - 1]);
    ASSERT_EQ(3u, job.view.log.size());
    EXPECT_EQ("Information acquired\r\n", job.view.log[0]);
    EXPECT_EQ("Totale file da unzippare=" + std::to_string(entries.size()) + "\r\n", job.view.log[1]);
    EXPECT_EQ(c.last_log, job.view.log[2]);
    EXPECT_EQ(entries.size(), job.entry_count);
  }
  job.view = FakeView{};
  // An absent jar fails in the information pass with 9 and a single record, unlike an absent
  // member, which is found out in the second pass.
  EXPECT_EQ(9, Read(dir.Path("none.jar"), "META-INF/MANIFEST.MF"));
  EXPECT_EQ(std::vector<std::string>{"Archive not found\r\n"}, job.view.log);
  EXPECT_EQ('\0', manifest[0]);
}

// A stop during the read gives 2 and the same log text as an absent member, not the 7 of an
// extraction, and leaves the buffer empty.
TEST_F(Manifest, PendingStopAnsweredYesFailsTheRead) {
  ziptest::WriteFile(dir.Path("setup.jar"), Build({File("META-INF/MANIFEST.MF", "Versione-setup-hr: 1\r\n")}));
  job.cancel = unzipjob::kCancelAsked;
  job.view.stop_answer = true;
  EXPECT_EQ(2, Read(dir.Path("setup.jar"), "META-INF/MANIFEST.MF"));
  EXPECT_EQ(1, job.view.questions);
  EXPECT_EQ('\0', manifest[0]);
  EXPECT_EQ("Estrazione in memoria Errore.\r\n", job.view.log.back());
}

}  // namespace
