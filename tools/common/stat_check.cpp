#include "tools/common/stat_check.h"

#include "daystat/day_stat_file.h"

namespace toolcommon {

const toolcommon::ReadLimit kStatFileLimit = {data::kMaxStatFileSize,
                                              "the most a statistics file of 65536 rising days holds"};

RecordLayout recordLayout(std::uint64_t size) {
    RecordLayout l;
    if (size > data::kStatHeaderSize) {
        const std::uint64_t body = size - data::kStatHeaderSize;
        l.whole = body / data::kStatRecordSize;
        l.cutBytes = body % data::kStatRecordSize;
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
        f.lastDay = day;
    }
    return f;
}

}  // namespace toolcommon
