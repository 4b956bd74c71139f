// Scratch folders and file helpers shared by the kit's tests.
#pragma once

#include <set>
#include <string>

namespace ziptest {

// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Path(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& data);
bool ReadFile(const std::string& path, std::string* data);
void RemoveTree(const std::string& path);
// Every file and folder below `root` as relative paths; folders end in '/'.
std::set<std::string> Tree(const std::string& root);

}  // namespace ziptest
