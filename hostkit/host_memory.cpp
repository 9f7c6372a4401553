/*
 * Carves zero-filled blocks out of one mapping taken in the constructor and given back whole in
 * the destructor. Blocks are never freed singly: allocate only moves used_ forward.
 */
#include "hostkit/host_memory.h"

#include <cstring>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace hostkit {

HostMemory::HostMemory(std::size_t capacity) : capacity_(capacity) {
#ifdef _WIN32
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base_) throw std::bad_alloc();
#else
    void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<std::uint8_t*>(p);
#endif
}

HostMemory::~HostMemory() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, capacity_);
#endif
}

void* HostMemory::allocate(std::size_t size) {
    // Rounds up to a multiple of 16, so used_ = 20 starts the next block at 32.
    const std::size_t at = (used_ + 15) & ~static_cast<std::size_t>(15);
    // Comparing size with the room left, once at is known to fit, avoids a sum that could wrap.
    if (at > capacity_ || size > capacity_ - at) throw std::length_error("host memory arena is full");
    used_ = at + size;
    // Needed even on fresh pages, since after reset() the bytes still hold earlier blocks.
    std::memset(base_ + at, 0, size);
    return base_ + at;
}

std::uint32_t HostMemory::addressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace hostkit
