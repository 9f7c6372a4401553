#include "daystat/file_stamp.h"

namespace data {

namespace {
// Days from 1970-01-01 to a proleptic Gregorian date (valid for any year).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kDaysFrom1899To1970 = 25569;
}  // namespace

FileStamp stampOf(const platform::LocalTime& t) {
    std::int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) +
                        kDaysFrom1899To1970;
    return days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

FileStamp clampStamp(FileStamp s) {
    if (s > kLatestStamp) return kLatestStamp;
    if (s < kEarliestStamp) return kEarliestStamp;
    return s;
}

FileStamp fileStamp(const std::string& path, std::uint64_t* size) {
    platform::LocalTime t;
    if (!platform::lastWriteLocalTime(path, t, size)) return kMissingStamp;
    return stampOf(t);
}

}  // namespace data
