#include "indicators/float_conversion.h"

#include <climits>

namespace data {

std::int32_t truncateToInt32(Float32 f) {
    const bool negative = (f.bits >> 31) != 0;
    const int exponent = static_cast<int>((f.bits >> 23) & 0xFF) - 127;
    const std::uint32_t mantissa = (f.bits & 0x7FFFFF) | 0x800000;
    if (exponent < 0) return 0;  // |f| < 1, zeros and denormals included
    if (exponent >= 31) {        // |f| >= 2^31, infinities and NaN included
        return INT32_MIN;        // -2^31 itself is in range and also INT32_MIN
    }
    const std::uint32_t magnitude = exponent >= 23 ? mantissa << (exponent - 23) : mantissa >> (23 - exponent);
    return negative ? static_cast<std::int32_t>(0u - magnitude) : static_cast<std::int32_t>(magnitude);
}

Float32 ratioToFloat32(std::uint32_t numerator, std::uint32_t denominator) {
    if (numerator == 0) return kFloatZero;
    // Scale so that the quotient q = numerator * 2^shift / denominator has 24
    // bits (numerator < 2^24 never needs a shift to the right); the value is
    // q * 2^-shift and the float's exponent follows.
    int shift = 0;
    std::uint64_t scaled = numerator;
    while (scaled < (static_cast<std::uint64_t>(denominator) << 23)) {
        scaled <<= 1;
        ++shift;
    }
    std::uint64_t q = scaled / denominator;
    const std::uint64_t rest = scaled % denominator;
    if (2 * rest > denominator || (2 * rest == denominator && (q & 1))) ++q;
    int exponent = 23 - shift;
    if (q == (1u << 24)) {  // rounding carried into the next binade
        q >>= 1;
        ++exponent;
    }
    const std::uint32_t bits =
        static_cast<std::uint32_t>(exponent + 127) << 23 | (static_cast<std::uint32_t>(q) & 0x7FFFFF);
    return Float32{bits};
}

}  // namespace data
