// A 32-bit IEEE 754 float carried as its bits. The host shares its FPU with the
// plug-in and may run with floating-point exceptions unmasked, so no value from
// the host or bound for it ever passes through a float register here: a NaN
// loaded, compared or converted there could trap inside the host.
#pragma once

#include <cstdint>

namespace data {

struct Float32 {
    std::uint32_t bits;
    friend bool operator==(Float32 a, Float32 b) { return a.bits == b.bits; }
    friend bool operator!=(Float32 a, Float32 b) { return a.bits != b.bits; }
};

constexpr Float32 kFloatZero{0};

}  // namespace data
