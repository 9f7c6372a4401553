// GoogleTest's Notification is built on std::mutex, which the -win32 thread
// model of the MinGW toolchain lacks. GoogleTest takes a replacement through
// GTEST_HAS_NOTIFICATION_; only its own tests use the class, so a spin will do.
#pragma once
#ifdef __cplusplus
#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {
class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { notified_ = true; }
    void WaitForNotification() {
        while (!notified_) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};
}  // namespace internal
}  // namespace testing
#endif
