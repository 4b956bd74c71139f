// Test tool: copies a program and replaces "ZIP" resources in the copy, so
// that one build of installer.exe can be run with other payloads.
//   payload_swap.exe SOURCE.exe TARGET.exe ID=FILE [ID=FILE ...]
// Every language version of each resource is replaced, and the copy is read
// back: exit 0 means that it holds exactly the given bytes. An empty FILE is
// refused (no archive is empty, and Windows reads an empty update as
// "delete"). Exit 1 on a failed step (with a line on stderr), 2 on bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Swap {
  WORD id;
  std::vector<char> data;
};

bool ReadAll(const char* path, std::vector<char>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

std::vector<WORD> Languages(const char* path, WORD id) {
  std::vector<WORD> languages;
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module) {
    EnumResourceLanguagesA(module, "ZIP", MAKEINTRESOURCEA(id), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
  }
  if (languages.empty()) languages.push_back(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  return languages;
}

// Whether every language version of each swapped resource in PATH holds
// exactly the bytes of its swap.
bool HoldsSwaps(const char* path, const std::vector<Swap>& swaps, const std::vector<std::vector<WORD>>& languages) {
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::fprintf(stderr, "cannot read back %s: %lu\n", path, GetLastError());
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < swaps.size() && ok; ++i) {
    for (WORD language : languages[i]) {
      HRSRC found = FindResourceExA(module, "ZIP", MAKEINTRESOURCEA(swaps[i].id), language);
      HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
      const void* data = loaded ? LockResource(loaded) : nullptr;
      DWORD size = found ? SizeofResource(module, found) : 0;
      if (!data || size != swaps[i].data.size() || std::memcmp(data, swaps[i].data.data(), size) != 0) {
        std::fprintf(stderr, "the copy's resource %u (language %u) does not hold the new bytes\n", swaps[i].id,
                     language);
        ok = false;
        break;
      }
    }
  }
  FreeLibrary(module);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: payload_swap.exe SOURCE.exe TARGET.exe ID=FILE...\n");
    return 2;
  }
  std::vector<Swap> swaps;
  for (int i = 3; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq) return 2;
    Swap s{static_cast<WORD>(std::atoi(argv[i])), {}};
    if (!ReadAll(eq + 1, s.data)) {
      std::fprintf(stderr, "cannot read %s\n", eq + 1);
      return 1;
    }
    if (s.data.empty()) {
      std::fprintf(stderr, "%s is empty: a ZIP resource needs an archive\n", eq + 1);
      return 1;
    }
    swaps.push_back(std::move(s));
  }
  if (!CopyFileA(argv[1], argv[2], FALSE)) {
    std::fprintf(stderr, "cannot copy %s to %s: %lu\n", argv[1], argv[2], GetLastError());
    return 1;
  }
  std::vector<std::vector<WORD>> languages;
  for (const Swap& s : swaps) languages.push_back(Languages(argv[2], s.id));
  HANDLE update = BeginUpdateResourceA(argv[2], FALSE);
  if (!update) {
    std::fprintf(stderr, "BeginUpdateResource: %lu\n", GetLastError());
    return 1;
  }
  for (size_t i = 0; i < swaps.size(); ++i) {
    for (WORD language : languages[i]) {
      if (!UpdateResourceA(update, "ZIP", MAKEINTRESOURCEA(swaps[i].id), language, swaps[i].data.data(),
                           static_cast<DWORD>(swaps[i].data.size()))) {
        std::fprintf(stderr, "UpdateResource %u: %lu\n", swaps[i].id, GetLastError());
        EndUpdateResourceA(update, TRUE);
        return 1;
      }
    }
  }
  if (!EndUpdateResourceA(update, FALSE)) {
    std::fprintf(stderr, "EndUpdateResource: %lu\n", GetLastError());
    return 1;
  }
  return HoldsSwaps(argv[2], swaps, languages) ? 0 : 1;
}
