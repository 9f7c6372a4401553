#pragma once

#include "daystat/day_stat_file.h"
#include "indicators/refusal.h"

#include <cstdint>
#include <optional>

namespace data {

// For each daily bar with a statistics record of its day: one of six 16-bit
// fields / 1000. Returns 0, or -1 when refused, and then says why.
std::int32_t BIGORDER(const void* record, Refusal& refusal);
std::int32_t BIGORDER(const void* record);

// The field chosen by the two truncated parameters, or none.
std::optional<StatField> bigOrderField(std::int32_t param1, std::int32_t param2);

}  // namespace data
