// Fuzz target: arbitrary bytes as an archive, listed, extracted into a
// scratch folder and read member by member into memory. The file layer
// aborts if the kit ever asks to write outside the scratch folder.
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zipkit_internal.h"

namespace {

std::string g_root;

class Confined : public zipkit::FileSystem {
 public:
  char Separator() const override { return real_.Separator(); }
  std::unique_ptr<zipkit::InputFile> OpenInput(const char* path, zipkit::IoStatus* s) override {
    return real_.OpenInput(path, s);
  }
  std::unique_ptr<zipkit::OutputFile> CreateOutput(const char* path, bool replace, zipkit::IoStatus* s) override {
    Check(path);
    return real_.CreateOutput(path, replace, s);
  }
  zipkit::IoStatus MakeDirectory(const char* path) override {
    Check(path);
    return real_.MakeDirectory(path);
  }
  void Remove(const char* path) override {
    Check(path);
    real_.Remove(path);
  }

 private:
  static void Check(const char* path) {
    const std::string p = path;
    const std::string dest = g_root + "/dest";
    const bool inside = p == dest || (p.compare(0, dest.size() + 1, dest + "/") == 0 &&
                                      p.find("/../") == std::string::npos && p.find("/./") == std::string::npos &&
                                      p.compare(p.size() >= 3 ? p.size() - 3 : 0, 3, "/..") != 0);
    if (!inside) {
      fprintf(stderr, "write outside the destination: %s\n", path);
      abort();
    }
  }
  zipkit::FileSystem& real_ = zipkit::PlatformFileSystem();
};

uint32_t Print(const char*, uint32_t len) { return len; }
int Replace(const char*) { return 1; }
int Service(const char*, uint32_t) { return 0; }
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
void RemoveRoot() { nftw(g_root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_root.empty()) {
    char tmpl[] = "/tmp/zipkit-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    g_root = tmpl;
    atexit(RemoveRoot);
  }
  const std::string archive = g_root + "/in.zip";
  FILE* f = fopen(archive.c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);

  Confined fs;
  ZipKitCallbacks cb = {};
  cb.print = Print;
  cb.replace = Replace;
  cb.service = Service;
  ZipKitOptions options = {};
  options.archive = archive.c_str();
  const std::string dest = g_root + "/dest";
  options.dest_dir = dest.c_str();
  options.dir_mode = 1;
  options.overwrite = 1;
  options.verbose_list = 1;
  zipkit::ProcessArchive(fs, 0, nullptr, 0, nullptr, &options, &cb);
  options.verbose_list = 0;
  zipkit::ProcessArchive(fs, 0, nullptr, 0, nullptr, &options, &cb);
  for (const char* member : {"META-INF/MANIFEST.MF", "a", "a.txt"}) {
    ZipKitBuffer buffer = {};
    if (zipkit::MemberToMemory(fs, archive.c_str(), member, &cb, &buffer) == 1) {
      if (buffer.data[buffer.length] != '\0') abort();
      free(buffer.data);
    } else if (buffer.data) {
      abort();
    }
  }
  nftw(dest.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
