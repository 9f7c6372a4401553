// The conversion of a field to its float, written in integer arithmetic.
#pragma once

#include "host/float32.h"

#include <cstdint>

namespace testsupport {

// The float nearest to numerator / denominator (ties to even);
// numerator < 2^24, denominator from 1 to 2^20, in integer arithmetic alone:
// the reference that the module's one float division, storeQuotients, must
// match bit for bit under every state the host leaves the FPU in.
inline data::Float32 ratioToFloat32(std::uint32_t numerator, std::uint32_t denominator) {
    if (numerator == 0) return data::kFloatZero;
    // The denominator's factors of two only move the exponent; its odd part divides.
    const int twos = __builtin_ctz(denominator);
    const std::uint32_t odd = denominator >> twos;
    // The least shift that puts numerator * 2^shift at or above odd * 2^23, so
    // that the quotient q has 24 bits: at the bit length of odd * 2^23 it is
    // there already or one doubling short. Values from a file are as good as
    // random, so this choice is arithmetic, not a branch.
    int shift = __builtin_clz(numerator) - __builtin_clz(odd) + 23;
    // A quotient by an odd number never ends in exactly one half, so rounding to
    // nearest never meets a tie: adding half the divisor rounds it.
    std::uint32_t q;
    if (odd < 256) {
        // numerator * 2^shift < odd * 2^24 fits 32 bits.
        std::uint32_t scaled = numerator << shift;
        const int shortOne = scaled < (odd << 23) ? 1 : 0;
        scaled <<= shortOne;
        shift += shortOne;
        q = (scaled + odd / 2) / odd;
    } else {
        std::uint64_t scaled = static_cast<std::uint64_t>(numerator) << shift;
        const int shortOne = scaled < (static_cast<std::uint64_t>(odd) << 23) ? 1 : 0;
        scaled <<= shortOne;
        shift += shortOne;
        q = static_cast<std::uint32_t>((scaled + odd / 2) / odd);
    }
    // q lies from 2^23 to 2^24; added to the exponent field less one it brings
    // its leading bit as that one, and a q rounded up to 2^24 carries into the
    // exponent by itself.
    const std::uint32_t exponentLessOne = static_cast<std::uint32_t>(127 + 23 - shift - twos - 1);
    return data::Float32{(exponentLessOne << 23) + q};
}

}  // namespace testsupport
