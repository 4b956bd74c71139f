// The frame of tarnwick.dll under Wine: the stub exports, the entry
// function, the version resource and FormatApiError.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system_message.h"
#include "api_error.h"
#include "tarnwick.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// Bound through the import library, as a C++ client of the DLL would.
TEST(Stubs, AnswerWhatTheyDeclare) {
  EXPECT_EQ(42, fnTarnwick());
  EXPECT_EQ(0, nTarnwick);
  CTarnwick a;
  const CTarnwick b;
  EXPECT_EQ(&a, &(a = b));
}

TEST(Stubs, AreExportedUnderTheCompilersNames) {
  HMODULE module = GetModuleHandleA("tarnwick.dll");
  ASSERT_NE(nullptr, module);
  using IntFunction = int (*)();
  auto fn = reinterpret_cast<IntFunction>(reinterpret_cast<void*>(GetProcAddress(module, "_Z10fnTarnwickv")));
  ASSERT_NE(nullptr, fn);
  EXPECT_EQ(42, fn());
  const int* n = reinterpret_cast<const int*>(reinterpret_cast<void*>(GetProcAddress(module, "nTarnwick")));
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(0, *n);
}

// This program imports tarnwick.dll, so it starts only when the DLL's
// entry function accepted the process attach; here the same source, linked
// into this program, is called for each notification.
TEST(EntryFunction, AnswersTrueForEveryNotification) {
  const HINSTANCE module = GetModuleHandleA("tarnwick.dll");
  for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
    EXPECT_TRUE(DllMain(module, reason, nullptr)) << reason;
  }
}

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const DWORD size = GetFileVersionInfoSizeA("tarnwick.dll", nullptr);
    ASSERT_NE(0u, size);
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA("tarnwick.dll", 0, size, data_.data()));
  }
  std::string Value(const char* name) {
    const std::string path = std::string("\\StringFileInfo\\041004b0\\") + name;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data_.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) return "<missing>";
    return std::string(text);
  }
  std::vector<char> data_;
};

TEST_F(VersionResource, FixedPart) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
  EXPECT_EQ(0x00010008u, fixed->dwFileVersionMS);
  EXPECT_EQ(0u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00010008u, fixed->dwProductVersionMS);
  EXPECT_EQ(0u, fixed->dwProductVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);
  EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), fixed->dwFileOS);
}

TEST_F(VersionResource, OneItalianUnicodeStringBlock) {
  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(4u, length);
  EXPECT_EQ(0x0410, translation[0]);
  EXPECT_EQ(1200, translation[1]);

  EXPECT_EQ("tarnwick", Value("FileDescription"));
  EXPECT_EQ("tarnwick", Value("InternalName"));
  EXPECT_EQ("tarnwick.dll", Value("OriginalFilename"));
  EXPECT_EQ("1, 8, 0, 0", Value("FileVersion"));
  EXPECT_EQ("1, 8, 0, 0", Value("ProductVersion"));
  const std::string company = Value("CompanyName");
  EXPECT_EQ(TARNWICK_COMPANY, company);
  for (char c : company) EXPECT_FALSE(c >= 'a' && c <= 'z') << company;
  EXPECT_EQ(company + " tarnwick", Value("ProductName"));
}

TEST(FormatApiError, QuotesTheSystemMessageOfTheFailedCall) {
  ASSERT_FALSE(MoveFileA("tarnwick_no_such_file.txt", "tarnwick_no_such_file_either.txt"));
  char text[512];
  std::memset(text, '~', sizeof(text));
  EXPECT_EQ(2u, tarnwick::FormatApiError("MoveFile", text, sizeof(text)));

  // Wine's wording differs from Windows': the message is compared with the
  // system's own, and its line break must still be there.
  const std::string message = SystemMessage(2);
  ASSERT_GE(message.size(), 3u);
  EXPECT_EQ("\r\n", message.substr(message.size() - 2));
  EXPECT_EQ("MoveFile failed with error 2: " + message, std::string(text));
}

TEST(FormatApiError, ALongTextKeepsAPrefixInTheBuffer) {
  ASSERT_FALSE(MoveFileA("tarnwick_no_such_file.txt", "tarnwick_no_such_file_either.txt"));
  char text[64];
  std::memset(text, '~', sizeof(text));
  EXPECT_EQ(2u, tarnwick::FormatApiError("Errore Process32First", text, 24));
  EXPECT_STREQ("Errore Process32First f", text);
  for (std::size_t i = 24; i < sizeof(text); ++i) ASSERT_EQ('~', text[i]) << i;
}

TEST(FormatApiError, ACodeWithoutASystemMessage) {
  // Codes with bit 29 set belong to applications: the system has no text.
  struct Case {
    DWORD code;
    const char* text;
  };
  for (const Case& c : {Case{0x20000001u, "Op failed with error 536870913: "},
                        Case{0xE0000001u, "Op failed with error -536870911: "}}) {
    char text[512];
    SetLastError(c.code);
    EXPECT_EQ(c.code, tarnwick::FormatApiError("Op", text, sizeof(text)));
    EXPECT_STREQ(c.text, text);
  }
}

}  // namespace
