// The one statistics record and file builder of the tests: a 6-byte header,
// then one 28-byte record per day, numbers little-endian, written byte by
// byte as the file format lays them out.
#pragma once

#include "daystat/day_stat_file.h"

#include <cstdint>
#include <vector>

namespace testsupport {

struct StatRecord {
    std::uint16_t day = 0;
    std::uint32_t order1 = 0;   // orderValue1, 24 bits
    std::uint32_t order2 = 0;   // orderValue2, 24 bits
    std::uint16_t big[6] = {};  // bigOrder11, 12, 13, 21, 22, 23
    std::uint64_t unread = 0xEEEEEEEEEEEEEEEEull;  // bytes 20 to 27, which nothing reads
};

inline void putLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The file's bytes; header gives the 6 header bytes, low byte first.
inline std::vector<std::uint8_t> statFileBytes(const std::vector<StatRecord>& records,
                                               std::uint64_t header = 0x01FF44414548ull /* "HEAD" FF 01 */) {
    std::vector<std::uint8_t> out;
    putLittleEndian(out, header, 6);
    for (const StatRecord& r : records) {
        putLittleEndian(out, r.day, 2);
        putLittleEndian(out, r.order1, 3);
        putLittleEndian(out, r.order2, 3);
        for (std::uint16_t v : r.big) putLittleEndian(out, v, 2);
        putLittleEndian(out, r.unread, 8);
    }
    return out;
}

// The value of a field of the record, as the file holds it.
inline std::uint32_t fieldValue(const StatRecord& r, data::StatField f) {
    const std::vector<std::uint8_t> bytes = statFileBytes({r});
    return static_cast<std::uint32_t>(data::readField(data::spanOf(bytes), data::kStatHeaderSize + f.offset, f.width));
}

}  // namespace testsupport
