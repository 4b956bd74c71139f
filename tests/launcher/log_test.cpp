// WriteLog and FormatLastError on a real Windows file system (under Wine).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "launcher_log.h"

namespace launcher {
namespace {

// Runs WriteLog against real files and FormatLastError against real system errors, then compares
// the bytes they leave. The LogFile fixture gives a test its own path in the temporary directory,
// and ReadAll reads in binary mode so that line ends are compared as written. A record is an
// 18-character date and time prefix followed by the text as passed, and the checks step over the
// prefix by that width. FormatLastError works from the calling thread's last error, so its tests
// provoke or set that error first.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // GetTempPathA ends its answer with a backslash, so the name is appended directly. Process id
    // and test name keep parallel runs apart.
    path_ = std::string(dir) + "launcher_log_test_" + std::to_string(GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // WriteLog appends, so a file left behind under the same name would shift the offsets the
    // tests compute.
    DeleteFileA(path_.c_str());
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }
  int Write(const std::string& text) { return WriteLog(text.data(), text.size(), path_.c_str()); }
  std::string path_;
};

const std::regex kPrefix("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d $");

TEST_F(LogFile, AppendsRecordsBelowWhatIsThere) {
  {
    std::ofstream earlier(path_, std::ios::binary);
    earlier << "earlier run\r\n";
  }
  ASSERT_EQ(0, Write("primo\r\n"));
  // The percent signs come out changed if the text is ever used as a format, and the missing line
  // end shows that WriteLog adds none.
  ASSERT_EQ(0, Write("100% 5%d %s senza fine riga"));
  ASSERT_EQ(0, Write("terzo\r\n"));
  std::string log = ReadAll(path_);
  const std::string earlier = "earlier run\r\n";
  ASSERT_EQ(earlier, log.substr(0, earlier.size()));
  std::string rest = log.substr(earlier.size());
  const std::string texts[] = {"primo\r\n", "100% 5%d %s senza fine riga", "terzo\r\n"};
  std::size_t at = 0;
  for (const std::string& text : texts) {
    // Guards the substr calls, which throw when they start past the end. The first record takes 18
    // + 7 bytes, so the second starts at 25.
    ASSERT_GE(rest.size(), at + 18 + text.size());
    EXPECT_TRUE(std::regex_match(rest.substr(at, 18), kPrefix)) << rest.substr(at, 18);
    EXPECT_EQ(text, rest.substr(at + 18, text.size()));
    at += 18 + text.size();
  }
  EXPECT_EQ(at, rest.size());
}

TEST_F(LogFile, WritesTheGivenLengthOnly) {
  const char text[] = "abcdef";
  ASSERT_EQ(0, WriteLog(text, 3, path_.c_str()));
  std::string log = ReadAll(path_);
  EXPECT_EQ(21u, log.size());
  EXPECT_EQ("abc", log.substr(18));
}

TEST_F(LogFile, OpenFailureWritesBothLinesToStandardOutput) {
  std::string missing = path_ + ".missing\\dir\\installer.log";
  std::string capture = path_ + ".stdout";
  std::fflush(stdout);
  // Descriptor 1 itself is redirected. The flush before it sends older output to the old target,
  // and the one after the call pushes the buffered lines into the capture file.
  int saved = _dup(1);
  int file = _open(capture.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
  ASSERT_GE(file, 0);
  _dup2(file, 1);
  int answer = WriteLog("50% %s\r\n", 8, missing.c_str());
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(file);
  _close(saved);
  // Checked only after standard output is restored, or a failure message would land in the capture
  // file.
  EXPECT_EQ(1, answer);
  EXPECT_EQ("Impossibile scrivere file di log " + missing + "\r\n50% %s\r\n", ReadAll(capture));
  DeleteFileA(capture.c_str());
}

TEST_F(LogFile, FileHeldByAnotherOpenerIsAnOpenFailure) {
  // Share mode 0 refuses other openers until the handle is closed, so ReadAll must come after
  // CloseHandle.
  HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  std::fflush(stdout);
  EXPECT_EQ(1, Write("perso\r\n"));
  CloseHandle(held);
  EXPECT_EQ("", ReadAll(path_));
}

TEST_F(LogFile, TwoThreadsLoseNoRecord) {
  static constexpr int kRecords = 300;
  struct Writer {
    const char* path;
    char tag;
    static DWORD WINAPI Run(void* self) {
      auto* writer = static_cast<Writer*>(self);
      for (int i = 0; i < kRecords; ++i) {
        std::string record = std::string(1, writer->tag) + std::to_string(i) + "\r\n";
        WriteLog(record.data(), record.size(), writer->path);
      }
      return 0;
    }
  };
  Writer writers[2] = {{path_.c_str(), 'a'}, {path_.c_str(), 'b'}};
  HANDLE threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i] = CreateThread(nullptr, 0, &Writer::Run, &writers[i], 0, nullptr);
    ASSERT_NE(nullptr, threads[i]);
  }
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (HANDLE thread : threads) CloseHandle(thread);
  std::string log = ReadAll(path_);
  // The number due next from each thread: the threads may interleave freely, but neither may skip
  // or repeat a record.
  std::vector<int> next(2, 0);
  std::istringstream lines(log);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_GT(line.size(), 19u);
    ASSERT_EQ('\r', line.back());
    // getline drops the line feed but keeps the carriage return, so 19 characters are not text:
    // "a12" gives a line of 22, and 22 - 19 leaves 3.
    std::string text = line.substr(18, line.size() - 19);
    int thread = text[0] == 'a' ? 0 : 1;
    EXPECT_EQ(std::to_string(next[thread]), text.substr(1)) << "records of one thread stay in order";
    ++next[thread];
    ++count;
  }
  EXPECT_EQ(2 * kRecords, count);
}

TEST(FormatLastError, TakesTheErrorOfTheFailedCall) {
  char out[1024];
  HANDLE file = CreateFileA("C:\\no such dir\\x.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(INVALID_HANDLE_VALUE, file);
  unsigned long error = FormatLastError("CreateFile", out, sizeof out);
  EXPECT_EQ(static_cast<unsigned long>(ERROR_PATH_NOT_FOUND), error);
  std::string text = out;
  const std::string head = "CreateFile fallita con errore 3: ";
  ASSERT_EQ(head, text.substr(0, head.size()));
  // The message is the system's own, with its line end.
  EXPECT_GT(text.size(), head.size() + 2);
  EXPECT_EQ("\r\n", text.substr(text.size() - 2));
}

TEST(FormatLastError, UnknownNumberLeavesTheMessageEmpty) {
  char out[1024];
  // Bit 29 marks application-defined codes, for which the system has no message.
  SetLastError(0x2000ABCD);
  EXPECT_EQ(0x2000ABCDul, FormatLastError("Prova", out, sizeof out));
  EXPECT_STREQ("Prova fallita con errore 536914893: ", out);
}

TEST(FormatLastError, CutsAtTheCallersBuffer) {
  char out[40];
  std::memset(out, '#', sizeof out);
  SetLastError(ERROR_FILE_NOT_FOUND);
  // The head alone has 38 characters, so a size of 30 leaves 29 and the terminator; out[30] is the
  // first byte beyond it.
  FormatLastError("GetLongPathName", out, 30);
  EXPECT_EQ(29u, std::strlen(out));
  EXPECT_EQ('#', out[30]);
}

}  // namespace
}  // namespace launcher
