/*
 * Opens the PAM library at run time and fills a table of function pointers from it. The object
 * counts as ready only when each lookup succeeded, so callers test it before they use the table.
 */
#include "linux_pam.h"

#include "glibc_floor.h"

namespace lxb {

namespace {

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  dlerror();  // a stale message would hide the result of this lookup
  void* address = dlsym(library, name);
  if (dlerror() != nullptr || address == nullptr) return false;
  function = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

LinuxPam::LinuxPam() {
  dlerror();
  // RTLD_GLOBAL lets PAM modules loaded later resolve their symbols against this library.
  library_ = dlopen("libpam.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (library_ == nullptr) return;
  ready_ = Bind(library_, "pam_start", functions_.start) && Bind(library_, "pam_set_item", functions_.set_item) &&
           Bind(library_, "pam_authenticate", functions_.authenticate) &&
           Bind(library_, "pam_acct_mgmt", functions_.acct_mgmt) &&
           Bind(library_, "pam_strerror", functions_.strerror) && Bind(library_, "pam_end", functions_.end);
}

LinuxPam::~LinuxPam() {
  if (library_ != nullptr) dlclose(library_);
}

}  // namespace lxb
