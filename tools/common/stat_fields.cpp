/*
 * Ties the names of the statistics fields to their places in the record, and finds a name again by
 * comparing offsets alone.
 */
#include "tools/common/stat_fields.h"

namespace toolcommon {

const std::array<NamedField, 8> kValueFields = {{
    {"orderValue1", data::field::orderValue1},
    {"orderValue2", data::field::orderValue2},
    {"bigOrder11", data::field::bigOrder11},
    {"bigOrder12", data::field::bigOrder12},
    {"bigOrder13", data::field::bigOrder13},
    {"bigOrder21", data::field::bigOrder21},
    {"bigOrder22", data::field::bigOrder22},
    {"bigOrder23", data::field::bigOrder23},
}};

const char* fieldName(data::StatField field) {
    for (const NamedField& f : kValueFields)
        if (f.field.offset == field.offset) return f.name;
    // Any offset that the table doesn't hold is reported as the day.
    return "day";
}

}  // namespace toolcommon
