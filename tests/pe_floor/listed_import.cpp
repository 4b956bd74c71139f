// A program that imports SetDefaultDllDirectories, which Windows XP lacks
// although the headers for XP declare it: the import check must name it.
#define _WIN32_WINNT 0x0501
#include <windows.h>

int main() { return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) ? 0 : 1; }
