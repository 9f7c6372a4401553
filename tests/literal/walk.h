// The walk that pairs bars with statistics records, rule by rule, with no
// shortcut: past the end of the data every step still reads a record of day
// 0, so a bar of day b costs up to b reads there. The reference the module's
// walk is compared with. Depends on nothing but the standard library: the
// bars come as the times the walk reads, one per bar (0 for a bar the host's
// array does not hold).
#pragma once

#include <cstdint>
#include <vector>

namespace literal {

using Bytes = std::vector<std::uint8_t>;

// What the walk does with one bar.
struct Pairing {
    enum Kind { Keep, Zero, Pair } kind;  // left as it was, given 0.0, paired with a record
    std::uint64_t record = 0;             // for Pair
    bool operator==(const Pairing& o) const { return kind == o.kind && (kind != Pair || record == o.record); }
};

inline std::int32_t recordDay(const Bytes& file, std::uint64_t n) {
    const std::uint64_t at = 6 + 28 * n;
    const std::int32_t low = at < file.size() ? file[at] : 0;
    const std::int32_t high = at + 1 < file.size() ? file[at + 1] : 0;
    return low | high << 8;
}

// The 28 bytes of record n, fewer where the file ends inside it, none past the end.
inline Bytes recordBytes(const Bytes& file, std::uint64_t n) {
    const std::uint64_t at = 6 + 28 * n;
    if (at >= file.size()) return Bytes();
    const std::uint64_t end = at + 28 < file.size() ? at + 28 : file.size();
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(end));
}

inline std::vector<Pairing> alignBars(const Bytes& file, const std::vector<std::int32_t>& barTimes) {
    std::vector<Pairing> out;
    std::uint64_t n = 0;
    for (std::int32_t t : barTimes) {
        const std::int32_t r = recordDay(file, n);  // rule 1
        const std::int32_t b = t / 86400;           // rule 2
        if (r == b) {                               // rule 3
            out.push_back({Pairing::Pair, n});
            ++n;
        } else if (r > b) {  // rule 4
            out.push_back({Pairing::Zero});
        } else {  // rule 5
            Pairing p{Pairing::Keep};
            const std::int32_t k = b - r;
            for (std::int32_t step = 1; step <= k; ++step) {
                ++n;
                const std::int32_t next = recordDay(file, n);
                if (next == b) {
                    p = {Pairing::Pair, n};
                    break;
                }
                if (next > b) break;
            }
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace literal
