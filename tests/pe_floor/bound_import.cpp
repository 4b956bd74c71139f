// A program that imports GetNativeSystemInfo, which Windows XP has and its
// headers declare, but which the shipped code binds at run time by name: the
// import check must name it.
#define _WIN32_WINNT 0x0501
#include <windows.h>

int main() {
  SYSTEM_INFO info;
  GetNativeSystemInfo(&info);
  return info.dwNumberOfProcessors == 0 ? 1 : 0;
}
