#include "host/float_conversion.h"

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

}  // namespace data
