// Memory laid out the way the host lays it out: 32-bit addresses. On Windows
// that is any allocation of the 32-bit process; natively the arena is mapped
// below 2 GiB so that the plug-in's 32-bit address words reach it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostkit {

class HostMemory {
public:
    explicit HostMemory(std::size_t capacity = 64u << 20);
    ~HostMemory();
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;

    // Zero-filled, 16-byte aligned; valid until the arena is reset or destroyed.
    void* allocate(std::size_t size);
    void reset() { used_ = 0; }

    // The 32-bit address of p, as the host stores it in its record.
    static std::uint32_t addressOf(const void* p);

private:
    std::uint8_t* base_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace hostkit
