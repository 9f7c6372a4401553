/*
 * Replaces the global allocation operators with malloc and free, and counts requests down while
 * armed so that one chosen request fails. The countdown is a plain variable shared by the throwing
 * and nothrow forms, with no locking.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace failingnew {

namespace {
long countdown = 0;  // 0: not armed
bool reached = false;

// After failNth(2) the first request leaves 1 and passes, and the second reaches 0 and fails; as 0
// also means not armed, later requests pass.
bool failsNow() {
    if (countdown == 0) return false;
    if (--countdown > 0) return false;
    reached = true;
    return true;
}
}  // namespace

void failNth(long n) {
    countdown = n;
    reached = false;
}

bool disarm() {
    countdown = 0;
    return reached;
}

}  // namespace failingnew

void* operator new(std::size_t size) {
    if (failingnew::failsNow()) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failingnew::failsNow()) return nullptr;
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
