// Days far past today. A day more than a year ahead is a mistyped year (2104
// for 2024) far more often than data, and once in a file it makes every
// correct update after it look like a loss of days: make and install refuse
// one unless --force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace statfile {

struct FarDay {
    std::uint64_t record;  // the first record that holds a day past the bound
    std::int32_t day;
    std::int32_t today;
    // Where the day came from when it is not the file's own record, as a
    // message names it: "day.csv:12" for a source of an update.
    std::string origin;
};

// Today by the seam's clock (UTC), as a day number.
std::int32_t today();

// The first record of file whose day lies more than a year past today (the
// same date a year on, or March 1 for February 29); none when no record does.
std::optional<FarDay> farDayOf(const std::vector<std::uint8_t>& file, std::int32_t today);

// "the day 2104-01-04, more than a year past today (2027-01-03)"
std::string farDayText(const FarDay& far);

}  // namespace statfile
