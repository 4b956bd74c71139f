// The parsed "--proxy=" value: [user:password@]host:port.
#pragma once

#include <cstddef>

namespace launcher {

struct PROXY_SPEC {
  char user[128];
  char password[128];
  char host[128];
  char port[6];
};

// Fills spec from the value; answers 0 always. The first "@" ends the
// credentials, whose first ":" separates user and password; the address's
// first ":" separates host and port. A value of 512 characters or more, or a
// part longer than its field, leaves spec empty: a cut host or account would
// name another one. Credentials without ":" give the user alone, an address
// without ":" the host alone. The spec is zeroed first.
int ParseProxySpec(PROXY_SPEC& spec, const char* value);

// Where ParseProxySpec takes the password from in a value: [begin, end)
// between the first ":" before the first "@" and that "@". False when the
// value has no such pair. Answered for values of any length, so that a log
// record can mask what a value holds even when the parse refuses it.
bool ProxyPasswordSpan(const char* value, std::size_t& begin, std::size_t& end);

}  // namespace launcher
