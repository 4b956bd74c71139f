// The handles that a native opened and has not closed, kept by counting
// wrappers of the real open and close functions that a test puts into the
// natives' call tables. Wine's GetProcessHandleCount answers 0, so the
// handle table itself cannot tell a leak.
#pragma once

#include <cstdint>
#include <set>

class HandleLedger {
 public:
  void Opened(const void* handle) {
    ++opens_;
    open_.insert(reinterpret_cast<std::uintptr_t>(handle));
  }
  // A close of a handle that was not opened here (or closed twice) is counted
  // apart: the native closed what it did not own.
  void Closed(const void* handle) {
    ++closes_;
    auto found = open_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == open_.end()) {
      ++strays_;
    } else {
      open_.erase(found);
    }
  }
  void Clear() { *this = HandleLedger(); }

  int opens() const { return opens_; }
  int closes() const { return closes_; }
  int still_open() const { return static_cast<int>(open_.size()); }
  int stray_closes() const { return strays_; }

 private:
  std::multiset<std::uintptr_t> open_;
  int opens_ = 0;
  int closes_ = 0;
  int strays_ = 0;
};
