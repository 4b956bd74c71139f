// The probe's answer for each answer of GetSystemWow64DirectoryA. Under a
// 32-bit Wine prefix the system's own call answers as 32-bit Windows does;
// the other answers come from a fake. Per the Windows documentation of
// GetSystemWow64DirectoryA, it answers the length of the path on 64-bit
// Windows, and 0 with ERROR_CALL_NOT_IMPLEMENTED on 32-bit Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include "bitprobe.h"
#include "wow64_directory.h"

namespace {

UINT g_answer;
DWORD g_error;
UINT g_size_seen;

UINT WINAPI FakeWow64Directory(LPSTR buffer, UINT size) {
  g_size_seen = size;
  if (g_answer != 0) {
    lstrcpynA(buffer, "C:\\Windows\\SysWOW64", size);
  } else {
    SetLastError(g_error);
  }
  return g_answer;
}

TEST(Probe, AnswersFromTheWow64Directory) {
  struct Case {
    UINT answer;
    DWORD error;
    int probe;
  };
  const Case cases[] = {
      {19, 0, 1},                                // 64-bit Windows
      {0, ERROR_CALL_NOT_IMPLEMENTED, 0},        // 32-bit Windows
      {0, ERROR_INSUFFICIENT_BUFFER, 2},         // any other failure decides nothing
      {0, ERROR_ACCESS_DENIED, 2},
  };
  bitprobe::wow64_directory = &FakeWow64Directory;
  for (const Case& c : cases) {
    g_answer = c.answer;
    g_error = c.error;
    g_size_seen = 0;
    EXPECT_EQ(c.probe, Is64Bit()) << c.answer << " " << c.error;
    EXPECT_EQ(512u, g_size_seen);
  }
  bitprobe::wow64_directory = nullptr;
}

TEST(Probe, ThirtyTwoBitWineIsThirtyTwoBitWindows) {
  ASSERT_EQ(nullptr, bitprobe::wow64_directory);
  EXPECT_EQ(0, Is64Bit());
}

}  // namespace
