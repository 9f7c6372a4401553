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
// one IEEE division under round-to-nearest gives the nearest quotient. The
// guarded region: the host's MXCSR is saved, the state with every exception
// masked, rounding to nearest, no flush-to-zero and no denormals-are-zero is
// set, every input is loaded and every result stored, and the host's MXCSR,
// flags included, is put back; no x87 instruction runs. The only function of the module with float
// instructions.
void storeQuotients(const std::uint32_t* values, std::size_t count, std::uint32_t denominator, std::uint8_t* out);

}  // namespace data
