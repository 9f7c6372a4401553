/*
 * Gathers what is wrong with a statistics file without stopping at the first problem. recordLayout
 * works out from the size alone how many records there are, checkStatFile walks their days in
 * order and notes each one that fails to rise, and isTextFile tells text apart by its bytes.
 */
#include "tools/common/stat_check.h"

#include "daystat/day_stat_file.h"
#include "tools/common/messages.h"

#include <algorithm>
#include <initializer_list>

namespace toolcommon {

const toolcommon::ReadLimit kStatFileLimit = {data::kMaxStatFileSize,
                                              toSay("the most a statistics file of 65536 rising days holds")};

bool isTextFile(data::ByteSpan file) {
    const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return file.size >= mark.size() && std::equal(mark.begin(), mark.end(), file.data);
    };
    if (starts({0xEF, 0xBB, 0xBF}) || starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) return true;
    bool lineBreak = false;
    for (std::size_t i = 0; i < file.size; ++i) {
        const std::uint8_t c = file.data[i];
        if (c == '\n') lineBreak = true;
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
    }
    // Bytes from 0x80 up pass, so text need not be ASCII. Without a byte order mark, an empty file
    // or a single line with no line break does not count as text.
    return lineBreak;
}

RecordLayout recordLayout(std::uint64_t size) {
    RecordLayout l;
    if (size > data::kStatHeaderSize) {
        const std::uint64_t body = size - data::kStatHeaderSize;
        l.whole = body / data::kStatRecordSize;
        l.cutBytes = body % data::kStatRecordSize;
        // A body of two and a half records gives whole 2 and count 3.
        l.count = l.whole + (l.cutBytes ? 1 : 0);
    }
    return l;
}

StatFindings checkStatFile(data::ByteSpan file) {
    StatFindings f;
    f.size = file.size;
    f.tooShort = file.size < data::kMinStatFileSize;
    const RecordLayout l = recordLayout(file.size);
    f.wholeRecords = l.whole;
    f.cutBytes = l.cutBytes;
    f.recordCount = l.count;
    // The walk reads a record's day wherever the record begins inside the
    // file, so a cut record takes part as far as its bytes go.
    for (std::uint64_t n = 0; n < f.recordCount; ++n) {
        const std::int32_t day = data::recordDay(file, n);
        if (n == 0)
            f.firstDay = day;
        else if (day <= f.lastDay)
            f.disorder.push_back({n, day, f.lastDay});
        // Moves on even after a fall, so a day is measured against its neighbour and not the
        // highest so far: days 5, 3, 4 report only record 1.
        f.lastDay = day;
    }
    return f;
}

}  // namespace toolcommon
