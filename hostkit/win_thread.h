// A thread running a function, joined on destruction (Windows only: the
// toolchain's -win32 thread model has no std::thread).
#pragma once

#include <windows.h>

#include <functional>

namespace hostkit {

class Thread {
public:
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void join();
    HANDLE handle() const { return handle_; }

private:
    static DWORD WINAPI run(void* self);
    std::function<void()> body_;
    HANDLE handle_;
};

}  // namespace hostkit
