// Stand-ins for _bitprobe64.dll. With FAKE_PROBE_EXPORTS_IS64BIT it exports
// Is64Bit, which answers the number in the environment variable
// FAKE_PROBE_ANSWER; without, it exports only a name close to it.
#include <windows.h>

#include <cstdlib>

#ifdef FAKE_PROBE_EXPORTS_IS64BIT
extern "C" __declspec(dllexport) int Is64Bit() {
  char value[32] = {};
  if (GetEnvironmentVariableA("FAKE_PROBE_ANSWER", value, sizeof(value)) == 0) return -99;
  return static_cast<int>(std::strtol(value, nullptr, 10));
}
#else
extern "C" __declspec(dllexport) int Is64Bits() { return 1; }
#endif
