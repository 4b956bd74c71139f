// The system's own message for an error code, as FormatApiError texts quote
// it: for tests under Wine that compare with what the system says.
#pragma once

#include <windows.h>

#include <string>

inline std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text),
                                 0, nullptr);
  std::string message = n != 0 ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  return message;
}
