/*
 * Creates, fills, lists and deletes the folders that the tests extract into. Removal and listing
 * both take a symbolic link as an entry of its own and never walk through it, so a link unpacked
 * from an archive cannot lead them out of the scratch folder.
 */
#include "test_support.h"

#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ziptest {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void Walk(const std::string& root, const std::string& rel, std::set<std::string>* out) {
  DIR* d = opendir((root + "/" + rel).c_str());
  // A folder that cannot be opened adds nothing, so the tree of an absent root is empty.
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    if (lstat((root + "/" + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      out->insert(child + "/");
      Walk(root, child, out);
    } else {
      out->insert(child);
    }
  }
  closedir(d);
}

}  // namespace

ScratchDir::ScratchDir() {
  const char* tmp = getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zipkit-test-XXXXXX";
  // mkdtemp writes the final name over the X's in place.
  if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

// FTW_DEPTH visits contents before their folder, which remove can delete only once empty.
void RemoveTree(const std::string& path) { nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

bool ReadFile(const std::string& path, std::string* data) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  // An empty file puts nothing into the stream, and the result is still true with empty data.
  s << f.rdbuf();
  *data = s.str();
  return true;
}

std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> out;
  Walk(root, "", &out);
  return out;
}

}  // namespace ziptest
