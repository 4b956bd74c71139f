// GoogleTest settings of the win32 tree. The win32 thread variant of
// MinGW-w64 has no std::mutex or std::condition_variable, which GoogleTest's
// own Notification uses; this one waits on a Win32 event instead. The rest of
// GoogleTest's threading already uses Win32 primitives.
#ifndef INSTALLER_GTEST_WIN32_CUSTOM_PORT_H_
#define INSTALLER_GTEST_WIN32_CUSTOM_PORT_H_

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify();
  void WaitForNotification();

 private:
  void* event_;
};

}  // namespace internal
}  // namespace testing

#endif  // INSTALLER_GTEST_WIN32_CUSTOM_PORT_H_
