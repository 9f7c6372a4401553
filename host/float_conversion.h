// Exact conversions between integers and float bits. Those done in integer
// arithmetic do not depend on the precision, rounding or exception masks the
// host has set on the shared FPU, and no NaN or infinity ever reaches a float
// register. The one done by the processor, for speed, runs in a guarded region
// that sets the SSE unit's state of its own and gives the host's back.
#pragma once

#include "host/float32.h"

#include <cstddef>
#include <cstdint>

namespace data {

// The float truncated toward zero. NaN, infinities and values outside the
// signed 32-bit range give INT32_MIN, as the processor's own conversion does.
std::int32_t truncateToInt32(Float32 f);

// Stores the float nearest to values[k] / denominator (ties to even), for k
// below count, as the little-endian words out[4k..4k+3], at any alignment;
// values below 2^24, denominator from 1 to 2^24. Both are exact floats, so
// one IEEE division under round-to-nearest gives the nearest quotient, as
// ratioToFloat32 does in integer arithmetic. The guarded region: the host's
// MXCSR is saved, the state with every exception masked, rounding to nearest,
// no flush-to-zero and no denormals-are-zero is set, every input is loaded
// and every result stored, and the host's MXCSR, flags included, is put back;
// no x87 instruction runs. The only function of the module with float
// instructions.
void storeQuotients(const std::uint32_t* values, std::size_t count, std::uint32_t denominator, std::uint8_t* out);

// The float nearest to numerator / denominator (ties to even);
// numerator < 2^24, denominator from 1 to 2^20. Inline, so that a constant
// denominator turns the division into a multiplication: the walk converts one
// value per bar.
inline Float32 ratioToFloat32(std::uint32_t numerator, std::uint32_t denominator) {
    if (numerator == 0) return kFloatZero;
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
    return Float32{(exponentLessOne << 23) + q};
}

}  // namespace data
