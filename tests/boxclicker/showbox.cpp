// Test fixture for the box clicker: shows one message box and exits with
// the id of the button that closed it.
//   showbox.exe CAPTION TEXT STYLE
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 100;
  return MessageBoxA(nullptr, argv[2], argv[1], static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)));
}
