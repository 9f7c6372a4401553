// Calendar dates as the tools read and print them: proleptic Gregorian,
// counted in days since 1970-01-01 like the statistics files' day numbers.
#pragma once

#include "daystat/civil_days.h"

#include <cstdint>
#include <optional>
#include <string>

namespace toolcommon {

// A bar's time over this is its day number, as the plug-in counts days.
using data::kSecondsPerDay;

struct CivilDate {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to the month's length
};

std::int64_t daysFromCivil(CivilDate date);
CivilDate civilFromDays(std::int64_t days);

// "YYYY-MM-DD" naming a real day of the years 0000 to 9999; nothing otherwise.
std::optional<std::int64_t> parseIsoDate(const std::string& text);
std::string formatIsoDate(std::int64_t days);

}  // namespace toolcommon
