#pragma once

#include "daystat/day_stat_file.h"
#include "indicators/refusal.h"

#include <cstdint>
#include <optional>

namespace data {

// For each daily bar with a statistics record of its day: one of two 24-bit
// fields, unscaled. Returns 0, or -1 when refused, and then says why.
std::int32_t ORDER(const void* record, Refusal& refusal);
std::int32_t ORDER(const void* record);

// The field chosen by the truncated parameter, or none.
std::optional<StatField> orderField(std::int32_t param1);

}  // namespace data
