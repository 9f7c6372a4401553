// Layout of a daily statistics file: a 6-byte header, then 28-byte records,
// numbers unsigned little-endian, read byte by byte without alignment.
#pragma once

#include "daystat/byte_span.h"
#include "daystat/civil_days.h"

#include <cstdint>

namespace data {

constexpr std::uint64_t kStatHeaderSize = 6;
constexpr std::uint64_t kStatRecordSize = 28;
// The header and one whole record: the least a file must hold to be used.
constexpr std::size_t kMinStatFileSize = 34;
// The most records a file can hold whose days rise from record to record, as
// the walk expects: one for each day that the 16-bit day field can name. So
// no file the plug-in can use is larger than kMaxStatFileSize.
constexpr std::uint64_t kMaxStatRecords = static_cast<std::uint64_t>(kLastRecordDay) + 1;
constexpr std::uint64_t kMaxStatFileSize = kStatHeaderSize + kStatRecordSize * kMaxStatRecords;

// A field of a DayStatRecord: its offset in the record and its width in bytes.
struct StatField {
    std::uint32_t offset;
    int width;
};

namespace field {
constexpr StatField day{0, 2};
constexpr StatField orderValue1{2, 3};
constexpr StatField orderValue2{5, 3};
constexpr StatField bigOrder11{8, 2};
constexpr StatField bigOrder12{10, 2};
constexpr StatField bigOrder13{12, 2};
constexpr StatField bigOrder21{14, 2};
constexpr StatField bigOrder22{16, 2};
constexpr StatField bigOrder23{18, 2};
}  // namespace field

// The 2- and 3-byte numbers of a whole record at p. Written so that the
// compiler reads the two low bytes with one load, as it does for one pointer
// and two adjacent bytes (not for two indexed ones).
inline std::uint32_t littleEndian16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
inline std::uint32_t littleEndian24(const std::uint8_t* p) {
    return littleEndian16(p) | static_cast<std::uint32_t>(p[2]) << 16;
}

// Bytes at or past the end of b read as 0, so no read ever fails. Past the
// first test everything is within b, in the machine's own word size.
inline std::int32_t readField(ByteSpan b, std::uint64_t offset, int width) {
    if (offset >= b.size) return 0;
    const std::uint8_t* p = b.data + static_cast<std::size_t>(offset);
    const std::size_t left = b.size - static_cast<std::size_t>(offset);
    const std::size_t n = left < static_cast<std::size_t>(width) ? left : static_cast<std::size_t>(width);
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < n; ++k) value |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return static_cast<std::int32_t>(value);
}

inline std::int32_t readField(ByteSpan b, StatField f) { return readField(b, f.offset, f.width); }

inline std::uint64_t recordOffset(std::uint64_t n) { return kStatHeaderSize + kStatRecordSize * n; }

// Record n: 28 bytes, fewer where the file ends inside it, none past the end.
inline ByteSpan recordBytes(ByteSpan file, std::uint64_t n) {
    std::uint64_t at = recordOffset(n);
    if (at >= file.size) return {file.data + file.size, 0};
    std::uint64_t left = file.size - at;
    return {file.data + at, static_cast<std::size_t>(left < kStatRecordSize ? left : kStatRecordSize)};
}

// The day of record n, 0 past the end of the data.
inline std::int32_t recordDay(ByteSpan file, std::uint64_t n) {
    return readField(file, recordOffset(n), field::day.width);
}

// The bytes of the record at byte offset at, which lies inside the file: the
// walk's form of recordBytes.
inline ByteSpan bytesAt(ByteSpan file, std::size_t at) {
    const std::size_t left = file.size - at;
    return {file.data + at, left < kStatRecordSize ? left : static_cast<std::size_t>(kStatRecordSize)};
}

}  // namespace data
