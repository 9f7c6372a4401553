// A plain exclusive lock: an SRWLOCK on Windows, which needs nothing created or
// destroyed (the -win32 toolchain has no std::mutex), std::mutex natively.
#pragma once

#ifndef _WIN32
#include <mutex>
#endif

namespace data::platform {

class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
#ifdef _WIN32
    void lock() noexcept;
    void unlock() noexcept;

private:
    void* srwLock_ = nullptr;  // an SRWLOCK is one pointer, all zero when free
#else
    void lock() noexcept { mutex_.lock(); }
    void unlock() noexcept { mutex_.unlock(); }

private:
    std::mutex mutex_;
#endif
};

class LockGuard {
public:
    explicit LockGuard(Mutex& m) noexcept : mutex_(m) { mutex_.lock(); }
    ~LockGuard() { mutex_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Mutex& mutex_;
};

}  // namespace data::platform
