#pragma once

#include "host/float32.h"
#include "indicators/refusal.h"

#include <cstdint>

namespace data {

// Writes into the last bar's slot the first bar float above 1e-7; returns the
// last slot's number (-1 for no bars), or -1 when refused, and then says why.
std::int32_t FIRST(const void* record, Refusal& refusal);
std::int32_t FIRST(const void* record);

// Whether the float, widened to double, is strictly greater than 1e-7.
bool exceedsFirstThreshold(Float32 f);

}  // namespace data
