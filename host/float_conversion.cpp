#include "host/float_conversion.h"

#include <emmintrin.h>

#include <climits>
#include <cstring>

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

// Not inline, and defined here alone, so that no caller takes a float
// instruction out of the region. The asm statements order it: the state is
// set before any input is loaded (the "memory" clobber keeps loads after it,
// and the denominator passes through it), and the host's is put back after
// every result is stored.
__attribute__((noinline)) void storeQuotients(const std::uint32_t* values, std::size_t count,
                                              std::uint32_t denominator, std::uint8_t* out) {
    std::uint32_t host;
    const std::uint32_t ours = 0x1F80;  // all masked, round to nearest, no FTZ, no DAZ, no flags
    asm volatile("stmxcsr %0" : "=m"(host)::"memory");
    asm volatile("ldmxcsr %1" : "+r"(denominator) : "m"(ours) : "memory");
    const __m128 d = _mm_cvtepi32_ps(_mm_set1_epi32(static_cast<int>(denominator)));
    const bool divide = denominator != 1;
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128 q = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)));
        if (divide) q = _mm_div_ps(q, d);
        _mm_storeu_ps(reinterpret_cast<float*>(out + 4 * k), q);
    }
    for (; k < count; ++k) {
        __m128 q = _mm_cvtsi32_ss(_mm_setzero_ps(), static_cast<int>(values[k]));
        if (divide) q = _mm_div_ss(q, d);
        const std::uint32_t bits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_castps_si128(q)));
        std::memcpy(out + 4 * k, &bits, 4);
    }
    asm volatile("ldmxcsr %0" ::"m"(host) : "memory");
}

}  // namespace data
