// The fields of a daily statistics record by name, as the tools print and read them.
#pragma once

#include "daystat/day_stat_file.h"

#include <array>

namespace toolcommon {

struct NamedField {
    const char* name;
    data::StatField field;
};

// Every field after the day, in record order.
extern const std::array<NamedField, 8> kValueFields;

// The name of one of those fields; a logic_error for any other, the day
// included, which no indicator picks.
const char* fieldName(data::StatField field);

}  // namespace toolcommon
