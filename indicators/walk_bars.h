// walkBars, the walk that pairs daily bars with the statistics records of
// their days, written for speed; walk_bars_ref.h holds the same rules read
// one by one, which the tests, the fuzzer and datahost check it against.
#pragma once

#include "daystat/civil_days.h"
#include "daystat/day_stat_file.h"
#include "host/host_record_view.h"

#include <cstdint>

namespace data {

// Whether the bar at barTime is of day, a whole day after day 0:
// barDayNumber(barTime) == day for 1 <= day <= kLastWholeDay, tested with no
// division. A bar of day d >= 1 lies in [d * 86400, d * 86400 + 86399], which
// for those days neither leaves 32 bits nor reaches the negative times. Day 0
// and kLastBarDay (cut at 2^31 - 1) give false, for the walk's rules to take
// bar by bar.
inline bool isBarOfLaterDay(std::int32_t barTime, std::uint32_t day) {
    constexpr auto kDay = static_cast<std::uint32_t>(kSecondsPerDay);
    return day - 1 < static_cast<std::uint32_t>(kLastWholeDay) &&
           static_cast<std::uint32_t>(barTime) - day * kDay < kDay;
}

// One forward pass over bars 1..barCount and the file's records, cursor n:
//  - the record under the cursor is the bar's own day: it is the bar's, n + 1;
//  - it is newer than the bar: the bar gets 0.0;
//  - it is older: skip forward at most (bar day - record day) records; a record
//    of the bar's day is the bar's and the cursor stays on it, a newer one or
//    running out of steps leaves the bar as the host passed it.
// Past the end of the data every record reads day 0, so from there a bar of a
// later day can get nothing at all; the walk stops reading records then, and
// only bars of day 0 or before are still paired (with no bytes) or given 0.0.
//
// What each bar gets goes to the sink, in bar order; a bar left as it was gets
// no call:
//   sink.wholeRun(slot, records, n)  bars slot..slot+n-1 paired with the n
//                            consecutive whole 28-byte records from records on
//   sink.paired(slot, bytes)  paired with a record cut short, or none
//   sink.zero(slot)           given 0.0
//
// bars is the host's bar array, read once per call (the host does not change
// its record while the call runs), or null: then every bar's time reads 0, as
// a copy into the zero-filled bar buffer that copies nothing gives.
//
// The walk runs once per bar on every chart refresh, so it is written for speed:
//  - the cursor is the record's byte offset, which stops within one record past
//    the end of the data and so never wraps: no 64-bit arithmetic per bar;
//  - the common case, bars paired one by one with consecutive whole records,
//    is a loop of its own with a single bound and no test of a record's size.
template <class Sink>
void walkBars(const std::uint8_t* bars, ByteSpan file, std::int32_t barCount, Sink& sink) {
    constexpr std::uint32_t kWalkChunk = 256;  // the most records one run hands on
    constexpr std::size_t kRecord = kStatRecordSize;
    const std::uint8_t* const data = file.data;
    const std::size_t size = file.size;
    std::size_t at = kStatHeaderSize;
    std::int32_t slot = 0;
    auto timeOf = [bars](std::int32_t s) {
        return bars ? static_cast<std::int32_t>(hostmem::word(bars + kBarRecordSize * static_cast<std::uint32_t>(s)))
                    : 0;
    };
    while (slot < barCount) {
        if (bars && at + kRecord <= size) {
            // Bars paired with consecutive whole records, as many as both hold,
            // found a chunk at a time and handed on as one run, so that the
            // sink takes the chunk's records while they are in the cache.
            const std::size_t whole = (size - at) / kRecord;
            const std::uint32_t barsLeft = static_cast<std::uint32_t>(barCount - slot);
            std::uint32_t left = whole < barsLeft ? static_cast<std::uint32_t>(whole) : barsLeft;
            const std::uint8_t* bar = bars + kBarRecordSize * static_cast<std::uint32_t>(slot);
            const std::uint8_t* record = data + at;
            while (left > 0) {
                const std::uint32_t chunk = left < kWalkChunk ? left : kWalkChunk;
                const std::uint8_t* const chunkEnd = record + kRecord * chunk;
                const std::uint8_t* r = record;
                const std::uint8_t* b = bar;
                // A record of day 0 or kLastBarDay and later ends the run: the rules take it bar by bar.
                while (r != chunkEnd && isBarOfLaterDay(static_cast<std::int32_t>(hostmem::word(b)), littleEndian16(r))) {
                    r += kRecord;
                    b += kBarRecordSize;
                }
                const auto n = static_cast<std::uint32_t>(static_cast<std::size_t>(r - record) / kRecord);
                if (n == 0) break;
                sink.wholeRun(slot, record, n);
                slot += static_cast<std::int32_t>(n);
                bar += kBarRecordSize * n;
                record += kRecord * n;
                left -= n;
                if (n < chunk) break;
            }
            at = static_cast<std::size_t>(record - data);
            if (slot >= barCount) break;
        }
        if (bars && at >= size) {
            // Past the end of the data only bars of day 0 or before get anything.
            const std::uint8_t* bar = bars + kBarRecordSize * static_cast<std::uint32_t>(slot);
            while (slot < barCount && barDayNumber(static_cast<std::int32_t>(hostmem::word(bar))) > 0) {
                ++slot;
                bar += kBarRecordSize;
            }
            if (slot >= barCount) break;
        }
        // One bar by the rules.
        const std::int32_t b = barDayNumber(timeOf(slot));
        if (at >= size) {
            if (b == 0)
                sink.paired(slot, ByteSpan{data + size, 0});
            else if (b < 0)
                sink.zero(slot);
        } else {
            const std::int32_t r = readField(file, at, field::day.width);
            if (r == b) {
                sink.paired(slot, bytesAt(file, at));
                at += kRecord;
            } else if (r > b) {
                sink.zero(slot);
            } else {
                for (std::int32_t k = b - r; k > 0; --k) {
                    at += kRecord;
                    if (at >= size) break;  // the rest of the skip reads day 0 < b
                    const std::int32_t next = readField(file, at, field::day.width);
                    if (next == b) sink.paired(slot, bytesAt(file, at));
                    if (next >= b) break;
                }
            }
        }
        ++slot;
    }
}

}  // namespace data
