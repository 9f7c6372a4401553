// A file's stamp: its last-write time in local time, to whole seconds, as a
// date value (days since 1899-12-30). It is held as whole seconds since
// 1899-12-30 00:00, which is exact where a float date value would need
// rounding: two stamps are equal exactly when their date values are.
#pragma once

#include "daystat/civil_days.h"
#include "platform/platform.h"

#include <cstdint>

namespace data {

using FileStamp = std::int64_t;

// The date range: the year 100 to 9999-12-31.
constexpr FileStamp kEarliestStamp = FileStamp{-657434} * kSecondsPerDay;
constexpr FileStamp kLatestStamp = FileStamp{2958465} * kSecondsPerDay;
// The stamp of a file that cannot be found.
constexpr FileStamp kMissingStamp = kEarliestStamp;

FileStamp stampOf(const platform::LocalTime& t);

FileStamp clampStamp(FileStamp s);

// The stamp of the file at path, kMissingStamp when nothing is found there;
// where size is given, also the file's size as the lookup found it.
FileStamp fileStamp(const char* path, std::uint64_t* size = nullptr);

}  // namespace data
