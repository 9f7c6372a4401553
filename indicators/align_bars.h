// The walk that pairs daily bars with the statistics records of their days.
#pragma once

#include "daystat/civil_days.h"
#include "daystat/day_stat_file.h"
#include "host/float32.h"
#include "host/host_record_view.h"

#include <array>
#include <cstdint>

namespace data {

// Whole days since 1970-01-01, truncated toward zero (-1 s is day 0).
inline std::int32_t barDayNumber(std::int32_t barTime) { return barTime / kSecondsPerDay; }

// The zero-filled buffer a call copies each bar into: a whole bar and 4 spare bytes.
using BarBuffer = std::array<std::uint8_t, 36>;

inline std::int32_t barTimeOf(const BarBuffer& bar) {
    return static_cast<std::int32_t>(hostmem::word(bar.data() + kBarTimeOffset));
}

// One forward pass over bars 1..barCount and the file's records, cursor n:
//  - the record under the cursor is the bar's own day: extract it, n + 1;
//  - it is newer than the bar: the bar gets 0.0;
//  - it is older: skip forward at most (bar day - record day) records; a record
//    of the bar's day is extracted and the cursor stays on it, a newer one or
//    running out of steps leaves the bar as the host passed it.
// Past the end of the data every record reads day 0, so from there a bar of a
// later day can get nothing at all; the walk stops reading records then, and
// only bars of day 0 or before are still paired (with no bytes) or given 0.0.
// extract(ByteSpan record, int32_t slot) writes the paired bar's slot.
//
// The walk runs once per bar on every chart refresh, so it is written for speed:
//  - the cursor is the record's byte offset, which stops within one record past
//    the end of the data and so never wraps: no 64-bit arithmetic per bar;
//  - of each bar only its time is copied, all the walk reads of it;
//  - it works through a view of its own, which the stores into host memory
//    cannot alias, so that the view's record pointer stays in a register;
//  - a bar paired with a whole record, the common case, is tested first.
template <class Extract>
void alignBars(const HostRecordView& view, BarBuffer& bar, ByteSpan file, std::int32_t barCount, Extract&& extract) {
    const HostRecordView host = view.clone();
    constexpr std::size_t kRecord = kStatRecordSize;
    const std::size_t size = file.size;
    std::size_t at = kStatHeaderSize;
    for (std::int32_t slot = 0; slot < barCount; ++slot) {
        host.copyBarTime(slot + 1, bar.data());
        const std::int32_t b = barDayNumber(barTimeOf(bar));
        if (at + kRecord <= size) {
            const std::uint8_t* record = file.data + at;
            if (static_cast<std::int32_t>(record[0] | record[1] << 8) == b) {
                extract(ByteSpan{record, kRecord}, slot);
                at += kRecord;
                continue;
            }
        }
        if (at >= size) {
            if (b == 0)
                extract(ByteSpan{file.data + size, 0}, slot);
            else if (b < 0)
                host.setResult(slot, kFloatZero);
            continue;
        }
        const std::int32_t r = readField(file, at, field::day.width);
        if (r == b) {
            extract(bytesAt(file, at), slot);
            at += kRecord;
        } else if (r > b) {
            host.setResult(slot, kFloatZero);
        } else {
            for (std::int32_t k = b - r; k > 0; --k) {
                at += kRecord;
                if (at >= size) break;  // the rest of the skip reads day 0 < b
                const std::int32_t next = readField(file, at, field::day.width);
                if (next == b) extract(bytesAt(file, at), slot);
                if (next >= b) break;
            }
        }
    }
}

}  // namespace data
