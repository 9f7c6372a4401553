// walkBarsRef, the reference form of walkBars: the same rules read one by
// one, bar by bar, telling for each bar which rule decided it. The tests and
// the fuzzer check walkBars against it, and datahost tells its reasons. Not
// called by the plug-in.
//
// For each bar of day b, with the record under the cursor n of day r (every
// record past the end of the data reads day 0):
//  - r == b: the bar is paired with record n, and the cursor moves on;
//  - r > b: the bar gets 0.0;
//  - r < b: the cursor steps forward at most b - r records; the first of day
//    b is the bar's and the cursor stays on it; a newer one, or running out
//    of steps, leaves the bar as the host passed it.
// Past the end every step reads day 0 < b, so the steps there are not taken.
#pragma once

#include "daystat/civil_days.h"
#include "daystat/day_stat_file.h"

#include <cstddef>
#include <cstdint>

namespace data {

struct WalkReason {
    enum Kind : std::uint8_t {
        Paired,              // a whole record of the bar's day
        PairedCutShort,      // a record of its day that the file cuts short
        PairedNoBytes,       // day 0 past the end of the data: no bytes at all
        ZeroOlder,           // older than the record under the cursor
        ZeroBarRepeated,     // the bar before had the same day and took its record
        LeftPastEnd,         // the cursor ran past the last record
        LeftSkippedToNewer,  // the skip stopped on a record newer than the bar
        LeftOutOfSteps,      // the skip ran out of steps where days repeat or fall
    };
    Kind kind;
    std::uint64_t record;  // the record paired, or the one under the cursor at the end

    bool paired() const { return kind <= PairedNoBytes; }
    bool zero() const { return kind == ZeroOlder || kind == ZeroBarRepeated; }
    bool leftAlone() const { return kind >= LeftPastEnd; }
};

// The reason of each of count bars, of the times barTimes, into out[0..count).
inline void walkBarsRef(ByteSpan file, const std::int32_t* barTimes, std::size_t count, WalkReason* out) {
    auto pastEnd = [&](std::uint64_t n) { return recordOffset(n) >= file.size; };
    auto pairedKind = [&](std::uint64_t n) {
        if (pastEnd(n)) return WalkReason::PairedNoBytes;
        return recordOffset(n) + kStatRecordSize <= file.size ? WalkReason::Paired : WalkReason::PairedCutShort;
    };
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t b = barDayNumber(barTimes[i]);
        const std::int32_t r = recordDay(file, n);
        if (r == b) {
            out[i] = {pairedKind(n), n};
            ++n;
        } else if (r > b) {
            const bool repeated = i > 0 && barDayNumber(barTimes[i - 1]) == b;
            out[i] = {repeated ? WalkReason::ZeroBarRepeated : WalkReason::ZeroOlder, n};
        } else if (pastEnd(n)) {
            out[i] = {WalkReason::LeftPastEnd, n};
        } else {
            WalkReason reason{WalkReason::LeftOutOfSteps, n};
            for (std::int64_t step = 0; step < static_cast<std::int64_t>(b) - r; ++step) {
                ++n;
                if (pastEnd(n)) {
                    reason = {WalkReason::LeftPastEnd, n};
                    break;
                }
                const std::int32_t next = recordDay(file, n);
                if (next == b) reason = {pairedKind(n), n};
                if (next > b) reason = {WalkReason::LeftSkippedToNewer, n};
                if (next >= b) break;
            }
            if (reason.kind == WalkReason::LeftOutOfSteps) reason.record = n;
            out[i] = reason;
        }
    }
}

}  // namespace data
