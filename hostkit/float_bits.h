// A float and its 32 bits, as a host record and a test write and read them.
#pragma once

#include <cstdint>
#include <cstring>

namespace hostkit {

inline std::uint32_t floatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

inline float bitsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace hostkit
