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
// numerator < 2^24, denominator from 1 to 2^20.
Float32 ratioToFloat32(std::uint32_t numerator, std::uint32_t denominator);

}  // namespace data
