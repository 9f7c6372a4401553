// What a statistics file holds as the plug-in reads it, and what in it makes
// BIGORDER and ORDER refuse the file or skip data.
#pragma once

#include "daystat/byte_span.h"
#include "tools/common/tool_files.h"

#include <cstdint>
#include <vector>

namespace toolcommon {

// A record whose day does not rise above the one before it: the walk that
// pairs bars with records then runs out of steps before it reaches the days
// that follow, and bars of those days may get nothing.
struct DayStep {
    std::uint64_t record;  // the record whose day repeats or falls
    std::int32_t day;
    std::int32_t previousDay;  // the day of the record before it
};

struct StatFindings {
    std::uint64_t size = 0;
    bool tooShort = false;           // fewer bytes than the header and one record
    std::uint64_t wholeRecords = 0;
    std::uint64_t cutBytes = 0;      // bytes of a last record cut short, 0 when none is
    std::uint64_t recordCount = 0;   // whole records and the cut one
    std::int32_t firstDay = 0;       // of record 0, when there is one
    std::int32_t lastDay = 0;        // of the last record, cut or whole
    std::vector<DayStep> disorder;

    std::size_t problems() const { return (tooShort ? 1 : 0) + (cutBytes ? 1 : 0) + disorder.size(); }
};

StatFindings checkStatFile(data::ByteSpan file);

// Whether the file is text, as a CSV is, and so no statistics file, whose
// records hold control bytes in their days and the high bytes of small
// values: it begins with a byte order mark (UTF-8, UTF-16), or it holds a
// line break and no control byte but tab, CR and LF.
bool isTextFile(data::ByteSpan file);

// The largest file whose every record the plug-in can use: one record for
// each of the 65536 days a 16-bit day tells apart, rising. Reads of files for
// a tree stop there, so that a link to an endless device cannot exhaust memory.
extern const toolcommon::ReadLimit kStatFileLimit;

// A file of size bytes as records, from its size alone: the whole ones, the
// bytes of one cut short, and both together.
struct RecordLayout {
    std::uint64_t whole = 0, cutBytes = 0, count = 0;
};
RecordLayout recordLayout(std::uint64_t size);

}  // namespace toolcommon
