// Linux-PAM opened at run time for one check.
#pragma once

#include "pam_check.h"

namespace lxb {

// Opens "libpam.so.0" globally and looks up the six functions of a check;
// closes the library when it goes out of scope.
class LinuxPam {
 public:
  LinuxPam();
  ~LinuxPam();
  LinuxPam(const LinuxPam&) = delete;
  LinuxPam& operator=(const LinuxPam&) = delete;

  // Whether the library was opened and has all six functions.
  explicit operator bool() const { return ready_; }
  const PamFunctions& functions() const { return functions_; }

 private:
  void* library_ = nullptr;
  bool ready_ = false;
  PamFunctions functions_{};
};

}  // namespace lxb
