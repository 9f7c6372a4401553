#include "host/float_conversion.h"
#include "tests/support/literal_ratio.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using testsupport::ratioToFloat32;
using data::truncateToInt32;
using hostkit::floatBits;

bool shiftFits(std::uint64_t x, int k) { return k < 64 && (k == 0 || (x >> (64 - k)) == 0); }

// Sign of numerator / denominator - a * 2^s, in exact integer arithmetic.
int compareWithDyadic(std::uint64_t numerator, std::uint64_t denominator, std::uint64_t a, int s) {
    std::uint64_t left = numerator, right = denominator * a;
    std::uint64_t& shifted = s < 0 ? left : right;
    const int k = s < 0 ? -s : s;
    if (!shiftFits(shifted, k)) {
        ADD_FAILURE() << "shift too wide for the exact comparison";
        return 0;
    }
    shifted <<= k;
    return left < right ? -1 : left > right ? 1 : 0;
}

// Whether bits hold the float nearest to numerator / denominator, ties to
// even: the quotient lies between the halfway points to the float's
// neighbours, and on a halfway point only when the float's mantissa is even.
::testing::AssertionResult isNearestFloat(std::uint32_t bits, std::uint32_t numerator, std::uint32_t denominator) {
    if (numerator == 0)
        return bits == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "0 gave " << std::hex << bits;
    const int exponent = static_cast<int>(bits >> 23);
    if ((bits >> 31) != 0 || exponent == 0 || exponent == 255)
        return ::testing::AssertionFailure() << "not a positive normal float: " << std::hex << bits;
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    // The neighbour below lies half as far away when the float is a power of two.
    const bool powerOfTwo = (bits & 0x7FFFFF) == 0 && exponent > 1;
    const int low = powerOfTwo ? compareWithDyadic(numerator, denominator, 4 * m - 1, exponent - 152)
                               : compareWithDyadic(numerator, denominator, 2 * m - 1, exponent - 151);
    const int high = compareWithDyadic(numerator, denominator, 2 * m + 1, exponent - 151);
    if (low < 0 || high > 0 || ((low == 0 || high == 0) && (m & 1)))
        return ::testing::AssertionFailure() << numerator << " / " << denominator << " gave " << std::hex << bits;
    return ::testing::AssertionSuccess();
}

TEST(RatioToFloat32, EveryThousandthIsTheNearestFloat) {
    for (std::uint32_t v = 0; v <= 65535; ++v) {
        const std::uint32_t bits = ratioToFloat32(v, 1000).bits;
        ASSERT_TRUE(isNearestFloat(bits, v, 1000));
    }
    EXPECT_EQ(ratioToFloat32(1500, 1000).bits, floatBits(1.5f));
    EXPECT_EQ(ratioToFloat32(1000, 1000).bits, floatBits(1.0f));
    // The compiler rounds decimal literals to the nearest float as well.
    EXPECT_EQ(ratioToFloat32(1, 1000).bits, floatBits(0.001f));
    EXPECT_EQ(ratioToFloat32(65535, 1000).bits, floatBits(65.535f));
}

TEST(RatioToFloat32, IntegersOf24BitsAreExact) {
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        const std::uint32_t bits = ratioToFloat32(v, 1).bits;
        if (bits != floatBits(static_cast<float>(v))) {
            ASSERT_EQ(bits, floatBits(static_cast<float>(v))) << v;
        }
    }
}

TEST(RatioToFloat32, RandomQuotientsAreTheNearestFloat) {
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t numerator = random() & 0xFFFFFF;
        const std::uint32_t denominator = 1 + random() % (1u << 20);
        ASSERT_TRUE(isNearestFloat(ratioToFloat32(numerator, denominator).bits, numerator, denominator));
    }
    // Quotients that round up into the next power of two.
    ASSERT_TRUE(isNearestFloat(ratioToFloat32(0xFFFFFF, 3).bits, 0xFFFFFF, 3));
    ASSERT_TRUE(isNearestFloat(ratioToFloat32(0xFFFFFF, 0xFFFFF).bits, 0xFFFFFF, 0xFFFFF));
}

std::int32_t referenceTruncate(std::uint32_t bits) {
    const double d = hostkit::bitsFloat(bits);
    if (std::isnan(d) || d >= 2147483648.0 || d < -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}

TEST(TruncateToInt32, Cases) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        std::int32_t expected;
    } cases[] = {
        {0.0f, 0}, {-0.0f, 0}, {0.5f, 0}, {-0.5f, 0}, {0.99999994f, 0}, {1.0f, 1}, {1.9f, 1}, {-1.9f, -1},
        {2.99f, 2}, {3.7f, 3}, {-3.7f, -3}, {123456.789f, 123456}, {-8388609.0f, -8388609},
        {16777216.0f, 16777216}, {2147483520.0f, 2147483520}, {-2147483520.0f, -2147483520},
        {-2147483648.0f, INT32_MIN},  // in range
        {2147483648.0f, INT32_MIN}, {-2147483904.0f, INT32_MIN}, {1e10f, INT32_MIN}, {-1e10f, INT32_MIN},
        {3.4e38f, INT32_MIN}, {inf, INT32_MIN}, {-inf, INT32_MIN}, {1e-45f, 0}, {-1e-45f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToInt32(data::Float32{floatBits(c.value)}), c.expected) << c.value;
    for (std::uint32_t nan : {0x7FC00000u, 0x7F800001u, 0x7FBFFFFFu, 0xFFC00000u, 0xFFFFFFFFu})
        EXPECT_EQ(truncateToInt32(data::Float32{nan}), INT32_MIN) << std::hex << nan;
}

TEST(TruncateToInt32, MatchesTheReferenceOverASweep) {
    std::vector<std::uint32_t> patterns;
    for (std::uint32_t sign = 0; sign < 2; ++sign)
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent)
            for (std::uint32_t mantissa : {0u, 1u, 0x3FFFFFu, 0x400000u, 0x7FFFFEu, 0x7FFFFFu, 0x123457u})
                patterns.push_back(sign << 31 | exponent << 23 | mantissa);
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 1009) patterns.push_back(static_cast<std::uint32_t>(bits));
    for (std::uint32_t bits : patterns) {
        if (truncateToInt32(data::Float32{bits}) != referenceTruncate(bits)) {
            ASSERT_EQ(truncateToInt32(data::Float32{bits}), referenceTruncate(bits)) << std::hex << bits;
        }
    }
}

// storeQuotients over values, into a buffer at an odd offset; the words it
// stored, and whether it wrote past them or left the SSE state changed. (The
// hostile states a host may set are tried through the DLL under Wine, where
// the processor is not emulated.)
std::vector<std::uint32_t> quotientsOf(const std::vector<std::uint32_t>& values, std::uint32_t denominator) {
    std::vector<std::uint8_t> out(4 * values.size() + 8, 0xA5);
    const std::uint32_t before = _mm_getcsr();
    data::storeQuotients(values.data(), values.size(), denominator, out.data() + 3);
    EXPECT_EQ(_mm_getcsr(), before) << "the state was not given back";
    EXPECT_EQ(out[2], 0xA5);
    EXPECT_EQ(out[3 + 4 * values.size()], 0xA5);
    std::vector<std::uint32_t> words(values.size());
    if (!words.empty()) std::memcpy(words.data(), out.data() + 3, 4 * words.size());
    return words;
}

TEST(StoreQuotients, EveryThousandthIsTheExactConversion) {
    std::vector<std::uint32_t> values(65536);
    for (std::uint32_t v = 0; v < values.size(); ++v) values[v] = v;
    const auto got = quotientsOf(values, 1000);
    for (std::uint32_t v = 0; v < values.size(); ++v)
        if (got[v] != ratioToFloat32(v, 1000).bits) FAIL() << v;
}

TEST(StoreQuotients, Every24BitIntegerIsExact) {
    std::vector<std::uint32_t> values(1u << 24);
    for (std::uint32_t v = 0; v < values.size(); ++v) values[v] = v;
    const auto got = quotientsOf(values, 1);
    for (std::uint32_t v = 0; v < values.size(); ++v)
        if (got[v] != ratioToFloat32(v, 1).bits) FAIL() << v;
}

TEST(StoreQuotients, RunsOfEveryLengthFromAnyStart) {
    // The packed part and the one-by-one tail meet at every length.
    std::mt19937 random(11);
    for (std::size_t n = 0; n <= 19; ++n) {
        std::vector<std::uint32_t> values(n);
        for (auto& v : values) v = random() & 0xFFFF;
        const auto got = quotientsOf(values, 1000);
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(got[k], ratioToFloat32(values[k], 1000).bits) << n << " " << k;
    }
}

}  // namespace
