// The one builder of statistics files for the tests: a 6-byte header, then one
// 28-byte record per day, numbers little-endian, written byte by byte as the
// file format lays them out. Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

struct StatFileRecord {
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
inline std::vector<std::uint8_t> statFileBytes(const std::vector<StatFileRecord>& records,
                                               std::uint64_t header = 0x01FF44414548ull /* "HEAD" FF 01 */) {
    std::vector<std::uint8_t> out;
    putLittleEndian(out, header, 6);
    for (const StatFileRecord& r : records) {
        putLittleEndian(out, r.day, 2);
        putLittleEndian(out, r.order1, 3);
        putLittleEndian(out, r.order2, 3);
        for (std::uint16_t v : r.big) putLittleEndian(out, v, 2);
        putLittleEndian(out, r.unread, 8);
    }
    return out;
}

}  // namespace testsupport
