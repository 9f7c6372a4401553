/*
 * Pins down how the bytes of a statistics file turn into records and fields: recordBytes cuts out
 * the bytes of record n, readField reads a number from a span, and recordDay gives a record's day
 * straight from the file. The test files mostly hold a different value in each byte, so a wrong
 * offset or byte order shows up as a wrong number. Much of the checking is about files that end
 * early, where missing bytes read as zero.
 */
#include "daystat/day_stat_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using data::ByteSpan;
using data::readField;
using data::recordBytes;
using data::spanOf;

TEST(ReadField, LittleEndianUnsignedWithBytesPastTheEndAsZero) {
    const struct {
        std::vector<std::uint8_t> bytes;
        // Offsets are 64 bits wide and may lie anywhere. For UINT64_MAX - 1 with width 3, offset +
        // width wraps round to 1, and the result must still be 0.
        std::uint64_t offset;
        int width;
        std::int32_t expected;
    } cases[] = {
        {{0x2F, 0x3B}, 0, 2, 0x3B2F},
        {{0x01, 0x02, 0x03}, 0, 3, 0x030201},
        {{0xFF, 0xFF, 0xFF}, 0, 3, 16777215},  // never negative
        {{0xFF, 0xFF}, 0, 2, 65535},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 2, 3, 0x040302},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 3, 3, 0x0403},  // runs past the end
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 4, 3, 0x04},    // starts on the last byte
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 4, 2, 0x04},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 5, 3, 0},       // starts at the end
        {{0x00, 0x01, 0x02, 0x03, 0x04}, 1u << 20, 2, 0},
        {{0x00, 0x01, 0x02, 0x03, 0x04}, UINT64_MAX - 1, 3, 0},
        {{}, 0, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readField(spanOf(c.bytes), c.offset, c.width), c.expected) << "offset " << c.offset;
    }
}

// The 96-byte file: a header, three whole records and six bytes of a fourth.
TEST(RecordBytes, FileEndingInsideARecord) {
    // 96 is 6 + 3 * 28 + 6. Byte i holds i + 1, so a value read tells where it came from.
    std::vector<std::uint8_t> file(96);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i + 1);
    const ByteSpan span = spanOf(file);

    for (std::uint64_t n = 0; n < 3; ++n) {
        const ByteSpan r = recordBytes(span, n);
        EXPECT_EQ(r.size, 28u);
        // The span points into the file's own buffer, so it is valid only as long as that buffer
        // is.
        EXPECT_EQ(r.data, file.data() + 6 + 28 * n);
        EXPECT_EQ(data::recordDay(span, n), readField(span, 6 + 28 * n, 2));
    }
    const ByteSpan last = recordBytes(span, 3);
    ASSERT_EQ(last.size, 6u);
    EXPECT_EQ(last.data, file.data() + 90);
    // Record 3 starts at 6 + 3 * 28 = 90 and holds the values 91 to 96, so its day is 92 * 256 +
    // 91 = 23643.
    EXPECT_EQ(readField(last, data::field::day), 92 << 8 | 91);
    EXPECT_EQ(readField(last, data::field::orderValue1), 95 << 16 | 94 << 8 | 93);
    EXPECT_EQ(readField(last, data::field::orderValue2), 96);  // its first byte alone
    for (const data::StatField f : {data::field::bigOrder11, data::field::bigOrder12, data::field::bigOrder13,
                                    data::field::bigOrder21, data::field::bigOrder22, data::field::bigOrder23})
        EXPECT_EQ(readField(last, f), 0);
    // Past the end the day is 0, the same as for a real record of day 0; only the span's size
    // tells the two apart.
    for (std::uint64_t n : {4ull, 5ull, 1000ull, 1ull << 40}) {
        EXPECT_EQ(recordBytes(span, n).size, 0u);
        EXPECT_EQ(data::recordDay(span, n), 0);
    }
}

TEST(RecordBytes, FieldOffsets) {
    std::vector<std::uint8_t> file(6 + 28);
    // Byte k of the record holds 0x10 + k, so 0x1918 for bigOrder11 places it at bytes 8 and 9.
    for (std::size_t i = 0; i < 28; ++i) file[6 + i] = static_cast<std::uint8_t>(0x10 + i);
    const ByteSpan r = recordBytes(spanOf(file), 0);
    namespace f = data::field;
    EXPECT_EQ(readField(r, f::day), 0x1110);
    EXPECT_EQ(readField(r, f::orderValue1), 0x141312);
    EXPECT_EQ(readField(r, f::orderValue2), 0x171615);
    EXPECT_EQ(readField(r, f::bigOrder11), 0x1918);
    EXPECT_EQ(readField(r, f::bigOrder12), 0x1B1A);
    EXPECT_EQ(readField(r, f::bigOrder13), 0x1D1C);
    EXPECT_EQ(readField(r, f::bigOrder21), 0x1F1E);
    EXPECT_EQ(readField(r, f::bigOrder22), 0x2120);
    EXPECT_EQ(readField(r, f::bigOrder23), 0x2322);
}

TEST(RecordBytes, ShortFiles) {
    // Up to 6 bytes there is only header and record 0 is empty; the seventh byte is the low half
    // of its day.
    for (std::size_t size = 0; size <= 7; ++size) {
        std::vector<std::uint8_t> file(size, 0xAB);
        const ByteSpan r = recordBytes(spanOf(file), 0);
        EXPECT_EQ(r.size, size > 6 ? size - 6 : 0) << size;
        EXPECT_EQ(data::recordDay(spanOf(file), 0), size == 7 ? 0xAB : size > 7 ? 0xABAB : 0) << size;
    }
}

}  // namespace
