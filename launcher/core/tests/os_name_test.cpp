// The decoder against a probe that answers what each Windows reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "os_name.h"

namespace launcher {
namespace {

// Holds the scripted answers for one simulated machine. ProcessorArchitecture and
// WriteStandardOutput add nothing to calls, so an expected call list must leave them out. One
// probe may be decoded more than once; calls and standard_output then keep growing, because
// nothing here clears them.
struct FakeProbe : OsProbe {
  bool extended_ok = true;
  bool plain_ok = true;
  VersionRecord record;
  std::uint16_t architecture = 0;
  bool is_63 = false;
  std::uint32_t product_type = 0;
  int r2_metric = 0;
  bool product_options_ok = true;
  std::string product_options = "WINNT";
  bool hotfix = false;
  // What the decoder asked, in order.
  std::vector<std::string> calls;
  std::string standard_output;

  // A failed query leaves out untouched, so a test can fill record and still see that none of it
  // reaches the result. The plain query hands over the same record as the extended one, including
  // product type and suite mask, which lets a test show that the decoder ignores those two on the
  // plain path.
  bool QueryVersion(bool extended, VersionRecord& out) override {
    calls.push_back(extended ? "version-ex" : "version");
    bool ok = extended ? extended_ok : plain_ok;
    if (ok) out = record;
    return ok;
  }
  std::uint16_t ProcessorArchitecture() override { return architecture; }
  bool IsVersion63() override {
    calls.push_back("verify-6.3");
    return is_63;
  }
  std::uint32_t ProductType(std::uint32_t major, std::uint32_t minor) override {
    calls.push_back("product-info " + std::to_string(major) + "." + std::to_string(minor));
    return product_type;
  }
  void WriteStandardOutput(const char* line) override { standard_output += line; }
  int ServerR2Metric() override {
    calls.push_back("metric-89");
    return r2_metric;
  }
  bool ReadProductOptions(char* out, std::size_t capacity) override {
    calls.push_back("product-options");
    // The terminator needs a byte of its own, so a value exactly as long as the capacity is
    // refused as well. Nothing is written to out in that case.
    if (!product_options_ok || product_options.size() >= capacity) return false;
    std::memcpy(out, product_options.c_str(), product_options.size() + 1);
    return true;
  }
  bool HasHotfixQ246009() override {
    calls.push_back("hotfix");
    return hotfix;
  }

  // Fills the record as an NT system, platform 2. A test for another platform must set
  // record.platform after this call, or the 2 comes back.
  void Nt(std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint8_t type,
          const char* csd = "", std::uint16_t suite = 0) {
    record.major = major;
    record.minor = minor;
    record.build = build;
    record.platform = 2;
    record.product_type = type;
    record.suite_mask = suite;
    // strncpy fills the rest of the copied range with zeros, so a second call on the same probe
    // leaves no tail of a longer service-pack text.
    std::strncpy(record.csd, csd, sizeof record.csd - 1);
  }
};

// Everything one decoder call gives back, so a test can compare the text, the flags and the copied
// version facts from the same run.
struct Decoded {
  int result;
  std::string text;
  int home, server2000, server2003;
  OsVersionFacts facts;
};

// Runs the decoder on a field with eight spare bytes behind it, all filled with '#'. A '#' that
// has changed after the capacity shows a write past the end. The fill also means that an empty
// text is seen only if the decoder itself stores a terminator.
Decoded Decode(FakeProbe& probe) {
  Decoded d{};
  char text[kOsNameCapacity + 8];
  std::memset(text, '#', sizeof text);
  // The 7 is a value no test expects, so a home flag of 0 proves that the decoder wrote it. The
  // two server flags start at 0 from d{}, so a 0 there can also mean that they were left alone.
  d.home = 7;  // reset by the decoder
  d.result = GetOsDisplayName(probe, d.facts, text, &d.home, &d.server2000, &d.server2003);
  for (std::size_t i = kOsNameCapacity; i < sizeof text; ++i) EXPECT_EQ('#', text[i]) << "written past the field";
  d.text = text;
  return d;
}

// One product type with its name in the version 10 wording and in the version 6 wording. A nullptr
// means that the wording has no such row and the decoder falls back to "Edizione non riconosciuta
// ". The trailing blank belongs to each name, as the next piece is appended directly.
struct EditionRow {
  std::uint32_t type;
  const char* windows10;
  const char* vista;
  bool home;
};

// Transcribed from the product documentation of the edition names.
const EditionRow kExpectedRows[] = {
    {0, "Edizione non definita ", "Edizione non definita ", false},
    {1, "Ultimate ", "Ultimate Edition ", false},
    {2, "Home Basic ", "Home Basic Edition ", true},
    {3, "Home Premium ", "Home Premium Edition ", true},
    {4, "Enterprise ", "Enterprise Edition ", false},
    {5, "Home Basic N ", "Home Basic N ", true},
    {6, "Business ", "Business Edition ", false},
    {7, "Server Standard ", "Standard Edition ", false},
    {8, "Server Datacenter (full installation) ", "Server Datacenter (full installation) ", false},
    {9, "Windows Small Business Server ", "Small Business Server ", false},
    {10, "Server Enterprise (full installation) ", "Server Enterprise (full installation) ", false},
    {11, "Starter ", "Starter Edition ", false},
    {12, "Server Datacenter (core installation) ", "Server Datacenter (core installation) ", false},
    {13, "Server Standard (core installation) ", "Standard Edition (core installation) ", false},
    {14, "Server Enterprise (core installation) ", "Server Enterprise (core installation) ", false},
    {15, "Server Enterprise for Itanium-based Systems ", "Server Enterprise for Itanium-based Systems ", false},
    {16, "Business N ", "Business N Edition ", false},
    {17, "Web Server (full installation) ", "Web Server Edition ", false},
    {18, "HPC Edition ", "Cluster Server Edition ", false},
    {20, "Storage Server Express ", "Storage Server Express ", false},
    {21, "Storage Server Standard ", "Storage Server Standard ", false},
    {22, "Storage Server Workgroup ", "Storage Server Workgroup ", false},
    {23, "Storage Server Enterprise ", "Storage Server Enterprise ", false},
    {24, "Windows Server 2008 for Windows Essential Server Solutions ", "Windows Server 2008 for Windows Essential Server Solutions ", false},
    {25, "Small Business Server Premium ", "Small Business Server Premium Edition ", false},
    {26, "Home Premium N ", "Home Premium N ", true},
    {27, "Enterprise N ", "Enterprise N ", false},
    {28, "Ultimate N ", "Ultimate N Edition ", false},
    {29, "Web Server (core installation) ", "Web Server (core installation) ", false},
    {30, "Windows Essential Business Server Management Server ", "Windows Essential Business Server Management Server ", false},
    {31, "Windows Essential Business Server Security Server ", "Windows Essential Business Server Security Server ", false},
    {32, "Windows Essential Business Server Messaging Server ", "Windows Essential Business Server Messaging Server ", false},
    {33, "Server Foundation ", "Server Foundation ", false},
    {35, "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions ", "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions ", false},
    {36, "Server Standard without Hyper-V ", "Server Standard without Hyper-V (full installation) ", false},
    {37, "Server Datacenter without Hyper-V (full installation) ", "Server Datacenter without Hyper-V (full installation) ", false},
    {38, "Server Enterprise without Hyper-V (full installation) ", "Server Enterprise without Hyper-V (full installation) ", false},
    {39, "Server Datacenter without Hyper-V (core installation) ", "Server Datacenter without Hyper-V (core installation) ", false},
    {40, "Server Standard without Hyper-V (core installation) ", "Server Standard without Hyper-V (core installation) ", false},
    {41, "Server Enterprise without Hyper-V (core installation) ", "Server Enterprise without Hyper-V (core installation) ", false},
    {42, "Hyper-V Server ", "Hyper-V Server ", false},
    {47, "Starter N ", "Starter N Edition ", false},
    {48, "Pro ", "Professional ", false},
    {49, "Pro N ", "Professional N ", false},
    {56, "Windows MultiPoint Server ", "Windows MultiPoint Server ", false},
    {66, "Not supported ", "Not supported ", false},
    {67, "Not supported ", "Not supported ", true},
    {68, "Not supported ", "Not supported ", true},
    {69, "Not supported ", "Not supported ", false},
    {70, "Enterprise E ", "Not supported ", false},
    {71, "PRODUCT_ULTIMATE_E ", "PRODUCT_ULTIMATE_E ", false},
    {72, "Enterprise Evaluation ", "Server Enterprise (evaluation installation) ", false},
    {76, "Windows MultiPoint Server Standard (full installation) ", "Windows MultiPoint Server Standard (full installation) ", false},
    {77, "Windows MultiPoint Server Premium (full installation) ", "Windows MultiPoint Server Premium (full installation) ", false},
    {79, "Server Standard (evaluation installation) ", "Server Standard (evaluation installation) ", false},
    {80, "Server Datacenter (evaluation installation) ", "Server Datacenter (evaluation installation) ", false},
    {84, "Enterprise N Evaluation ", "Enterprise N (evaluation installation) ", false},
    {95, "Storage Server Workgroup (evaluation installation) ", "Storage Server Workgroup (evaluation installation) ", false},
    {96, "Storage Server Standard (evaluation installation) ", "Storage Server Standard (evaluation installation) ", false},
    {98, "Home N ", "Windows 8 N ", false},
    {99, "Home China ", "Windows 8 China ", false},
    {100, "Home Single Language ", "Windows 8 Single Language ", false},
    {101, "Home ", "Windows 8 ", false},
    {103, "Professional with Media Center ", "Professional with Media Center ", false},
    {104, "Mobile ", nullptr, false},
    {121, "Education ", nullptr, false},
    {122, "Education N ", nullptr, false},
    {123, "IoT Core ", nullptr, false},
    {125, "Enterprise 2015 LTSB ", nullptr, false},
    {126, "Enterprise 2015 LTSB N ", nullptr, false},
    {129, "Enterprise 2015 LTSB Evaluation ", nullptr, false},
    {130, "Enterprise 2015 LTSB N Evaluation ", nullptr, false},
    {131, "IoT Core Commercial ", nullptr, false},
    {133, "Mobile Enterprise ", nullptr, false},
    {0xABCDABCD, "Edizione non definita ", "Edizione non definita ", false},
};

// The home flag follows the product type and not the name: 67 and 68 read "Not supported " and set
// it, while 98 to 101 are named Home in the version 10 wording and leave it at 0. The flag has to
// be the same under both wordings.
TEST(EditionNames, EveryRowInBothWordingsWithItsHomeFlag) {
  for (const EditionRow& row : kExpectedRows) {
    SCOPED_TRACE(row.type);
    FakeProbe ten;
    ten.Nt(10, 0, 19045, 1);
    ten.product_type = row.type;
    Decoded d10 = Decode(ten);
    EXPECT_EQ(1, d10.result);
    // The build suffix starts with its own blank. With no service-pack text it meets the blank
    // that ends the edition, as in "Windows 10 " + "Ultimate " + " (Build 19045)", and two blanks
    // remain.
    EXPECT_EQ(std::string("Windows 10 ") + (row.windows10 ? row.windows10 : "Edizione non riconosciuta ") +
                  " (Build 19045)",
              d10.text);
    EXPECT_EQ(row.home ? 1 : 0, d10.home);

    FakeProbe seven;
    seven.Nt(6, 1, 7601, 1, "Service Pack 1");
    seven.product_type = row.type;
    Decoded d7 = Decode(seven);
    // Here the service-pack text stands between the edition and the suffix and has no trailing
    // blank, so only one blank comes before "(Build 7601)".
    EXPECT_EQ(std::string("Windows 7 ") + (row.vista ? row.vista : "Edizione non riconosciuta ") +
                  "Service Pack 1 (Build 7601)",
              d7.text);
    EXPECT_EQ(row.home ? 1 : 0, d7.home);
    EXPECT_EQ(0, d7.server2000);
    EXPECT_EQ(0, d7.server2003);
  }
}

TEST(OsDisplayName, Windows10ProX64HasTwoBlanksBeforeTheBuild) {
  FakeProbe probe;
  // The suite mask 0x100 changes nothing in the version 10 text. It is set so that the check on
  // facts.wSuiteMask below has a value other than zero to find.
  probe.Nt(10, 0, 19045, 1, "", 0x100);
  probe.architecture = 9;
  probe.product_type = 48;
  Decoded d = Decode(probe);
  EXPECT_EQ(1, d.result);
  EXPECT_EQ("Windows 10 Pro x64 Edition  (Build 19045)", d.text);
  EXPECT_EQ(0, d.home);
  EXPECT_EQ("wProductType della GetProductInfo=48\r\n", probe.standard_output);
  // The extended query succeeded, so the plain one must not be asked. Product options, the R2
  // metric and the hotfix are not asked for on version 10 either.
  EXPECT_EQ((std::vector<std::string>{"version-ex", "product-info 10.0"}), probe.calls);
  EXPECT_EQ(10u, d.facts.dwMajorVersion);
  EXPECT_EQ(19045u, d.facts.dwBuildNumber);
  EXPECT_EQ(2u, d.facts.dwPlatformId);
  EXPECT_EQ(1, d.facts.wProductType);
  EXPECT_EQ(0x100u, d.facts.wSuiteMask);
}

// Windows 11 reports version 10.0 too, so only the build number separates the names: 22000 is the
// first build named 11 and 21999 the last named 10. Product type 101 is used on both sides to keep
// the edition text equal.
TEST(OsDisplayName, Windows11HomeLeavesTheHomeFlagAtZero) {
  FakeProbe probe;
  probe.Nt(10, 0, 22631, 1);
  probe.product_type = 101;
  Decoded d = Decode(probe);
  EXPECT_EQ("Windows 11 Home  (Build 22631)", d.text);
  EXPECT_EQ(0, d.home);
  FakeProbe first;
  first.Nt(10, 0, 22000, 1);
  first.product_type = 101;
  EXPECT_EQ("Windows 11 Home  (Build 22000)", Decode(first).text);
  FakeProbe last10;
  last10.Nt(10, 0, 21999, 1);
  last10.product_type = 101;
  EXPECT_EQ("Windows 10 Home  (Build 21999)", Decode(last10).text);
}

// Each threshold is tried at its own value and at one below it, for example 20348 against 20347
// and 17763 against 17762. Moving a threshold by one therefore breaks a row. Builds above the
// highest threshold, such as 26100, keep the highest name.
TEST(OsDisplayName, ServerBuildThresholds) {
  const struct {
    std::uint32_t build;
    // The row with type 2 shows that 2 selects the server names just as 3 does.
    std::uint8_t type;
    const char* piece;
  } cases[] = {
      {26100, 3, "Windows 2022 (21H2) "}, {20348, 3, "Windows 2022 (21H2) "}, {20347, 3, "Windows 2019 (20H2) "},
      {19042, 2, "Windows 2019 (20H2) "}, {19041, 3, "Windows 2019 (2004) "}, {19040, 3, "Windows 2019 (1909) "},
      {18363, 3, "Windows 2019 (1909) "}, {18362, 3, "Windows 2019 (1903) "}, {18361, 3, "Windows 2019 (1809) "},
      {17763, 3, "Windows 2019 (1809) "}, {17762, 3, "Windows 2016 "},        {14393, 3, "Windows 2016 "},
  };
  for (const auto& c : cases) {
    FakeProbe probe;
    probe.Nt(10, 0, c.build, c.type);
    probe.product_type = 7;
    EXPECT_EQ(std::string(c.piece) + "Server Standard  (Build " + std::to_string(c.build) + ")", Decode(probe).text);
  }
}

TEST(OsDisplayName, BuildNumberShowsItsLow16Bits) {
  FakeProbe probe;
  // The sum is 91636, or 0x165F4. Its low 16 bits are 0x65F4, which is 26100, the number printed
  // in the suffix.
  probe.Nt(10, 0, 0x10000 + 26100, 3);  // the threshold sees the whole value
  probe.product_type = 7;
  EXPECT_EQ("Windows 2022 (21H2) Server Standard  (Build 26100)", Decode(probe).text);
}

TEST(OsDisplayName, UnnamedNtVersionsGetTheSuffixAlone) {
  const struct {
    std::uint32_t major, minor;
  } versions[] = {{10, 1}, {6, 4}, {7, 0}, {8, 0}, {9, 0}, {11, 0}};
  for (const auto& v : versions) {
    FakeProbe probe;
    probe.Nt(v.major, v.minor, 30000, 1, "Service Pack 2");
    probe.product_type = 48;
    Decoded d = Decode(probe);
    EXPECT_EQ(1, d.result);
    EXPECT_EQ("Service Pack 2 (Build 30000)", d.text) << v.major << "." << v.minor;
    EXPECT_EQ("", probe.standard_output);
    EXPECT_EQ(std::vector<std::string>{"version-ex"}, probe.calls);
  }
}

TEST(OsDisplayName, Version6Names) {
  const struct {
    std::uint32_t minor;
    std::uint8_t type;
    // Windows 8.1 and Server 2012 R2 can report themselves as 6.2 to a program that does not
    // declare support for them. This answer tells the two cases apart: 6.2 with true is named like
    // 6.3, and 6.2 with false stays Windows 8 or 2012.
    bool is_63;
    const char* piece;
  } cases[] = {
      {3, 1, false, "Windows 8.1 "},   {3, 3, false, "Windows 2012 R2 "}, {2, 1, true, "Windows 8.1 "},
      {2, 2, true, "Windows 2012 R2 "}, {2, 1, false, "Windows 8 "},      {2, 3, false, "Windows 2012 "},
      {1, 1, false, "Windows 7 "},     {1, 3, false, "Windows 2008 \"R2\" "},
      {0, 1, false, "Windows Vista "}, {0, 3, false, "Windows 2008 "},
  };
  for (const auto& c : cases) {
    FakeProbe probe;
    probe.Nt(6, c.minor, 9200, c.type);
    probe.is_63 = c.is_63;
    probe.product_type = 4;
    Decoded d = Decode(probe);
    EXPECT_EQ(std::string(c.piece) + "Enterprise Edition  (Build 9200)", d.text);
    EXPECT_EQ("", probe.standard_output) << "only version 10 writes the product type line";
    bool asked = std::find(probe.calls.begin(), probe.calls.end(), "verify-6.3") != probe.calls.end();
    // The extra question belongs to minor 2 alone. A reported 6.3 is taken as it is, and 6.0 and
    // 6.1 are not doubted.
    EXPECT_EQ(c.minor == 2, asked);
  }
}

TEST(OsDisplayName, SevenHomePremiumAndServer2008R2) {
  FakeProbe seven;
  seven.Nt(6, 1, 7601, 1, "Service Pack 1");
  seven.product_type = 3;
  Decoded d = Decode(seven);
  EXPECT_EQ("Windows 7 Home Premium Edition Service Pack 1 (Build 7601)", d.text);
  EXPECT_EQ(1, d.home);

  // The architecture text is appended after the edition even when the edition already ends in
  // "Edition ", so the word appears twice. The quotation marks around R2 are part of the name.
  FakeProbe server;
  server.Nt(6, 1, 7601, 3, "Service Pack 1");
  server.architecture = 9;
  server.product_type = 7;
  EXPECT_EQ("Windows 2008 \"R2\" Standard Edition x64 Edition Service Pack 1 (Build 7601)", Decode(server).text);
}

// One product type can read differently by version: 70 has a name in the version 10 wording and is
// "Not supported " in the other. Two fallbacks must stay distinct. 0xABCDABCD is a known row and
// gives "non definita", while 104 has no row in the version 6 wording and gives "non
// riconosciuta".
TEST(OsDisplayName, ProductType70And104DependOnTheWording) {
  FakeProbe ten;
  ten.Nt(10, 0, 19045, 1);
  ten.product_type = 70;
  EXPECT_EQ("Windows 10 Enterprise E  (Build 19045)", Decode(ten).text);
  FakeProbe vista;
  vista.Nt(6, 0, 6002, 1, "Service Pack 2");
  vista.product_type = 70;
  EXPECT_EQ("Windows Vista Not supported Service Pack 2 (Build 6002)", Decode(vista).text);
  vista.product_type = 104;
  EXPECT_EQ("Windows Vista Edizione non riconosciuta Service Pack 2 (Build 6002)", Decode(vista).text);
  vista.product_type = 0xABCDABCD;
  EXPECT_EQ("Windows Vista Edizione non definita Service Pack 2 (Build 6002)", Decode(vista).text);
}

TEST(OsDisplayName, WindowsXpAnd2003Family) {
  FakeProbe home;
  // Suite bit 0x200 selects Home Edition and sets the home flag. 0x300 contains it and the 0x100
  // of the next probe does not, so that one becomes Professional.
  home.Nt(5, 1, 2600, 1, "Service Pack 3", 0x300);
  Decoded d = Decode(home);
  EXPECT_EQ("Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)", d.text);
  EXPECT_EQ(1, d.home);
  EXPECT_EQ(0, d.server2000);
  EXPECT_EQ(0, d.server2003);

  FakeProbe pro;
  pro.Nt(5, 1, 2600, 1, "Service Pack 3", 0x100);
  EXPECT_EQ("Microsoft Windows XP Professional Service Pack 3 (Build 2600)", Decode(pro).text);

  FakeProbe r2;
  r2.Nt(5, 2, 3790, 3, "Service Pack 2", 0x2);
  // A metric other than zero replaces the "Server 2003, " form with the "R2" form, which has no
  // comma. The server2003 flag is set in both.
  r2.r2_metric = 1;
  d = Decode(r2);
  EXPECT_EQ("Microsoft Windows Server 2003 \"R2\" Enterprise Edition Service Pack 2 (Build 3790)", d.text);
  EXPECT_EQ(1, d.server2003);

  // Version 5.2 is shared by Server 2003 and the x64 edition of XP. Product type 1 with
  // architecture 9 must select XP and leave server2003 at 0.
  FakeProbe xp64;
  xp64.Nt(5, 2, 3790, 1, "Service Pack 2");
  xp64.architecture = 9;
  d = Decode(xp64);
  EXPECT_EQ("Microsoft Windows XP Professional x64 Edition Service Pack 2 (Build 3790)", d.text);
  EXPECT_EQ(0, d.server2003);

  // Suite bits are tested in a fixed order, which the combined masks pin down: 0x82 holds 0x80 and
  // 0x2 and gives Datacenter, and 0x402 holds 0x400 and 0x2 and gives Enterprise. Architecture 6
  // with neither 0x80 nor 0x2 adds no edition at all, so the text goes from the comma to the build
  // suffix.
  const struct {
    std::uint16_t architecture, suite;
    const char* edition;
  } editions[] = {
      {6, 0x80, "Datacenter Edition for Itanium-based Systems "},
      {6, 0x2, "Enterprise Edition for Itanium-based Systems "},
      {6, 0, ""},
      {9, 0x80, "Datacenter x64 Edition "},
      {9, 0x2, "Enterprise x64 Edition "},
      {9, 0, "Standard x64 Edition "},
      {0, 0x82, "Datacenter Edition "},
      {0, 0x402, "Enterprise Edition "},
      {0, 0x400, "Web Edition "},
      {0, 0, "Standard Edition "},
  };
  for (const auto& e : editions) {
    FakeProbe server;
    server.Nt(5, 2, 3790, 3, "", e.suite);
    server.architecture = e.architecture;
    d = Decode(server);
    EXPECT_EQ(std::string("Microsoft Windows Server 2003, ") + e.edition + " (Build 3790)", d.text);
    EXPECT_EQ(1, d.server2003);
  }
}

// The same suite bits have other names on 5.0, where 0x2 means Advanced Server. On NT 4 the bit
// also changes the punctuation: with 0x2 the version is followed by a comma and the edition,
// without it by the service pack.
TEST(OsDisplayName, Windows2000AndNt4) {
  const struct {
    std::uint16_t suite;
    const char* edition;
  } editions[] = {{0x80, "Datacenter Server "}, {0x2, "Advanced Server "}, {0, "Server "}};
  for (const auto& e : editions) {
    FakeProbe server;
    server.Nt(5, 0, 2195, 3, "Service Pack 4", e.suite);
    Decoded d = Decode(server);
    EXPECT_EQ(std::string("Microsoft Windows 2000 ") + e.edition + "Service Pack 4 (Build 2195)", d.text);
    EXPECT_EQ(1, d.server2000);
  }
  FakeProbe nt_server;
  nt_server.Nt(4, 0, 1381, 2, "Service Pack 5", 0x2);
  EXPECT_EQ("Microsoft Windows NT Server 4.0, Enterprise Edition Service Pack 5 (Build 1381)",
            Decode(nt_server).text);
  // Only the mask changes and the rest of the record stays, so the difference between the two
  // texts comes from that bit alone.
  nt_server.record.suite_mask = 0;
  EXPECT_EQ("Microsoft Windows NT Server 4.0 Service Pack 5 (Build 1381)", Decode(nt_server).text);
}

TEST(OsDisplayName, Nt4ServicePack6aEndsWithALineFeed) {
  FakeProbe probe;
  // The lower-case text shows that the comparison ignores case. When the hotfix is present the
  // decoder writes its own "Service Pack 6a" in place of the reported text.
  probe.Nt(4, 0, 1381, 1, "service pack 6");
  probe.hotfix = true;
  Decoded d = Decode(probe);
  EXPECT_EQ(1, d.result);
  EXPECT_EQ("Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\n", d.text);
  // Without the hotfix the reported text is passed on unchanged, still in lower case, and the
  // suffix has no line feed.
  probe.hotfix = false;
  EXPECT_EQ("Microsoft Windows NT Workstation 4.0 service pack 6 (Build 1381)", Decode(probe).text);
  FakeProbe sp5;
  sp5.Nt(4, 0, 1381, 1, "Service Pack 5");
  sp5.hotfix = true;
  Decode(sp5);
  // With Service Pack 5 the hotfix must not even be looked up. The probe would answer yes, so a
  // lookup that ignored the service pack would show here.
  EXPECT_EQ(std::find(sp5.calls.begin(), sp5.calls.end(), "hotfix"), sp5.calls.end());
}

// When the extended query fails, the plain record is read and the product-options string decides
// the kind of system. Case does not matter, as "WinNT" and "servernt" show. A value that is not
// known adds no piece and is no failure, giving "Microsoft Windows NT 4.0 ...".
TEST(OsDisplayName, PlainRecordUsesTheProductOptions) {
  const struct {
    const char* value;
    const char* piece;
  } cases[] = {{"WinNT", "Workstation "}, {"LANMANNT", "Server "}, {"servernt", "Advanced Server "}, {"OTHER", ""}};
  for (const auto& c : cases) {
    FakeProbe probe;
    probe.extended_ok = false;
    // Type 1 and suite 0x200 are present in the record on purpose. The checks for zero below fail
    // if the decoder copies them from a plain query.
    probe.Nt(4, 0, 1381, 1, "Service Pack 3", 0x200);
    probe.product_options = c.value;
    Decoded d = Decode(probe);
    EXPECT_EQ(1, d.result);
    EXPECT_EQ(std::string("Microsoft Windows NT ") + c.piece + "4.0 Service Pack 3 (Build 1381)", d.text);
    EXPECT_EQ(0, d.facts.wProductType) << "only the extended record has a product type";
    EXPECT_EQ(0u, d.facts.wSuiteMask);
    EXPECT_EQ((std::vector<std::string>{"version-ex", "version", "product-options"}), probe.calls);
  }
}

// The product name is already in the text when the options are read, so a failure returns 0 but
// leaves "Microsoft Windows NT " and the version facts in place. A caller has to look at the
// result, not at whether the text is empty.
TEST(OsDisplayName, FailedProductOptionsKeepsWhatWasBuilt) {
  FakeProbe probe;
  probe.extended_ok = false;
  probe.Nt(4, 0, 1381, 1, "Service Pack 3");
  probe.product_options_ok = false;
  Decoded d = Decode(probe);
  EXPECT_EQ(0, d.result);
  EXPECT_EQ("Microsoft Windows NT ", d.text);
  EXPECT_EQ(4u, d.facts.dwMajorVersion);
  probe.product_options_ok = true;
  probe.product_options = std::string(600, 'W');  // longer than its buffer
  EXPECT_EQ(0, Decode(probe).result);
}

TEST(OsDisplayName, BothQueriesFailing) {
  FakeProbe probe;
  probe.extended_ok = probe.plain_ok = false;
  // The record describes a valid system, but the probe copies it only on success. The text must be
  // empty and the home flag must have been reset although no version was obtained.
  probe.Nt(10, 0, 19045, 1);
  Decoded d = Decode(probe);
  EXPECT_EQ(0, d.result);
  EXPECT_EQ("", d.text);
  EXPECT_EQ(0, d.home);
  EXPECT_EQ(0u, d.facts.dwMajorVersion);
  EXPECT_EQ(0u, d.facts.dwBuildNumber);
}

// On platform 1 the letter after the leading blank in the service-pack text selects the release: B
// or C gives OSR2 on 4.0, and A or B gives SE on 4.10. These names end without service pack or
// build. An unnamed version such as 5.0 leaves an empty text and still returns 1.
TEST(OsDisplayName, Windows9xAndOtherPlatforms) {
  const struct {
    std::uint32_t major, minor;
    const char* csd;
    const char* text;
  } cases[] = {
      {4, 0, " C", "Microsoft Windows 95 OSR2 "},
      {4, 0, " B", "Microsoft Windows 95 OSR2 "},
      {4, 0, " A", "Microsoft Windows 95 "},
      {4, 10, " A ", "Microsoft Windows 98 SE "},
      {4, 10, " B", "Microsoft Windows 98 SE "},
      {4, 10, "", "Microsoft Windows 98 "},
      {4, 90, " ", "Microsoft Windows Millennium Edition"},
      {5, 0, " A", ""},
  };
  for (const auto& c : cases) {
    FakeProbe probe;
    // On this platform the high word of the build number carries the version, so 0x04000000 makes
    // the value look like a real one. The exact text comparison shows that no part of it is
    // printed.
    probe.Nt(c.major, c.minor, 0x04000000 | 2222, 0, c.csd);
    probe.record.platform = 1;
    Decoded d = Decode(probe);
    EXPECT_EQ(1, d.result);
    EXPECT_EQ(c.text, d.text);
  }
  FakeProbe win32s;
  win32s.Nt(3, 10, 0, 0);
  win32s.record.platform = 0;
  EXPECT_EQ("Microsoft Win32s", Decode(win32s).text);
  // The record is a complete Windows 10 one apart from its platform. An unknown platform must
  // therefore stop the naming before major and minor are looked at, with result 1 and an empty
  // text.
  for (std::uint32_t platform : {3u, 4u}) {
    FakeProbe other;
    other.Nt(10, 0, 19045, 1);
    other.record.platform = platform;
    Decoded d = Decode(other);
    EXPECT_EQ(1, d.result);
    EXPECT_EQ("", d.text);
  }
}

// The longest text that any version, edition and architecture can give
// with a 127-character service-pack text still fits its 260 bytes.
TEST(OsDisplayName, LongestTextFits) {
  const std::string csd(127, 'S');
  std::size_t longest = 0;
  std::string longest_text;
  // An ASSERT leaves only this lambda, so the sweep goes on after a failed combination. Searching
  // for the full service-pack text together with the suffix catches a text that was cut short,
  // which a length check alone would miss.
  auto check = [&](FakeProbe& probe) {
    Decoded d = Decode(probe);
    ASSERT_EQ(1, d.result);
    ASSERT_NE(std::string::npos, d.text.find(csd + " (Build 65535)")) << d.text;
    if (d.text.size() > longest) {
      longest = d.text.size();
      longest_text = d.text;
    }
  };
  // The product types come from the expected table, so a row added there also enters this sweep.
  std::vector<std::uint32_t> types;
  for (const EditionRow& row : kExpectedRows) types.push_back(row.type);
  for (std::uint32_t minor : {0u, 1u, 2u, 3u}) {
    for (std::uint8_t type : {1, 3}) {
      for (std::uint16_t architecture : {0, 9}) {
        for (std::uint32_t product : types) {
          FakeProbe probe;
          // Only minor 0 is paired with major 10. The second call below then runs 6.0 to 6.3, with
          // the architecture and product type kept.
          probe.Nt(minor == 0 ? 10 : 6, minor, 65535, type, csd.c_str());
          probe.architecture = architecture;
          probe.product_type = product;
          check(probe);
          probe.Nt(6, minor, 65535, type, csd.c_str());
          check(probe);
        }
      }
    }
  }
  // Covers the version 5 names, where suite bits and the R2 metric choose the text and no product
  // type is set.
  for (std::uint32_t minor : {0u, 1u, 2u}) {
    for (std::uint8_t type : {1, 2, 3}) {
      for (std::uint16_t architecture : {0, 6, 9}) {
        for (std::uint16_t suite : {0, 0x2, 0x80, 0x200, 0x400}) {
          FakeProbe probe;
          probe.Nt(5, minor, 65535, type, csd.c_str(), suite);
          probe.architecture = architecture;
          probe.r2_metric = 1;
          check(probe);
          probe.r2_metric = 0;
          check(probe);
        }
      }
    }
  }
  // The maximum is a server with product type 35 on architecture 9: "Windows 2022 (21H2) " has 20
  // characters, the edition 75, "x64 Edition " 12, the service pack 127 and " (Build 65535)" 14,
  // together 248. With the terminator that is 249 bytes. A longer name anywhere changes this
  // number and calls for a new look at the capacity.
  EXPECT_EQ(248u, longest) << longest_text;
}

}  // namespace
}  // namespace launcher
