// Day numbers: days since 1970-01-01, of a date of the proleptic Gregorian
// calendar, of a bar's time, and the limits of each.
// Header-only, so that the tools share it without linking the core.
#pragma once

#include <cstdint>

namespace data {

constexpr std::int32_t kSecondsPerDay = 86400;

// The days, counted from 1970-01-01, that each kind of date can name.
// A record's day is a 16-bit field.
constexpr std::int32_t kLastRecordDay = 65535;  // 2149-06-06
// A bar's time is signed 32-bit seconds, and its day truncates toward zero:
// from day -24855 (1901-12-14) to day 24855 (2038-01-19, cut short at 2^31 - 1).
constexpr std::int32_t kFirstBarDay = INT32_MIN / kSecondsPerDay;  // -24855
constexpr std::int32_t kLastBarDay = INT32_MAX / kSecondsPerDay;   // 24855
// The last day all of whose seconds a bar's time can hold: 2038-01-18.
constexpr std::int32_t kLastWholeDay = kLastBarDay - 1;  // 24854

// A bar's day: whole days since 1970-01-01, truncated toward zero (-1 s is day 0).
inline std::int32_t barDayNumber(std::int32_t barTime) { return barTime / kSecondsPerDay; }

// Eras of 400 years (146097 days) that start on March 1st, so that the leap
// day ends a year. The divisions are 32-bit: a 64-bit one would link the
// compiler's division routine, and its unwind tables, into DATA.dll.
inline std::int64_t daysFromCivil(int year, int month, int day) {
    // The year that starts on March 1st, year - 1 for January and February,
    // as its era and its year of the era; no step can overflow.
    int era = year / 400;
    int yoe = year % 400 - (month <= 2 ? 1 : 0);
    if (yoe < 0) {
        yoe += 400;
        --era;
    }
    const int doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + doe - 719468;
}

}  // namespace data
