// A plain exclusive lock: an SRWLOCK on Windows (the -win32 toolchain has no
// std::mutex), std::mutex natively. Use with std::lock_guard.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace data::platform {
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
}  // namespace data::platform
#else
#include <mutex>
namespace data::platform {
using Mutex = std::mutex;
}
#endif
