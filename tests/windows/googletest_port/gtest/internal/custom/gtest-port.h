// GoogleTest's own place for port settings, taken ahead of the empty one it ships with, for
// mingw-w64's win32 thread model: that C++ library has no std::mutex or std::condition_variable,
// which GoogleTest needs only for its Notification (its locks use Win32 critical sections). This
// Notification waits on an atomic flag instead; only GoogleTest's own tests start threads.
#pragma once

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
  public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Lets every thread waiting for this notification go on; from the controlling thread.
    void Notify() { notified_.store(true); }

    // Returns once Notify has been called.
    void WaitForNotification() {
        while (!notified_.load()) {
        }
    }

  private:
    std::atomic<bool> notified_{false};
};

} // namespace internal
} // namespace testing
