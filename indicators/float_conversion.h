// Exact conversions between integers and float bits, done in integer
// arithmetic: the results do not depend on the precision, rounding or
// exception masks the host has set on the shared FPU, and no NaN or infinity
// ever reaches a float register.
#pragma once

#include "plugin/float32.h"

#include <cstdint>

namespace data {

// The float truncated toward zero. NaN, infinities and values outside the
// signed 32-bit range give INT32_MIN, as the processor's own conversion does.
std::int32_t truncateToInt32(Float32 f);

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
    // that the quotient q has 24 bits: with the same bit length as odd * 2^23
    // it is either there already or one doubling short.
    int shift = __builtin_clz(numerator) - __builtin_clz(odd) + 23;
    const std::uint64_t low = static_cast<std::uint64_t>(odd) << 23;
    std::uint64_t scaled = static_cast<std::uint64_t>(numerator) << shift;
    if (scaled < low) {
        scaled <<= 1;
        ++shift;
    }
    // scaled < odd * 2^24, which fits 32 bits for an odd part below 2^8.
    std::uint32_t q, rest;
    if (odd < 256) {
        q = static_cast<std::uint32_t>(scaled) / odd;
        rest = static_cast<std::uint32_t>(scaled) % odd;
    } else {
        q = static_cast<std::uint32_t>(scaled / odd);
        rest = static_cast<std::uint32_t>(scaled % odd);
    }
    if (2 * rest > odd || (2 * rest == odd && (q & 1))) ++q;
    int exponent = 23 - shift - twos;
    if (q == (1u << 24)) {  // rounding carried into the next binade
        q >>= 1;
        ++exponent;
    }
    return Float32{static_cast<std::uint32_t>(exponent + 127) << 23 | (q & 0x7FFFFF)};
}

}  // namespace data
