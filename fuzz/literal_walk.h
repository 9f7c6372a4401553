// The bar-to-record walk and the two indicators' field reads written out rule
// by rule over a plain byte vector, reading every record day the rules name
// (no stop at the end of the data): the reference for the fast walk.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace literal {

using Bytes = std::vector<std::uint8_t>;

// Bytes at or past the end read as 0.
inline std::int32_t readField(const Bytes& b, std::int64_t offset, int width) {
    std::uint32_t value = 0;
    for (int k = 0; k < width; ++k) {
        const std::int64_t at = offset + k;
        const std::uint32_t byte = at < static_cast<std::int64_t>(b.size()) ? b[static_cast<std::size_t>(at)] : 0;
        value |= byte << (8 * k);
    }
    return static_cast<std::int32_t>(value);
}

// The 28 bytes of record n, fewer where the data ends inside it, none past it.
inline Bytes recordBytes(const Bytes& file, std::int64_t n) {
    Bytes out;
    for (std::int64_t k = 0; k < 28; ++k) {
        const std::int64_t at = 6 + 28 * n + k;
        if (at < static_cast<std::int64_t>(file.size())) out.push_back(file[static_cast<std::size_t>(at)]);
    }
    return out;
}

inline std::int32_t recordDay(const Bytes& file, std::int64_t n) { return readField(file, 6 + 28 * n, 2); }

// What the walk does to one bar's slot.
struct SlotOutcome {
    enum Kind { Untouched, Zero, Paired } kind = Untouched;
    std::int64_t record = 0;  // for Paired: the record number handed to the extractor
};

inline std::int32_t barDay(std::int32_t barTime) { return barTime / 86400; }

// One outcome per bar, for bar times listed oldest first; barCount <= 0 walks no bar.
inline std::vector<SlotOutcome> walk(const Bytes& file, const std::vector<std::int32_t>& barTimes,
                                     std::int32_t barCount) {
    std::vector<SlotOutcome> out(barTimes.size());
    std::int64_t n = 0;
    for (std::int32_t i = 1; i <= barCount; ++i) {
        const std::int32_t r = recordDay(file, n);
        const std::int32_t b = barDay(barTimes[static_cast<std::size_t>(i - 1)]);
        SlotOutcome& slot = out[static_cast<std::size_t>(i - 1)];
        if (r == b) {
            slot = {SlotOutcome::Paired, n};
            n += 1;
        } else if (r > b) {
            slot = {SlotOutcome::Zero, 0};
        } else {
            const std::int32_t k = b - r;
            for (std::int32_t step = 1; step <= k; ++step) {
                n += 1;
                const std::int32_t next = recordDay(file, n);
                if (next == b) {
                    slot = {SlotOutcome::Paired, n};
                    break;
                }
                if (next > b) break;
            }
        }
    }
    return out;
}

// A parameter as the indicators take it: the float truncated toward zero,
// compared with the small integers that select a field.
inline bool paramIs(std::uint32_t bits, int value) {
    float f;
    std::memcpy(&f, &bits, 4);
    return std::trunc(static_cast<double>(f)) == value;
}

struct Field {
    int offset;
    int width;
};

inline std::optional<Field> bigOrderField(std::uint32_t p1, std::uint32_t p2) {
    int group;
    if (paramIs(p1, 1))
        group = 8;
    else if (paramIs(p1, 2))
        group = 14;
    else
        return std::nullopt;
    if (paramIs(p2, 1)) return Field{group, 2};
    if (paramIs(p2, 3)) return Field{group + 4, 2};
    return Field{group + 2, 2};
}

inline std::optional<Field> orderField(std::uint32_t p1) {
    if (paramIs(p1, 1)) return Field{2, 3};
    if (paramIs(p1, 2)) return Field{5, 3};
    return std::nullopt;
}

inline std::uint32_t floatBitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

inline std::uint32_t bigOrderValue(const Bytes& record, Field f) {
    return floatBitsOf(static_cast<float>(readField(record, f.offset, f.width) / 1000.0));
}

inline std::uint32_t orderValue(const Bytes& record, Field f) {
    return floatBitsOf(static_cast<float>(readField(record, f.offset, f.width)));
}

}  // namespace literal
