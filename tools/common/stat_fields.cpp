/*
 * Holds the table that pairs each value field of a record with its printed name, and finds the
 * name that belongs to a field.
 */
#include "tools/common/stat_fields.h"

#include <stdexcept>
#include <string>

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
    // Offset and width must both agree, so a field that starts at a listed byte but has another
    // width ends in the logic_error.
    for (const NamedField& f : kValueFields)
        if (f.field.offset == field.offset && f.field.width == field.width) return f.name;
    throw std::logic_error("no value field lies at byte " + std::to_string(field.offset) + ", " +
                           std::to_string(field.width) + " wide");
}

}  // namespace toolcommon
