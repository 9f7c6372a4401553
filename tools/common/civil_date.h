// Calendar dates as the tools read and print them: proleptic Gregorian,
// counted in days since 1970-01-01 like the statistics files' day numbers.
#pragma once

#include "daystat/civil_days.h"

#include <cstdint>
#include <optional>
#include <string>

namespace toolcommon {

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

// A date as the CSVs users have write it: 2024-01-02, 2024/01/02, 2024/1/2
// (one separator, '-' or '/', twice; the month and day of one or two digits),
// 20240102, each optionally followed by a time of that day after a space or a
// 'T': H:MM or H:MM:SS, with a fraction of a second after a '.', as
// spreadsheets save a date they hold as a date-time.
struct DateTime {
    std::int64_t days;
    std::int32_t seconds;  // into the day, 0 to 86399 (a fraction dropped)
    bool timeGiven;        // a time of day was written, even 00:00
};
std::optional<DateTime> parseDateTime(const std::string& text);
// The forms parseDateTime takes, for messages: "2024-01-02, 2024/1/2 or
// 20240102", marked with toSay: show it through say.
extern const char* const kDateForms;

}  // namespace toolcommon
