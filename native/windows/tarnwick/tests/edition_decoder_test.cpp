// The edition decoder of DecodeWindowsEdition as a function of the facts and
// probe answers it is given.
#include "edition_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tarnwick::DecodeEdition;
using tarnwick::EditionResult;
using tarnwick::OsVersionRecord;

// The x86 value is 0, as in PROCESSOR_ARCHITECTURE_INTEL, and adds no architecture words to the
// text. The other two come from the decoder's own header.
constexpr uint16_t kX86 = 0;
constexpr uint16_t kIa64 = tarnwick::kArchitectureIa64;
constexpr uint16_t kAmd64 = tarnwick::kArchitectureAmd64;

// Answers the probes from its members and notes which were asked.
class FakeProbes : public tarnwick::EditionProbes {
 public:
  // When false, the probe fails and product_type is never handed over.
  bool has_product_info = true;
  uint32_t product_type = 0;
  int r2_metric = 0;
  bool options_readable = true;
  // May hold a terminator or lack one, since a registry value need not end in a zero.
  std::string options_value = "WinNT";  // its bytes, as the registry holds them
  bool hotfix = false;
  // Kept in the order asked, so a test can compare the whole sequence.
  std::vector<std::string> asked;

  bool ProductInfo(uint32_t major, uint32_t minor, uint32_t* type) override {
    // Noted before the probe can fail, so a failed one counts as asked.
    asked.push_back("ProductInfo " + std::to_string(major) + "." + std::to_string(minor));
    if (!has_product_info) return false;
    *type = product_type;
    return true;
  }
  int ServerR2Metric() override {
    asked.push_back("ServerR2Metric");
    return r2_metric;
  }
  bool ProductOptions(char* value, std::size_t capacity, std::size_t* length) override {
    asked.push_back("ProductOptions");
    if (!options_readable) return false;
    *length = options_value.size();
    // Copies at most capacity bytes and adds no terminator, so the decoder has to end the text
    // itself.
    std::memcpy(value, options_value.data(), options_value.size() < capacity ? options_value.size() : capacity);
    return true;
  }
  bool HotfixQ246009Present() override {
    asked.push_back("Hotfix");
    return hotfix;
  }
};

OsVersionRecord Nt(uint32_t major, uint32_t minor, uint32_t build, uint8_t product_type, const char* csd = "",
                   uint16_t suite = 0) {
  OsVersionRecord v;
  // An extended record carries the product type and suite mask. Without it the decoder reads the
  // product options for NT versions up to 5.
  v.extended = true;
  v.major = major;
  v.minor = minor;
  v.build = build;
  // Platform 2 is the NT family, VER_PLATFORM_WIN32_NT.
  v.platform = 2;
  v.product_type = product_type;
  v.suite_mask = suite;
  // Stops one byte short of the array, which leaves the last byte for the terminator.
  std::strncpy(v.csd, csd, sizeof(v.csd) - 1);
  return v;
}

OsVersionRecord Family9x(uint32_t minor, const char* csd) {
  // On this family the high word of the build number repeats the version, here 4.10, and the low
  // word holds the build. The expected texts show neither.
  OsVersionRecord v = Nt(4, minor, 0x040A0000u | 2222u, 0, csd);
  // Nt marks the record as NT and extended; both are undone here to get the Windows 95 family,
  // platform 1.
  v.platform = 1;
  v.extended = false;
  return v;
}

// The three numbers at the end are the flags expected in the result: home edition, Windows 2000
// server and Windows 2003 server.
struct Case {
  const char* name;
  OsVersionRecord version;
  uint16_t arch;
  uint32_t product_type;  // what GetProductInfo answers
  int r2_metric;
  const char* text;
  int home, w2000, w2003;
};

TEST(EditionDecoder, NamesEachWindows) {
  // From version 6.2 on, the text is only the build. An empty service pack still leaves its blank,
  // hence the two spaces before "(Build". Only the low 16 bits of the build are printed: 0x17601
  // becomes 0x7601, which is 30209. Suite 0x82 has the bits for Datacenter, 0x80, and Enterprise,
  // 0x02, and Datacenter wins. Product types 2 and 3 both count as servers. Type 67 sets the home
  // flag although its name reads "Not supported".
  const Case cases[] = {
      {"10 Pro x64", Nt(10, 0, 19045, 1), kAmd64, 48, 0, " (Build 19045)", 0, 0, 0},
      {"11 Home", Nt(10, 0, 22631, 1), kX86, 101, 0, " (Build 22631)", 0, 0, 0},
      {"server 2022", Nt(10, 0, 20348, 3), kAmd64, 7, 0, " (Build 20348)", 0, 0, 0},
      {"8.1", Nt(6, 3, 9600, 1), kAmd64, 48, 0, " (Build 9600)", 0, 0, 0},
      {"8", Nt(6, 2, 9200, 1), kX86, 101, 0, " (Build 9200)", 0, 0, 0},
      {"7 Pro SP1 x64", Nt(6, 1, 7601, 1, "Service Pack 1"), kAmd64, 48, 0,
       "Windows 7 Professional x64 Edition Service Pack 1 (Build 7601)", 0, 0, 0},
      {"7 Home Premium 32-bit", Nt(6, 1, 7601, 1, "Service Pack 1"), kX86, 3, 0,
       "Windows 7 Home Premium Edition Service Pack 1 (Build 7601)", 1, 0, 0},
      {"2008 R2 Standard x64", Nt(6, 1, 7600, 3), kAmd64, 7, 0,
       "Windows 2008 \"R2\" Standard Edition x64 Edition  (Build 7600)", 0, 0, 0},
      {"Vista Home Premium", Nt(6, 0, 6002, 1, "Service Pack 2"), kX86, 3, 0,
       "Windows Vista Home Premium Edition Service Pack 2 (Build 6002)", 1, 0, 0},
      {"2008 domain controller", Nt(6, 0, 6001, 2), kX86, 8, 0,
       "Windows 2008 Server Datacenter (full installation)  (Build 6001)", 0, 0, 0},
      {"7 type 72", Nt(6, 1, 7601, 1), kX86, 72, 0, "Windows 7 Edizione non riconosciuta  (Build 7601)", 0, 0, 0},
      {"7 type 103", Nt(6, 1, 7601, 1), kX86, 103, 0, "Windows 7 Edizione non riconosciuta  (Build 7601)", 0, 0, 0},
      {"7 type 70", Nt(6, 1, 7601, 1), kX86, 70, 0, "Windows 7 Not supported  (Build 7601)", 0, 0, 0},
      {"7 type 67 is home", Nt(6, 1, 7601, 1), kX86, 67, 0, "Windows 7 Not supported  (Build 7601)", 1, 0, 0},
      {"7 type 0xABCDABCD", Nt(6, 1, 7601, 1), kX86, 0xABCDABCDu, 0,
       "Windows 7 Edizione non definita  (Build 7601)", 0, 0, 0},
      {"Vista type 19", Nt(6, 0, 6000, 1), kX86, 19, 0, "Windows Vista Edizione non riconosciuta  (Build 6000)", 0, 0,
       0},
      {"7 on Itanium", Nt(6, 1, 7600, 3), kIa64, 15, 0,
       "Windows 2008 \"R2\" Server Enterprise for Itanium-based Systems  (Build 7600)", 0, 0, 0},
      {"build above 16 bits", Nt(6, 1, 0x00017601u, 1), kX86, 1, 0, "Windows 7 Ultimate Edition  (Build 30209)", 0,
       0, 0},
      {"XP Home SP3", Nt(5, 1, 2600, 1, "Service Pack 3", 0x200), kX86, 0, 0,
       "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)", 1, 0, 0},
      {"XP Professional", Nt(5, 1, 2600, 1, "Service Pack 2"), kX86, 0, 0,
       "Microsoft Windows XP Professional Service Pack 2 (Build 2600)", 0, 0, 0},
      {"XP Professional x64", Nt(5, 2, 3790, 1, "Service Pack 2"), kAmd64, 0, 0,
       "Microsoft Windows XP Professional x64 Edition Service Pack 2 (Build 3790)", 0, 0, 0},
      {"2003 R2 Enterprise", Nt(5, 2, 3790, 3, "Service Pack 2", 0x2), kX86, 0, 1,
       "Microsoft Windows Server 2003 \"R2\" Enterprise Edition Service Pack 2 (Build 3790)", 0, 0, 1},
      {"2003 Web", Nt(5, 2, 3790, 3, "", 0x400), kX86, 0, 0,
       "Microsoft Windows Server 2003, Web Edition  (Build 3790)", 0, 0, 1},
      {"2003 Datacenter x64", Nt(5, 2, 3790, 3, "", 0x82), kAmd64, 0, 0,
       "Microsoft Windows Server 2003, Datacenter x64 Edition  (Build 3790)", 0, 0, 1},
      {"2003 Standard x64", Nt(5, 2, 3790, 2), kAmd64, 0, 0,
       "Microsoft Windows Server 2003, Standard x64 Edition  (Build 3790)", 0, 0, 1},
      {"2003 Itanium plain", Nt(5, 2, 3790, 3), kIa64, 0, 0, "Microsoft Windows Server 2003,  (Build 3790)", 0, 0, 1},
      {"2003 Itanium Enterprise", Nt(5, 2, 3790, 3, "", 0x2), kIa64, 0, 0,
       "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems  (Build 3790)", 0, 0, 1},
      {"2000 Advanced Server", Nt(5, 0, 2195, 3, "Service Pack 4", 0x2), kX86, 0, 0,
       "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195)", 0, 1, 0},
      {"2000 Datacenter", Nt(5, 0, 2195, 2, "", 0x82), kX86, 0, 0,
       "Microsoft Windows 2000 Datacenter Server  (Build 2195)", 0, 1, 0},
      {"2000 Professional", Nt(5, 0, 2195, 1), kX86, 0, 0, "Microsoft Windows 2000 Professional  (Build 2195)", 0, 0,
       0},
      {"NT 4 Workstation", Nt(4, 0, 1381, 1, "Service Pack 5"), kX86, 0, 0,
       "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381)", 0, 0, 0},
      {"NT 4 Server Enterprise", Nt(4, 0, 1381, 3, "", 0x2), kX86, 0, 0,
       "Microsoft Windows NT Server 4.0, Enterprise Edition  (Build 1381)", 0, 0, 0},
      {"NT family, minor unknown", Nt(5, 3, 1, 1), kX86, 0, 0, "Professional  (Build 1)", 0, 0, 0},
      {"95 OSR2", Family9x(0, " C"), kX86, 0, 0, "Microsoft Windows 95 OSR2 ", 0, 0, 0},
      {"95", Family9x(0, ""), kX86, 0, 0, "Microsoft Windows 95 ", 0, 0, 0},
      {"98 SE", Family9x(10, " A "), kX86, 0, 0, "Microsoft Windows 98 SE ", 0, 0, 0},
      {"98", Family9x(10, " Z"), kX86, 0, 0, "Microsoft Windows 98 ", 0, 0, 0},
      {"Me", Family9x(90, " "), kX86, 0, 0, "Microsoft Windows Millennium Edition", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New probes and a new result for each case, so no answer carries over.
    FakeProbes probes;
    probes.product_type = c.product_type;
    probes.r2_metric = c.r2_metric;
    EditionResult result;
    // Without success there is no result to compare, so the case list stops here.
    ASSERT_TRUE(DecodeEdition(c.version, c.arch, probes, &result));
    EXPECT_EQ(std::string(c.text), result.text);
    EXPECT_EQ(c.home, result.home);
    EXPECT_EQ(c.w2000, result.w2000_server);
    EXPECT_EQ(c.w2003, result.w2003_server);
  }
}

TEST(EditionDecoder, AsksForTheProductTypeOnlyOnVistaAndSeven) {
  struct Asked {
    OsVersionRecord version;
    std::vector<std::string> asked;
  };
  // Version 5.2 asks for the R2 metric instead, and the other versions ask nothing. The records
  // are extended, so the product options are not read either.
  const Asked cases[] = {
      {Nt(6, 0, 6000, 1), {"ProductInfo 6.0"}},
      {Nt(6, 1, 7600, 3), {"ProductInfo 6.1"}},
      {Nt(6, 2, 9200, 1), {}},
      {Nt(10, 0, 19045, 1), {}},
      {Nt(5, 2, 3790, 3), {"ServerR2Metric"}},
      {Nt(5, 1, 2600, 1), {}},
  };
  for (const Asked& c : cases) {
    FakeProbes probes;
    EditionResult result;
    ASSERT_TRUE(DecodeEdition(c.version, kX86, probes, &result));
    // Compares the complete list, so a repeated or surplus probe fails as well.
    EXPECT_EQ(c.asked, probes.asked) << c.version.major << "." << c.version.minor;
  }
}

TEST(EditionDecoder, NoProductTypeReadsAsUndefined) {
  FakeProbes probes;
  probes.has_product_info = false;
  // Type 3 would name Home Premium and set the home flag. Neither may appear, because the probe
  // reported failure.
  probes.product_type = 3;
  EditionResult result;
  ASSERT_TRUE(DecodeEdition(Nt(6, 1, 7601, 1), kAmd64, probes, &result));
  EXPECT_STREQ("Windows 7 Edizione non definita x64 Edition  (Build 7601)", result.text);
  EXPECT_EQ(0, result.home);
}

TEST(EditionDecoder, VistaNamesStopAtType71) {
  struct Row {
    uint32_t type;
    const char* name;
    bool home;
  };
  // The rows sit on the edges of the table: 71 is the last type with a name, and 72 is
  // unrecognised like 101. Both 0 and 0xABCDABCD read as undefined, but 0xABCDABCC, one lower, is
  // merely unrecognised. Each name ends in a blank because the next part of the text is appended
  // directly.
  const Row rows[] = {
      {0, "Edizione non definita ", false},   {2, "Home Basic Edition ", true},
      {5, "Home Basic N ", true},             {18, "Cluster Server Edition ", false},
      {26, "Home Premium N ", true},          {34, "Edizione non riconosciuta ", false},
      {36, "Server Standard without Hyper-V (full installation) ", false},
      {42, "Hyper-V Server ", false},         {43, "Edizione non riconosciuta ", false},
      {48, "Professional ", false},           {56, "Windows MultiPoint Server ", false},
      {65, "Edizione non riconosciuta ", false}, {68, "Not supported ", true},
      {71, "PRODUCT_ULTIMATE_E ", false},     {72, "Edizione non riconosciuta ", false},
      {101, "Edizione non riconosciuta ", false}, {0xABCDABCCu, "Edizione non riconosciuta ", false},
      {0xABCDABCDu, "Edizione non definita ", false}, {0xFFFFFFFFu, "Edizione non riconosciuta ", false},
  };
  for (const Row& r : rows) {
    // Starts as the opposite of the expected value, so the function has to write the flag in both
    // cases.
    bool home = !r.home;
    EXPECT_STREQ(r.name, tarnwick::VistaEditionName(r.type, &home)) << r.type;
    EXPECT_EQ(r.home, home) << r.type;
  }
}

TEST(EditionDecoder, ServicePack6aNeedsTheHotfixKey) {
  struct Hotfix {
    const char* csd;
    bool key;
    const char* text;
  };
  // The service pack text is compared without regard to case. With the key present, the decoder
  // writes "Service Pack 6a" itself and ends the line with a newline. A record that already says
  // 6a takes the ordinary path, without a newline.
  const Hotfix cases[] = {
      {"Service Pack 6", true, "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\n"},
      {"SERVICE PACK 6", true, "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\n"},
      {"Service Pack 6", false, "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)"},
      {"Service Pack 6a", true, "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)"},
  };
  for (const Hotfix& c : cases) {
    FakeProbes probes;
    probes.hotfix = c.key;
    EditionResult result;
    ASSERT_TRUE(DecodeEdition(Nt(4, 0, 1381, 1, c.csd), kX86, probes, &result));
    EXPECT_STREQ(c.text, result.text) << c.csd << " " << c.key;
  }
  // Only version 4 asks for the key.
  FakeProbes probes;
  // The key is present and the service pack text matches, so only the version can keep the "6a"
  // away.
  probes.hotfix = true;
  EditionResult result;
  ASSERT_TRUE(DecodeEdition(Nt(5, 0, 2195, 1, "Service Pack 6"), kX86, probes, &result));
  EXPECT_STREQ("Microsoft Windows 2000 Professional Service Pack 6 (Build 2195)", result.text);
}

// Without the extended record, versions 5 and below read the product options.
TEST(EditionDecoder, ProductOptionsFallback) {
  struct Option {
    const char* name;
    // Built with an explicit length where the terminator belongs to the value: "WinNT" with length
    // 6 includes its zero.
    std::string value;
    bool readable;
    bool ok;
    // Compared only when the decoder succeeds.
    const char* text;
  };
  // Option names match in any case, as SERVERNT shows, and an unknown one leaves the product
  // unnamed. The value may fill 80 bytes if the last is the terminator: 79 letters and a zero
  // pass, 80 letters without one fail, and so do 81 bytes. A failed read makes the whole decoding
  // fail.
  const Option cases[] = {
      {"WinNT", std::string("WinNT", 6), true, true, "Microsoft Windows NT Workstation 4.0  (Build 1381)"},
      {"LanmanNT", std::string("LanmanNT", 9), true, true, "Microsoft Windows NT Server 4.0  (Build 1381)"},
      {"ServerNT", std::string("SERVERNT", 9), true, true, "Microsoft Windows NT Advanced Server 4.0  (Build 1381)"},
      {"other", std::string("Other", 6), true, true, "Microsoft Windows NT 4.0  (Build 1381)"},
      {"no terminator", std::string("WINNT"), true, true, "Microsoft Windows NT Workstation 4.0  (Build 1381)"},
      {"80 bytes with terminator", std::string(79, 'x') + '\0', true, true, "Microsoft Windows NT 4.0  (Build 1381)"},
      {"80 bytes without terminator", std::string(80, 'x'), true, false, ""},
      {"81 bytes", std::string(80, 'x') + '\0', true, false, ""},
      {"unreadable", "", false, false, ""},
  };
  for (const Option& c : cases) {
    SCOPED_TRACE(c.name);
    OsVersionRecord v = Nt(4, 0, 1381, 0);
    // Nt sets the extended mark; clearing it sends the decoder to the product options.
    v.extended = false;
    FakeProbes probes;
    probes.options_value = c.value;
    probes.options_readable = c.readable;
    EditionResult result;
    EXPECT_EQ(c.ok, DecodeEdition(v, kX86, probes, &result));
    if (c.ok) EXPECT_STREQ(c.text, result.text);
  }
}

TEST(EditionDecoder, OtherPlatformsAndTheLongestServicePackText) {
  FakeProbes probes;
  // Deliberately shared by all calls in this test, to show that each one overwrites what the last
  // one left.
  EditionResult result;
  OsVersionRecord v = Nt(3, 10, 528, 0);
  v.platform = 0;
  ASSERT_TRUE(DecodeEdition(v, kX86, probes, &result));
  EXPECT_STREQ("Microsoft Win32s", result.text);
  v.platform = 3;
  // An unknown platform is no failure: the call succeeds with an empty text.
  ASSERT_TRUE(DecodeEdition(v, kX86, probes, &result));
  EXPECT_STREQ("", result.text);

  // A full service-pack text still fits, and every call starts afresh.
  v = Nt(5, 2, 3790, 3, std::string(127, 'S').c_str(), 0x82);
  // With R2, Datacenter and x64 this makes one of the longest product names, put before 127
  // characters of service pack text.
  probes.r2_metric = 1;
  ASSERT_TRUE(DecodeEdition(v, kAmd64, probes, &result));
  EXPECT_EQ("Microsoft Windows Server 2003 \"R2\" Datacenter x64 Edition " + std::string(127, 'S') + " (Build 3790)",
            std::string(result.text));
  EXPECT_EQ(1, result.w2003_server);
  // The previous call set the 2003 flag to 1 and left a long text. A Windows 10 record must clear
  // both.
  ASSERT_TRUE(DecodeEdition(Nt(10, 0, 1, 1), kX86, probes, &result));
  EXPECT_STREQ(" (Build 1)", result.text);
  EXPECT_EQ(0, result.w2003_server);
}

}  // namespace
