// The walk that pairs bars with statistics records, rule by rule, with no
// shortcut: past the end of the data every step still reads a record of day 0,
// so a bar of day b costs up to b reads there. The reference the fast walk is
// compared with.
#pragma once

#include "indicators/align_bars.h"

#include <cstdint>

namespace literal {

inline std::int32_t dayOfRecord(data::ByteSpan file, std::uint64_t n) {
    const std::uint64_t at = 6 + 28 * n;
    const std::int32_t low = at < file.size ? file.data[at] : 0;
    const std::int32_t high = at + 1 < file.size ? file.data[at + 1] : 0;
    return low | high << 8;
}

// The 28 bytes of record n, fewer where the file ends inside it, none past the end.
inline data::ByteSpan bytesOfRecord(data::ByteSpan file, std::uint64_t n) {
    const std::uint64_t at = 6 + 28 * n;
    if (at >= file.size) return {nullptr, 0};
    const std::uint64_t end = at + 28 < file.size ? at + 28 : file.size;
    return {file.data + at, static_cast<std::size_t>(end - at)};
}

inline std::int32_t barTime(const data::BarBuffer& bar) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bar[0]) | static_cast<std::uint32_t>(bar[1]) << 8 |
                                     static_cast<std::uint32_t>(bar[2]) << 16 |
                                     static_cast<std::uint32_t>(bar[3]) << 24);
}

template <class Extract>
void alignBars(const data::HostRecordView& view, data::BarBuffer& bar, data::ByteSpan file, std::int32_t barCount,
               Extract&& extract) {
    std::uint64_t n = 0;
    for (std::int32_t i = 1; i <= barCount; ++i) {
        const std::int32_t r = dayOfRecord(file, n);  // rule 1
        view.copyBar(i, bar.data());                // rule 2
        const std::int32_t b = barTime(bar) / 86400;
        if (r == b) {  // rule 3
            const data::ByteSpan bytes = bytesOfRecord(file, n);
            ++n;
            extract(bytes, i - 1);
        } else if (r > b) {  // rule 4
            view.setResult(i - 1, data::kFloatZero);
        } else {  // rule 5
            const std::int32_t k = b - r;
            for (std::int32_t step = 1; step <= k; ++step) {
                ++n;
                const std::int32_t next = dayOfRecord(file, n);
                if (next == b) {
                    extract(bytesOfRecord(file, n), i - 1);
                    break;
                }
                if (next > b) break;
            }
        }
    }
}

}  // namespace literal
