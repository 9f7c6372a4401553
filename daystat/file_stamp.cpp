/*
 * Turns a file's last-write time into whole seconds, so that stamps compare as plain integers.
 */
#include "daystat/file_stamp.h"

#include "daystat/civil_days.h"

namespace data {

namespace {
constexpr std::int64_t kDaysFrom1899To1970 = 25569;
}  // namespace

FileStamp stampOf(const platform::LocalTime& t) {
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day) + kDaysFrom1899To1970;
    // The 64-bit days keeps the product 64-bit: 1970-01-01 gives 25569 * 86400 = 2209161600, past
    // a signed 32-bit range.
    return days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

FileStamp clampStamp(FileStamp s) {
    if (s > kLatestStamp) return kLatestStamp;
    if (s < kEarliestStamp) return kEarliestStamp;
    return s;
}

FileStamp fileStamp(const char* path, std::uint64_t* size) {
    platform::LocalTime t;
    if (!platform::lastWriteLocalTime(path, t, size)) return kMissingStamp;
    return stampOf(t);
}

}  // namespace data
