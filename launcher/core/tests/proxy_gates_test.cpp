/*
 * Checks how a proxy option is split into user, password, host and port, and how privilege levels
 * and version numbers turn into start decisions. The proxy tests pass each text through one helper
 * that starts from a dirty record, so leftovers would show up in the comparison. The password span
 * used for masking is held against the same parse, which keeps the two from drifting apart. The
 * remaining tests fix the mapping of levels, the preparation of the account name, and the exit
 * codes and outcomes of the gates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gates.h"
#include "proxy_option.h"

namespace launcher {
namespace {

// Copies the character fields into strings, so that a comparison stops at each terminator and a
// failed test can print the parts.
struct Spec {
  std::string user, password, host, port;
  bool operator==(const Spec& o) const {
    return user == o.user && password == o.password && host == o.host && port == o.port;
  }
};
std::ostream& operator<<(std::ostream& os, const Spec& s) {
  return os << "{" << s.user << "|" << s.password << "|" << s.host << "|" << s.port << "}";
}

Spec Parse(const std::string& value) {
  PROXY_SPEC spec;
  std::memset(&spec, 'x', sizeof spec);  // the parse zeroes it first
  // The status is 0 for oversized input too; such input is recognised only by the empty fields.
  EXPECT_EQ(0, ParseProxySpec(spec, value.c_str()));
  EXPECT_EQ('\0', spec.port[sizeof spec.port - 1]);
  return {spec.user, spec.password, spec.host, spec.port};
}

// The first '@' ends the credentials, so "u:p@q@h:1" has host "q@h". Before it the first ':' ends
// the user, and after it the first ':' ends the host; later colons stay in the password or the
// port.
TEST(ProxySpec, Forms) {
  const struct {
    std::string value;
    Spec spec;
  } cases[] = {
      {"proxy.local:8080", {"", "", "proxy.local", "8080"}},
      {"mario:segreto@proxy.local:8080", {"mario", "segreto", "proxy.local", "8080"}},
      {"mario:se:greto@h:1", {"mario", "se:greto", "h", "1"}},
      {"u:p@h:1:2", {"u", "p", "h", "1:2"}},
      {"u:p@q@h:1", {"u", "p", "q@h", "1"}},
      {"proxy.local", {"", "", "proxy.local", ""}},
      {"mario@proxy.local:8080", {"mario", "", "proxy.local", "8080"}},
      {"@h:1", {"", "", "h", "1"}},
      {"", {"", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.spec, Parse(c.value)) << c.value;
}

// The span that the log masks is the password that the parse takes.
TEST(ProxySpec, PasswordSpanIsWhatTheParseTakes) {
  for (const std::string value : {"mario:segreto@proxy.local:8080", "mario:se:greto@h:1", "u:p@q@h:1", "u:@h:1",
                                  "a:b--proxy=c:d@e", "proxy.local:8080", "mario@h:1", "@h:1", ":pw@h", ""}) {
    SCOPED_TRACE(value);
    std::size_t begin = 0, end = 0;
    const bool found = ProxyPasswordSpan(value.c_str(), begin, end);
    const Spec spec = Parse(value);
    EXPECT_EQ(found ? value.substr(begin, end - begin) : std::string(), spec.password);
    const std::size_t at = value.find('@');
    // A password exists only when the first ':' comes before the first '@'. "u:@h:1" is therefore
    // found with an empty span, while in "mario@h:1" the colon belongs to the port and nothing is
    // found.
    EXPECT_EQ(found, at != std::string::npos && value.find(':') < at);
  }
}

TEST(ProxySpec, LengthLimits) {
  // Every part at its longest: 389 characters, all taken.
  std::string longest = std::string(127, 'u') + ":" + std::string(127, 'p') + "@" + std::string(127, 'h') + ":65535";
  EXPECT_EQ((Spec{std::string(127, 'u'), std::string(127, 'p'), std::string(127, 'h'), "65535"}), Parse(longest));
  // A part longer than its field leaves the whole record empty.
  EXPECT_EQ(Spec{}, Parse(std::string(128, 'u') + ":p@h:1"));
  EXPECT_EQ(Spec{}, Parse("u:" + std::string(128, 'p') + "@h:1"));
  EXPECT_EQ(Spec{}, Parse(std::string(128, 'h') + ":1"));
  // The port takes five characters, and this one has six.
  EXPECT_EQ(Spec{}, Parse("h:123456"));
  // 511 characters (the longest option value) can only hold a part that is
  // too long; 512 and more are not parsed at all.
  EXPECT_EQ(Spec{}, Parse("u:p@h:" + std::string(505, '9')));
  // Seven characters and 505 blanks make 512, the first length that is not parsed.
  EXPECT_EQ(Spec{}, Parse("u:p@h:1" + std::string(505, ' ')));
  EXPECT_EQ(Spec{}, Parse(std::string(512, 'a')));
  EXPECT_EQ(Spec{}, Parse("h:1" + std::string(4000, ' ')));
}

TEST(Privilege, LevelMapping) {
  EXPECT_EQ(kPrivilegeAdministrator, MapPrivilegeLevel(2));
  EXPECT_EQ(kPrivilegeUser, MapPrivilegeLevel(1));
  EXPECT_EQ(kPrivilegeGuest, MapPrivilegeLevel(0));
  EXPECT_EQ(kPrivilegeUnknown, MapPrivilegeLevel(3));
  EXPECT_EQ(kPrivilegeUnknown, MapPrivilegeLevel(0xFFFFFFFF));
}

// Only ASCII letters are raised; the byte 0xE8 stays as it is. Fifty characters are the most
// accepted, and a longer name is refused with an emptied output instead of being cut. An empty
// name is accepted.
TEST(Privilege, NameIsUpperCasedAndBounded) {
  char out[kPrivilegeNameCapacity + 4];
  std::memset(out, '#', sizeof out);
  EXPECT_TRUE(PreparePrivilegeName("mario.rossi-\xe8x", out));
  EXPECT_STREQ("MARIO.ROSSI-\xe8X", out);
  EXPECT_TRUE(PreparePrivilegeName(std::string(50, 'a').c_str(), out));
  EXPECT_EQ(std::string(50, 'A'), out);
  EXPECT_EQ('#', out[kPrivilegeNameCapacity]);
  EXPECT_FALSE(PreparePrivilegeName(std::string(51, 'a').c_str(), out));
  EXPECT_STREQ("", out);
  EXPECT_TRUE(PreparePrivilegeName("", out));
}

TEST(Gates, AdministratorGate) {
  EXPECT_EQ(0, AdminGateExitCode(kPrivilegeAdministrator));
  // An unknown level passes like an administrator; only a level known to be lower stops the start.
  EXPECT_EQ(0, AdminGateExitCode(kPrivilegeUnknown));
  EXPECT_EQ(9, AdminGateExitCode(kPrivilegeUser));
  EXPECT_EQ(10, AdminGateExitCode(kPrivilegeGuest));
}

// Refusal needs the home flag and version 5.1 together, and changing one of them makes the gate
// not applicable. The last argument turns a refusal into kBypassed, a separate outcome.
TEST(Gates, XpHomeGate) {
  EXPECT_EQ(XpHomeGate::kRefused, DecideXpHomeGate(1, 5, 1, false));
  EXPECT_EQ(XpHomeGate::kBypassed, DecideXpHomeGate(1, 5, 1, true));
  EXPECT_EQ(XpHomeGate::kNotApplicable, DecideXpHomeGate(0, 5, 1, false));
  EXPECT_EQ(XpHomeGate::kNotApplicable, DecideXpHomeGate(1, 6, 1, false));
  EXPECT_EQ(XpHomeGate::kNotApplicable, DecideXpHomeGate(1, 5, 2, false));
}

}  // namespace
}  // namespace launcher
