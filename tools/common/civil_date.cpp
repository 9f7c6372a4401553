/*
 * Converts between day counts and calendar dates, and between day counts and ISO text. Parsing
 * checks the shape, then the digits, then the month and day ranges, and only then converts, so an
 * impossible date never becomes a day number.
 */
#include "tools/common/civil_date.h"

#include "daystat/civil_days.h"

#include <cstdio>

namespace toolcommon {

std::int64_t daysFromCivil(CivilDate date) { return data::daysFromCivil(date.year, date.month, date.day); }

// Eras of 400 years (146097 days) starting on March 1st, as in daysFromCivil.
CivilDate civilFromDays(std::int64_t days) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, and month
    // lengths follow one formula. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp
    // 10, which is 1970-01-01.
    const std::int64_t z = days + 719468;
    // Division truncates toward zero, so negative values are shifted to round down: z = -1 gives
    // era -1 and doe 146096, not era 0 and a negative doe.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a March-based year, so they belong to the next calendar year.
    return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

namespace {
// Does not check the length; the caller makes sure that at + count lies within s.
bool digitsAt(const std::string& s, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
}  // namespace

std::optional<std::int64_t> parseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    CivilDate d{};
    if (!digitsAt(text, 0, 4, d.year) || !digitsAt(text, 5, 2, d.month) || !digitsAt(text, 8, 2, d.day))
        return std::nullopt;
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kLength.
    if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    if (d.day > kLength[d.month - 1] + (d.month == 2 && isLeap(d.year) ? 1 : 0)) return std::nullopt;
    return daysFromCivil(d);
}

std::string formatIsoDate(std::int64_t days) {
    const CivilDate d = civilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

}  // namespace toolcommon
