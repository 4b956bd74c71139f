// The resources of installer.exe, read from the program file itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// Checks the strings, menu, accelerators, dialog, icon, version block and manifest embedded in
// INSTALLER_EXE without running it. InstallerResources loads the program once for the suite, and
// its Data lookup asks for a resource in a named language, which covers the language as well as
// the presence. The string, menu and accelerator tests also let Windows interpret what it loads,
// while the dialog and icon tests decode raw bytes. TemplateReader serves the dialog test and has
// no notion of fields, so its reads must follow the template's order exactly.
const WORD kItalian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class InstallerResources : public ::testing::Test {
 protected:
  // Loading as a data file runs no code of the program and resolves no imports; the handle serves
  // resource lookups.
  static void SetUpTestSuite() { module_ = LoadLibraryExA(INSTALLER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE); }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
  }
  // A fatal failure here keeps the test body from running. With a null module the resource calls
  // would search the test program itself.
  void SetUp() override { ASSERT_NE(nullptr, module_) << INSTALLER_EXE; }

  // The bytes of a resource in one language; empty when it is missing.
  static std::string Data(LPCSTR type, LPCSTR name, WORD language) {
    HRSRC info = FindResourceExA(module_, type, name, language);
    if (!info) return std::string();
    HGLOBAL data = LoadResource(module_, info);
    // The explicit length keeps the zero bytes inside binary resources, and the copy stays valid
    // after the module is freed.
    return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(module_, info));
  }
  static HMODULE module_;
};
HMODULE InstallerResources::module_ = nullptr;

// Reads a dialog template field by field.
class TemplateReader {
 public:
  explicit TemplateReader(const std::string& data) : data_(data) {}
  WORD Word() {
    WORD w = 0;
    // Past the end a read gives 0 and still advances, so a cut template fails the expectations and
    // ends the loop in SzOrOrdinal instead of reading outside the data.
    if (at_ + 2 <= data_.size()) std::memcpy(&w, data_.data() + at_, 2);
    at_ += 2;
    return w;
  }
  DWORD Dword() {
    // The low word is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated. Words 1 and 2 give 0x00020001.
    DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }
  // A text, or "#n" for an ordinal.
  std::string SzOrOrdinal() {
    WORD first = Word();
    // The word 0xFFFF announces an ordinal: 0xFFFF, 0x0082 reads as "#130". A first word of 0 is
    // an empty text, which is how an absent menu or class appears.
    if (first == 0xFFFF) return "#" + std::to_string(Word());
    std::string text;
    for (WORD c = first; c != 0; c = Word()) text += static_cast<char>(c);
    return text;
  }
  // Rounds up to a multiple of four, counted from the start of the template: 10 becomes 12, and 12
  // stays.
  void AlignDword() { at_ = (at_ + 3) & ~static_cast<std::size_t>(3); }

 private:
  // A reference, not a copy, so the string must outlive the reader.
  const std::string& data_;
  std::size_t at_ = 0;
};

TEST_F(InstallerResources, StringTableInItalian) {
  char text[100];
  ASSERT_GT(LoadStringA(module_, IDS_APP_TITLE, text, sizeof text), 0);
  EXPECT_STREQ("installer", text);
  ASSERT_GT(LoadStringA(module_, IDS_HELLO, text, sizeof text), 0);
  EXPECT_STREQ("Hello World!", text);
  ASSERT_GT(LoadStringA(module_, IDS_CLASS_NAME, text, sizeof text), 0);
  EXPECT_STREQ("INSTALLER", text);
  // Strings are stored in blocks of 16 and a block is named by its number plus one, so ids 96 to
  // 111 lie in block 7.
  EXPECT_FALSE(Data(RT_STRING, MAKEINTRESOURCEA(IDS_APP_TITLE / 16 + 1), kItalian).empty());
}

TEST_F(InstallerResources, MenuWithFileAndHelp) {
  EXPECT_FALSE(Data(RT_MENU, MAKEINTRESOURCEA(IDC_INSTALLER), kItalian).empty());
  HMENU menu = LoadMenuA(module_, MAKEINTRESOURCEA(IDC_INSTALLER));
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(2, GetMenuItemCount(menu));
  struct Item {
    UINT id;
    std::string text;
  };
  // Reads entries by position, so the comparison covers their order as well as their ids and
  // texts.
  auto items = [](HMENU popup) {
    std::vector<Item> list;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
      char text[64] = {};
      GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
      list.push_back({GetMenuItemID(popup, i), text});
    }
    return list;
  };
  char title[32] = {};
  GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ("&File", title);
  std::vector<Item> file = items(GetSubMenu(menu, 0));
  ASSERT_EQ(4u, file.size());
  const Item expected_file[] = {{105, "E&xit"},
                                {32771, "Go"},
                                {32772, "End Unzip virtual machine"},
                                {32773, "End unzip installerjar"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(expected_file[i].id, file[i].id);
    EXPECT_EQ(expected_file[i].text, file[i].text);
  }
  GetMenuStringA(menu, 1, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ("&Help", title);
  std::vector<Item> help = items(GetSubMenu(menu, 1));
  ASSERT_EQ(1u, help.size());
  EXPECT_EQ(104u, help[0].id);
  EXPECT_EQ("&About ...", help[0].text);
  // A menu attached to no window is not freed along with one; destroying it takes its popups too.
  DestroyMenu(menu);
}

TEST_F(InstallerResources, AltQuestionMarkAndAltSlashOpenAbout) {
  EXPECT_FALSE(Data(RT_ACCELERATOR, MAKEINTRESOURCEA(IDC_INSTALLER), kItalian).empty());
  HACCEL table = LoadAcceleratorsA(module_, MAKEINTRESOURCEA(IDC_INSTALLER));
  ASSERT_NE(nullptr, table);
  // Room for four, so that a third entry would show in the count instead of being cut off.
  ACCEL entries[4] = {};
  ASSERT_EQ(2, CopyAcceleratorTableA(table, entries, 4));
  const char keys[] = {'?', '/'};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(keys[i], entries[i].key);
    // The same command id as the "&About ..." entry of the Help menu.
    EXPECT_EQ(104, entries[i].cmd);
    EXPECT_TRUE(entries[i].fVirt & FALT);
    EXPECT_FALSE(entries[i].fVirt & FVIRTKEY) << "a character, not a virtual key";
  }
}

// A control class by name or by its predefined ordinal, as the ordinal.
std::string ClassOrdinal(std::string cls) {
  // Window class names ignore case. The cast is needed because tolower is undefined for negative
  // values other than EOF.
  for (char& c : cls) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (cls == "static") return "#130";
  if (cls == "button") return "#128";
  return cls;
}

TEST_F(InstallerResources, AboutDialogTemplate) {
  std::string data = Data(RT_DIALOG, MAKEINTRESOURCEA(IDD_ABOUTBOX), kItalian);
  ASSERT_FALSE(data.empty());
  TemplateReader t(data);
  DWORD style = t.Dword();
  EXPECT_EQ(static_cast<DWORD>(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU),
            style & (DS_MODALFRAME | WS_CAPTION | WS_SYSMENU));
  // The point size and face name are present only with this style; without it the font reads below
  // would consume the first control's data.
  EXPECT_TRUE(style & DS_SETFONT);
  t.Dword();  // extended style
  // The number of controls, which must match the expected table; position and size follow in
  // dialog units.
  EXPECT_EQ(4, t.Word());
  EXPECT_EQ(22, t.Word());
  EXPECT_EQ(17, t.Word());
  EXPECT_EQ(230, t.Word());
  EXPECT_EQ(75, t.Word());
  EXPECT_EQ("", t.SzOrOrdinal());  // no menu
  EXPECT_EQ("", t.SzOrOrdinal());  // standard class
  EXPECT_EQ("About", t.SzOrOrdinal());
  EXPECT_EQ(8, t.Word());
  EXPECT_EQ("System", t.SzOrOrdinal());
  struct Control {
    std::string cls;
    WORD id;
    short x, y, cx, cy;
    std::string text;
    DWORD style_bits;
  };
  // An id of 0xFFFF is -1 in 16 bits, "#107" is an ordinal in place of a text, and an empty text
  // here accepts any text that is not empty.
  const Control expected[] = {
      {"#130", 2, 14, 9, 16, 16, "#107", SS_ICON},
      {"#130", 0xFFFF, 49, 10, 119, 8, "installer Version 1.0", SS_NOPREFIX},
      {"#130", 0xFFFF, 49, 20, 119, 8, "", 0},
      {"#128", IDOK, 195, 6, 30, 11, "OK", BS_DEFPUSHBUTTON},
  };
  for (const Control& want : expected) {
    // Each control starts on a four-byte boundary, while the texts before it may end between two.
    t.AlignDword();
    DWORD item_style = t.Dword();
    t.Dword();
    // Declarators are initialized from left to right, so these four reads keep the template's
    // order.
    short x = t.Word(), y = t.Word(), cx = t.Word(), cy = t.Word();
    WORD id = t.Word();
    std::string cls = t.SzOrOrdinal();
    std::string text = t.SzOrOrdinal();
    // Holds the size of the creation data. Skipping just this word relies on that size being 0, or
    // the next control would be read from the wrong place.
    t.Word();  // creation data
    EXPECT_EQ(want.cls, ClassOrdinal(cls));
    EXPECT_EQ(want.id, id);
    EXPECT_EQ(want.x, x);
    EXPECT_EQ(want.y, y);
    EXPECT_EQ(want.cx, cx);
    EXPECT_EQ(want.cy, cy);
    if (!want.text.empty()) {
      EXPECT_EQ(want.text, text);
    } else {
      EXPECT_FALSE(text.empty()) << "the second line has a text of its own";
    }
    // Only the named bits are compared, so further window styles do not matter.
    EXPECT_EQ(want.style_bits, item_style & want.style_bits);
  }
}

TEST_F(InstallerResources, IconOf48By48With24Bits) {
  std::string group = Data(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_INSTALLER), kItalian);
  // A 6-byte header and one 14-byte entry, so the group holds a single image.
  ASSERT_EQ(6u + 14u, group.size());
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, 2);
  EXPECT_EQ(1, count);
  const unsigned char* entry = reinterpret_cast<const unsigned char*>(group.data() + 6);
  EXPECT_EQ(48, entry[0]);
  EXPECT_EQ(48, entry[1]);
  WORD bits = 0, icon_id = 0;
  std::memcpy(&bits, entry + 6, 2);
  // The entry ends with the id of the RT_ICON resource that holds the image, which leads to the
  // header checked below.
  std::memcpy(&icon_id, entry + 12, 2);
  EXPECT_EQ(24, bits);
  std::string image = Data(RT_ICON, MAKEINTRESOURCEA(icon_id), kItalian);
  ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(48, header.biWidth);
  EXPECT_EQ(96, header.biHeight);  // image and mask
  EXPECT_EQ(24, header.biBitCount);
}

TEST_F(InstallerResources, VersionBlock) {
  ASSERT_FALSE(Data(RT_VERSION, MAKEINTRESOURCEA(1), kItalian).empty());
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(INSTALLER_EXE, &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueA answers pointers into this block, so it must live as long as they are read.
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(INSTALLER_EXE, 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first: (0, 1) is 0x00010000, version 1.0, and (6, 0) below is 0.6,
  // together 1.0.0.6.
  EXPECT_EQ(MAKELONG(0, 1), fixed->dwFileVersionMS);
  EXPECT_EQ(MAKELONG(6, 0), fixed->dwFileVersionLS);
  EXPECT_EQ(MAKELONG(0, 1), fixed->dwProductVersionMS);
  EXPECT_EQ(MAKELONG(6, 0), fixed->dwProductVersionLS);
  const struct {
    const char* name;
    const char* value;
  } strings[] = {{"FileVersion", "1, 0, 0, 6"},  {"ProductVersion", "1, 0, 0, 6"},
                 {"FileDescription", "installer"}, {"InternalName", "installer"},
                 {"OriginalFilename", "installer.exe"}};
  for (const auto& s : strings) {
    char* value = nullptr;
    // The table is named by language and code page in hexadecimal: 0410 is Italian and 04b0 is
    // 1200, Unicode.
    std::string path = std::string("\\StringFileInfo\\041004b0\\") + s.name;
    ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << s.name;
    EXPECT_STREQ(s.value, value);
  }
}

TEST_F(InstallerResources, ManifestRequiresAdministratorAndNamesWindowsVersions) {
  // Type 24 is RT_MANIFEST, and name 1 is the one Windows reads for a program. Unlike the other
  // resources it is looked up in US English.
  std::string manifest = Data(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), kEnglishUs);
  ASSERT_FALSE(manifest.empty());
  EXPECT_TRUE(Data(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), kItalian).empty()) << "one manifest only";
  const char* parts[] = {
      "name=\"installer\"", "version=\"1.0.0.5\"", "processorArchitecture=\"X86\"", "type=\"win32\"",
      "level=\"requireAdministrator\"", "uiAccess=\"false\"",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
  };
  // Each part is searched on its own, so the order and layout of the XML do not matter.
  for (const char* part : parts) EXPECT_NE(std::string::npos, manifest.find(part)) << part;
}

}  // namespace
