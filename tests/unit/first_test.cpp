/*
 * Runs data::FIRST on records built in host memory and compares its return value and result slots
 * with tabled cases, then checks the reason it gives for refusing a record. A separate test
 * compares data::exceedsFirstThreshold, which works on bits, with a plain double comparison over
 * some six million patterns.
 */
#include "tests/support/first_cases.h"
#include "indicators/first.h"
#include "host/host_calc_record.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

using hostkit::floatBits;

class FirstTest : public ::testing::Test {
protected:
    std::int32_t run(hostkit::RecordBuilder& builder) {
        const std::int32_t result = data::FIRST(builder.build());
        EXPECT_TRUE(builder.guardsIntact());
        return result;
    }

    hostkit::HostMemory memory{1 << 20};
    hostkit::RecordBuilder builder{memory};
};

TEST_F(FirstTest, Cases) {
    for (const testsupport::FirstCase& c : testsupport::firstCases()) {
        SCOPED_TRACE(c.name);
        // Each case builds a new record in the same memory, so the last one's space is given back
        // first.
        memory.reset();
        testsupport::putFirstCase(builder, c);
        EXPECT_EQ(run(builder), c.expected);
        EXPECT_EQ(builder.results(), c.slots);
    }
}

TEST_F(FirstTest, NullRecordOrResultBufferIsRefused) {
    data::Refusal why = data::Refusal::None;
    EXPECT_EQ(data::FIRST(nullptr, why), -1);
    EXPECT_EQ(why, data::Refusal::NoRecord);
    builder.periodType = data::kFirstPeriod;
    builder.bars.resize(1);
    builder.bars[0].first = floatBits(2.0f);
    builder.nullResults = true;
    EXPECT_EQ(data::FIRST(builder.build(), why), -1);
    EXPECT_EQ(why, data::Refusal::NoResultBuffer);
    // With the result buffer back in place, the period is the one thing left to refuse.
    builder.nullResults = false;
    builder.periodType = 8;
    EXPECT_EQ(data::FIRST(builder.build(), why), -1);
    EXPECT_EQ(why, data::Refusal::WrongPeriod);
}

bool literalExceeds(std::uint32_t bits) {
    return static_cast<double>(hostkit::bitsFloat(bits)) > 1e-7;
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
    // 0x33D6BF95 is the float nearest to 1e-7 and lies just above it, so it exceeds the threshold
    // while the pattern one below does not. The sweep starts 2^19 patterns lower, and the second
    // line takes the negatives.
    for (std::uint32_t d = 0; d < (1u << 20); ++d) {
        patterns.push_back(0x33D6BF95u - (1u << 19) + d);
        patterns.push_back(0xB3D6BF95u - (1u << 19) + d);
    }
    // The counter has 64 bits because a 32-bit one would wrap before passing 0xFFFFFFFF and the
    // loop would not end.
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
