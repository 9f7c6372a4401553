// The fields of a daily statistics record by name, and statistics files made
// from a CSV of records.
#pragma once

#include "csv_table.h"
#include "daystat/day_stat_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace statfile {

struct NamedField {
    const char* name;
    data::StatField field;
};

// Every field after the day, in record order.
extern const std::array<NamedField, 8> kValueFields;

// A record row: "date" (YYYY-MM-DD) or "day" (the day number), and any of the
// value fields by name; a field not named is 0. The eight bytes after the
// last field, which nothing reads, are 0.
std::vector<std::uint8_t> statFileFromCsv(const hostkit::CsvTable& table, const std::array<std::uint8_t, 6>& header);

}  // namespace statfile
