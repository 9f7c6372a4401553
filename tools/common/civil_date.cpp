/*
 * Converts between calendar dates and day counts, where day 0 is 1970-01-01, and reads and writes
 * dates as text. Both parsers first check the shape of the text, then pass the numbers through
 * realDay, which refuses dates that do not exist before it converts them. daysFromCivil makes no
 * such check itself. Formatting goes the other way, through civilFromDays. A text that does not
 * fit gives an empty optional, and no state is kept between calls.
 */
#include "tools/common/civil_date.h"

#include "daystat/civil_days.h"
#include "tools/common/messages.h"

#include <cstdio>

namespace toolcommon {

std::int64_t daysFromCivil(CivilDate date) { return data::daysFromCivil(date.year, date.month, date.day); }

// Eras of 400 years (146097 days) starting on March 1st, as in daysFromCivil.
CivilDate civilFromDays(std::int64_t days) {
    // Moves the origin from 1970-01-01 to 0000-03-01, so that a leap day is the last day of its
    // year.
    const std::int64_t z = days + 719468;
    // Division truncates toward zero, so negative values are shifted to round down: z = -1 gives
    // era -1 and doe 146096, never a negative doe.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. Day 1460 is a February 29th: 1460 / 365
    // would give year 4, but (1460 - 1) / 365 gives 3.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; five months from March take 153 days.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year. Day 0 gives era 4, yoe 369, doy 306
    // and mp 10, hence 1970-01-01.
    return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

namespace {
// The caller must make sure that at + count lies within s. On failure value may hold the digits
// read so far.
bool digitsAt(const std::string& s, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The day of year, month and day, if it is a real one.
std::optional<std::int64_t> realDay(CivilDate d) {
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kLength.
    if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    if (d.day > kLength[d.month - 1] + (d.month == 2 && isLeap(d.year) ? 1 : 0)) return std::nullopt;
    return daysFromCivil(d);
}

// One or two digits at at, moving at past them.
bool shortNumber(const std::string& s, std::size_t& at, int& value) {
    // Stops after two digits; a third is left for the caller, whose check for a separator or the
    // end then fails.
    std::size_t n = 0;
    while (n < 2 && at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '9') ++n;
    if (n == 0 || !digitsAt(s, at, n, value)) return false;
    at += n;
    return true;
}

// "H:MM", "H:MM:SS" or "H:MM:SS.fff" from at to the end: the seconds into the day.
std::optional<std::int32_t> timeOfDay(const std::string& s, std::size_t at) {
    int hours = 0, minutes = 0, seconds = 0;
    // The length test comes before digitsAt, which has no bounds check. Minutes need two digits,
    // hours one or two.
    if (!shortNumber(s, at, hours) || at + 3 > s.size() || s[at] != ':' || !digitsAt(s, at + 1, 2, minutes)) return std::nullopt;
    at += 3;
    if (at < s.size()) {
        if (at + 3 > s.size() || s[at] != ':' || !digitsAt(s, at + 1, 2, seconds)) return std::nullopt;
        at += 3;
        if (at < s.size()) {
            // A fraction needs at least one digit and is then dropped: "9:05:07.999" gives 32707.
            if (s[at] != '.' || at + 1 == s.size()) return std::nullopt;
            for (std::size_t i = at + 1; i < s.size(); ++i)
                if (s[i] < '0' || s[i] > '9') return std::nullopt;
        }
    }
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace

std::optional<std::int64_t> parseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    CivilDate d{};
    if (!digitsAt(text, 0, 4, d.year) || !digitsAt(text, 5, 2, d.month) || !digitsAt(text, 8, 2, d.day))
        return std::nullopt;
    return realDay(d);
}

const char* const kDateForms = toSay("2024-01-02, 2024/1/2 or 20240102");

std::optional<DateTime> parseDateTime(const std::string& text) {
    const std::size_t space = text.find_first_of(" T");
    const std::string date = text.substr(0, space);
    CivilDate d{};
    bool ok = false;
    // Eight characters is the shortest form, "2024/1/2", and makes date[4] valid to read.
    if (date.size() >= 8 && (date[4] == '-' || date[4] == '/')) {
        std::size_t at = 5;
        // Both separators must be the same, so "2024-1/2" is refused.
        ok = digitsAt(date, 0, 4, d.year) && shortNumber(date, at, d.month) && at < date.size() && date[at] == date[4] &&
             shortNumber(date, ++at, d.day) && at == date.size();
    } else if (date.size() == 8) {
        ok = digitsAt(date, 0, 4, d.year) && digitsAt(date, 4, 2, d.month) && digitsAt(date, 6, 2, d.day);
    }
    const std::optional<std::int64_t> days = ok ? realDay(d) : std::nullopt;
    if (!days) return std::nullopt;
    // The false tells a missing time from a written midnight, which also has 0 seconds.
    if (space == std::string::npos) return DateTime{*days, 0, false};
    // One space or a 'T', then the time; nothing else after the date.
    const auto seconds = timeOfDay(text, space + 1);
    if (!seconds) return std::nullopt;
    return DateTime{*days, *seconds, true};
}

std::string formatIsoDate(std::int64_t days) {
    const CivilDate d = civilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

}  // namespace toolcommon
