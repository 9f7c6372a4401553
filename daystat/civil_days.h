// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, any year.
// Header-only, so that the tools share it without linking the core.
#pragma once

#include <cstdint>

namespace data {

constexpr std::int32_t kSecondsPerDay = 86400;

// Eras of 400 years (146097 days) that start on March 1st, so that the leap
// day ends a year.
inline std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace data
