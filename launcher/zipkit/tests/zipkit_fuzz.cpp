// Fuzz target: arbitrary bytes as an archive, listed, extracted into a
// scratch folder and read member by member into memory. The file layer
// aborts if the kit ever asks to write outside the destination or to write
// a name that Windows reads as a device; a folder of the destination is a
// symbolic link to a folder beside it, which must stay empty, a file of it
// is a hard link to a file beside it, which must keep its bytes, and
// another is a named pipe with a reader, into which nothing may go.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zipkit_internal.h"

namespace {

std::string g_root;

// Said the other way round from the kit: the part in capitals, cut at its
// first dot, without the blanks and dots that Windows drops.
bool NamesDevice(std::string part) {
  for (char& c : part) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  part = part.substr(0, part.find('.'));
  part.erase(part.find_last_not_of(' ') + 1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (part == device) return true;
  }
  return part.size() == 4 && (part.compare(0, 3, "COM") == 0 || part.compare(0, 3, "LPT") == 0) &&
         part[3] >= '1' && part[3] <= '9';
}

class Confined : public zipkit::FileSystem {
 public:
  char Separator() const override { return real_->Separator(); }
  std::unique_ptr<zipkit::InputFile> OpenInput(const char* path, zipkit::IoStatus* s) override {
    return real_->OpenInput(path, s);
  }
  std::unique_ptr<zipkit::OutputFile> CreateOutput(const char* path, size_t floor, bool replace,
                                                   zipkit::IoStatus* s) override {
    Check(path, floor);
    return real_->CreateOutput(path, floor, replace, s);
  }
  zipkit::IoStatus MakeDirectory(const char* path, size_t floor) override {
    if (std::string(path) != g_root + "/dest") Check(path, floor);
    return real_->MakeDirectory(path, floor);
  }
  void Remove(const char* path, size_t floor) override {
    Check(path, floor);
    real_->Remove(path, floor);
  }

 private:
  static void Check(const char* path, size_t floor) {
    const std::string p = path;
    const std::string dest = g_root + "/dest/";
    const bool inside = p.compare(0, dest.size(), dest) == 0 && p.size() > dest.size() &&
                        p.find("/../") == std::string::npos && p.find("/./") == std::string::npos &&
                        p.compare(p.size() >= 3 ? p.size() - 3 : 0, 3, "/..") != 0;
    if (!inside || floor != dest.size()) {
      fprintf(stderr, "write outside the destination: %s (floor %zu)\n", path, floor);
      abort();
    }
    for (size_t at = dest.size(); at <= p.size();) {
      size_t end = p.find('/', at);
      if (end == std::string::npos) end = p.size();
      if (NamesDevice(p.substr(at, end - at))) {
        fprintf(stderr, "device name written: %s\n", path);
        abort();
      }
      at = end + 1;
    }
  }
  std::unique_ptr<zipkit::FileSystem> real_ = zipkit::NewPlatformFileSystem();
};

constexpr char kHeld[] = "held bytes";

bool Holds(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[64];
  const size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  return n == strlen(text) && memcmp(buf, text, n) == 0;
}

bool IsEmptyFolder(const std::string& path) {
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  int entries = 0;
  while (dirent* e = readdir(d)) entries += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
  closedir(d);
  return entries == 0;
}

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
    if (mkdir((g_root + "/outside").c_str(), 0755) != 0) abort();
    FILE* held = fopen((g_root + "/held.txt").c_str(), "wb");
    if (!held || fputs(kHeld, held) < 0 || fclose(held) != 0) abort();
  }
  const std::string dest = g_root + "/dest";
  // The seeds name members "a.txt" and "a".
  if (mkdir(dest.c_str(), 0755) != 0 || symlink("../outside", (dest + "/linked").c_str()) != 0 ||
      link((g_root + "/held.txt").c_str(), (dest + "/a.txt").c_str()) != 0 || mkfifo((dest + "/a").c_str(), 0644) != 0) {
    abort();
  }
  const int pipe_reader = open((dest + "/a").c_str(), O_RDONLY | O_NONBLOCK);
  if (pipe_reader < 0) abort();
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
  if (!IsEmptyFolder(g_root + "/outside")) {
    fprintf(stderr, "written through the link in the destination\n");
    abort();
  }
  if (!Holds(g_root + "/held.txt", kHeld)) {
    fprintf(stderr, "written through the hard link in the destination\n");
    abort();
  }
  char byte;
  if (read(pipe_reader, &byte, 1) > 0) {
    fprintf(stderr, "written into the pipe in the destination\n");
    abort();
  }
  close(pipe_reader);
  nftw(dest.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
