#include "indicators/first.h"
#include "host/host_calc_record.h"
#include "tools/hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

using hostkit::floatBits;
using hostkit::kUntouched;

constexpr std::uint32_t U = kUntouched;

struct Scan {
    std::int32_t periodType;
    std::vector<std::uint32_t> values;  // the float bits each bar holds at byte 24
    std::int32_t expectedReturn;
    std::vector<std::uint32_t> expectedResults;
};

class FirstTest : public ::testing::Test {
protected:
    std::int32_t run(hostkit::RecordBuilder& builder) {
        const std::int32_t result = data::FIRST(builder.build());
        EXPECT_TRUE(builder.guardsIntact());
        return result;
    }
    void setBars(const std::vector<std::uint32_t>& values) {
        builder.bars.clear();
        for (std::uint32_t v : values) {
            hostkit::Bar bar;
            bar.time = 86400;
            bar.first = v;
            for (std::uint32_t& w : bar.words) w = floatBits(1.0f);  // neighbours of the field qualify
            bar.last = floatBits(1.0f);
            builder.bars.push_back(bar);
        }
    }

    hostkit::HostMemory memory{1 << 20};
    hostkit::RecordBuilder builder{memory};
};

TEST_F(FirstTest, WritesTheEarliestValueAboveTheThresholdIntoTheLastSlot) {
    const std::uint32_t half = floatBits(0.5f);
    const Scan scans[] = {
        {8, {half, half}, -1, {U, U}},  // daily bars are refused
        {0, {half}, -1, {U}},
        {3, {half}, -1, {U}},
        {2, {}, -1, {}},
        {2, {half}, 0, {half}},
        {2, {0, floatBits(-3.5f), floatBits(2.25f)}, 2, {U, U, floatBits(2.25f)}},
        {2, {floatBits(0.75f), floatBits(5.0f), 0}, 2, {U, U, floatBits(0.75f)}},
        {2, {0, floatBits(1e-8f), floatBits(-1.0f), floatBits(1e-7f) - 1}, 3, {U, U, U, U}},  // none qualifies
        {2, {0, 0, 0, 0, floatBits(3.0f), floatBits(4.0f)}, 5, {U, U, U, U, U, floatBits(3.0f)}},
    };
    for (const Scan& scan : scans) {
        SCOPED_TRACE(::testing::Message() << "period " << scan.periodType << ", " << scan.values.size() << " bars");
        memory.reset();
        builder.periodType = scan.periodType;
        setBars(scan.values);
        EXPECT_EQ(run(builder), scan.expectedReturn);
        EXPECT_EQ(builder.results(), scan.expectedResults);
    }
}

// Each value is put in front of a bar holding 0.5: it is written when it
// qualifies, else the scan goes on to the 0.5.
TEST_F(FirstTest, QualifyingValues) {
    const struct {
        std::uint32_t bits;
        bool qualifies;
    } cases[] = {
        {0x33D6BF95, true},   // the float nearest 1e-7, about 1.0000000117e-7
        {0x33D6BF94, false},  // the next one down, about 9.9999994e-8
        {0x33D6BF96, true},
        {0x3F800000, true},   // 1.0
        {0x7F7FFFFF, true},   // the largest finite float
        {0x7F800000, true},   // +infinity, written unchanged
        {0xFF800000, false},  // -infinity
        {0x7FC00000, false},  // quiet NaN
        {0x7FFFFFFF, false},
        {0x7F800001, false},  // signalling NaNs
        {0x7FBFFFFF, false},
        {0xFFC00000, false},  // negative NaNs
        {0xFF800001, false},
        {0xFFFFFFFF, false},
        {0x00000000, false},  // +0 and -0
        {0x80000000, false},
        {0x00000001, false},  // denormals, either sign
        {0x007FFFFF, false},
        {0x80000001, false},
        {0x00800000, false},  // the smallest normal float
        {0xBF800000, false},  // -1.0
        {0xB3D6BF95, false},  // -1.0000000117e-7
    };
    const std::uint32_t half = floatBits(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.bits);
        memory.reset();
        builder.periodType = data::kFirstPeriod;
        setBars({c.bits, half});
        EXPECT_EQ(run(builder), 1);
        EXPECT_EQ(builder.results(), (std::vector<std::uint32_t>{U, c.qualifies ? c.bits : half}));
    }
}

TEST_F(FirstTest, BarCountsBelowOneScanNothing) {
    const struct {
        std::int32_t count, expected;
    } cases[] = {{0, -1}, {-1, -2}, {-5, -6}, {INT32_MIN + 1, INT32_MIN}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        memory.reset();
        builder.periodType = data::kFirstPeriod;
        setBars({floatBits(2.0f), floatBits(3.0f)});
        builder.barCountOverride = c.count;
        EXPECT_EQ(run(builder), c.expected);
        EXPECT_EQ(builder.results(), (std::vector<std::uint32_t>{U, U}));
    }
}

TEST_F(FirstTest, NullBarsScanZeros) {
    builder.periodType = data::kFirstPeriod;
    setBars({floatBits(2.0f), floatBits(3.0f), floatBits(4.0f)});
    builder.nullBars = true;
    EXPECT_EQ(run(builder), 2);
    EXPECT_EQ(builder.results(), (std::vector<std::uint32_t>{U, U, U}));
}

TEST_F(FirstTest, NullRecordOrResultBufferIsRefused) {
    EXPECT_EQ(data::FIRST(nullptr), -1);
    builder.periodType = data::kFirstPeriod;
    setBars({floatBits(2.0f)});
    builder.nullResults = true;
    EXPECT_EQ(run(builder), -1);
}

bool literalExceeds(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return static_cast<double>(f) > 1e-7;
}

// The threshold test works on bits; the rule is a comparison of the widened
// double, which is safe to run here with the floating-point exceptions masked.
TEST(FirstThreshold, MatchesTheDoubleComparison) {
    std::vector<std::uint32_t> patterns;
    std::mt19937 random(20240601);
    for (std::uint32_t sign = 0; sign < 2; ++sign)
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
            const std::uint32_t base = sign << 31 | exponent << 23;
            for (std::uint32_t mantissa : {0u, 1u, 2u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x7FFFFEu, 0x7FFFFFu})
                patterns.push_back(base | mantissa);
            for (int i = 0; i < 16; ++i) patterns.push_back(base | (random() & 0x7FFFFF));
        }
    for (std::uint32_t d = 0; d < (1u << 20); ++d) {
        patterns.push_back(0x33D6BF95u - (1u << 19) + d);
        patterns.push_back(0xB3D6BF95u - (1u << 19) + d);
    }
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 997) patterns.push_back(static_cast<std::uint32_t>(bits));

    std::size_t mismatches = 0;
    for (std::uint32_t bits : patterns) {
        if (data::exceedsFirstThreshold(data::Float32{bits}) != literalExceeds(bits)) {
            if (++mismatches <= 10) ADD_FAILURE() << "bits " << std::hex << bits;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
