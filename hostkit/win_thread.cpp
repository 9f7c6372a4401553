/*
 * Starts body_ on a Win32 thread that receives this as its argument, so the object must outlive
 * the run; the destructor's join ensures that.
 */
#include "hostkit/win_thread.h"

#include <stdexcept>

namespace hostkit {

Thread::Thread(std::function<void()> body) : body_(std::move(body)) {
    handle_ = CreateThread(nullptr, 0, &Thread::run, this, 0, nullptr);
    if (!handle_) throw std::runtime_error("cannot create a thread");
}

Thread::~Thread() { join(); }

void Thread::join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    // Clearing the handle makes a second join, such as the destructor's, return at once.
    handle_ = nullptr;
}

DWORD WINAPI Thread::run(void* self) {
    static_cast<Thread*>(self)->body_();
    return 0;
}

}  // namespace hostkit
